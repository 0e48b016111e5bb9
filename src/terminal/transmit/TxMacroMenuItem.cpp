/*
 * Builds menu actions that pass their trigger on to the terminal window, where the label decides
 * between aborting and running the stored macro.
 */
#include "terminal/transmit/TxMacroMenuItem.h"

#include "terminal/settings/MacroModule.h"
#include "terminal/transmit/MacroShortcuts.h"
#include "terminal/transmit/MacroTarget.h"

namespace {
QString menuItemText(QString label)
{
    // Qt takes a single ampersand as a mnemonic marker, so "A&B" becomes "A&&B" and shows as
    // written.
    return label.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
}  // namespace

TxMacroMenuItem::TxMacroMenuItem(const QString& text, QObject* parent)
    : QAction(menuItemText(text), parent), m_label(text)
{
    connect(this, &QAction::triggered, this, [this] { Event_Action(); });
}

TxMacroMenuItem::TxMacroMenuItem(const QString& macroRecord, QWidget* term, QObject* parent)
    : QAction(parent),
      mMacro(MacroModule::GetMacro(macroRecord)),
      mWinTerm(term),
      m_label(shortenedMacroLabel(MacroModule::GetMacroLabel(macroRecord)))
{
    setText(menuItemText(m_label));
    connect(this, &QAction::triggered, this, [this] { Event_Action(); });
}

TxMacroMenuItem::~TxMacroMenuItem()
{
    mWinTerm = nullptr;
}

bool TxMacroMenuItem::Event_Action()
{
    // The QPointer turns null when the window is destroyed, so an item may outlive its window.
    MacroTarget* term = MacroTarget::of(mWinTerm.data());
    if (!term)
        return false;
    if (m_label.compare(QLatin1String("Abort current macro"), Qt::CaseInsensitive) == 0)
        term->abortMacro();
    else
        term->runMacro(mMacro.toUtf8(), m_label);
    return false;
}
