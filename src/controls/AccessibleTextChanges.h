// AccessibleTextChanges: a text area whose text the program rewrites, told to screen readers
// change by change as what it removed (with that text) and what it inserted, nothing else.
// Qt's text areas tell a removal or a replacement as blanks of its length, a change of looks
// as the text removed and inserted again, and an edit that replaces much of the text (a
// window of lines moved, a clear and a refill) as all of it removed and inserted.
//
// follow() gives the area a document whose changes it sees before Qt's own handler does:
// while a screen reader listens it keeps a copy of the text as the reader reads it, and for
// each change Qt reports it tells instead the smallest change between the copy and the text
// now (between()), and swallows Qt's own event. Where a change only restyles text, nothing
// is told. Call it right after the area is made: the area's document is replaced.
//
//   auto* view = new QTextEdit(parent);
//   AccessibleTextChanges::follow(view);
//   { AccessibleTextChanges::Batch told(view); view->document()->clear(); fill(view); }
//
// between() is the text work, usable without a widget: at most two changes, in the order a
// reader applies them (offsets after the changes before), the text kept in one or two runs,
// whichever changes fewer characters. Where the text repeats around a change that only
// removes or only inserts, a removal goes to the start of the text and an insertion to its
// end where they can: the top trimmed is a removal at 0, text added an insertion at the end.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringView>

class QTextEdit;

namespace AccessibleTextChanges {

struct Change {
    int at = 0;
    QString removed;
    QString inserted;
    bool operator==(const Change&) const = default;
};

// What turns `before` into `after`: one change between a common start and end, or a change
// at the start and one at the end around a run both hold (the text moved along: lines gone
// from the top and added at the bottom, or the reverse). Empty when both are equal.
QList<Change> between(QStringView before, QStringView after);

void follow(QTextEdit* area);

// While it lives, the area's changes are told as one when it goes: what the text became
// against what it was (an edit that empties the document and fills it again is told as what
// differs).
class Batch {
public:
    explicit Batch(QTextEdit* area);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    QPointer<QTextEdit> m_area;
};

}  // namespace AccessibleTextChanges
