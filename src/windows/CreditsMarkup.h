// CreditsMarkup: the small mark-up of the About window's credits. Tags are removed one by
// one from the front; each styles the whole rest of the text from where it stood:
// "<b>"/"</b>" bold on/off, "<i>"/"</i>" italic on/off, "<font size="10">" sets the size
// (keeping the size in force there for the next "</font>"), "</font>" returns to that kept
// size. Tag names ignore case and end at the first blank; other tags vanish. A "<" without
// a ">" after it ends the processing: the rest stays as written.
//
//   QTextDocument doc;  doc.setPlainText(text);  applyCreditsMarkup(doc);
#pragma once

class QTextDocument;

void applyCreditsMarkup(QTextDocument& doc);
