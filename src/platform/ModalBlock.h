// ModalBlock: which modal window keeps the keys from a window, as the toolkit blocks them: an
// application-modal window blocks every other window, a window-modal one the windows it was
// opened over (its parent's window and theirs) and the other windows opened over those.
// A window opened over the modal window itself is never blocked by it.
//
//   if (QWidget* modal = ModalBlock::blocker(terminal)) modal->activateWindow();
#pragma once

class QWidget;

namespace ModalBlock {

// Whether `modal` (a shown modal window) keeps the keys from the top-level window `other`.
bool blocks(const QWidget* modal, const QWidget* other);
// The shown modal window that the keyboard goes to for `window`: of those that block it the
// newest modal window when it is one, else the first; null when none blocks it.
QWidget* blocker(const QWidget* window);

}  // namespace ModalBlock
