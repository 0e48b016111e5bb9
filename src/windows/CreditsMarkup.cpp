/*
 * Styles a document by taking out its first tag again and again and merging the tag's format over
 * all the text behind it. A later tag overrides the same property on the shorter rest, so a style
 * ends up covering just the stretch between its tags, and the merge leaves other properties alone.
 * One variable holds the size to return to, so a font tag inside another replaces the kept size.
 */
#include "windows/CreditsMarkup.h"

#include "formats/LeadingNumber.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The size of the character at `position` (the document's own size where none is set).
qint64 creditsSizeAt(QTextDocument& doc, int position)
{
    QTextCursor c(&doc);
    // A cursor reports the format of the character before it, hence the + 1. The last valid
    // position is characterCount() - 1: for "abc" the count is 4 and the limit 3.
    c.setPosition(std::min(position + 1, doc.characterCount() - 1));
    const QTextCharFormat f = c.charFormat();
    const double size = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : doc.defaultFont().pointSizeF();
    return truncatedInteger(size);
}

// The number between the first and the second double quote of a tag's inside.
qint64 creditsQuotedSize(const QString& inside)
{
    const qsizetype first = inside.indexOf(u'"');
    if (first < 0)
        return 0;
    const qsizetype second = inside.indexOf(u'"', first + 1);
    // With the quotes at 10 and 13, two characters are taken from 11. Without a closing quote, the
    // rest of the inside counts.
    const QString quoted = second < 0 ? inside.mid(first + 1) : inside.mid(first + 1, second - first - 1);
    return truncatedInteger(leadingNumber(quoted));
}

// Type has no size 0: a size below 1 shows at the document's own size.
double creditsUsableSize(const QTextDocument& doc, qint64 size)
{
    return size > 0 ? double(size) : doc.defaultFont().pointSizeF();
}

} // namespace

void applyCreditsMarkup(QTextDocument& doc)
{
    // Until a font tag sets it, 0 stands for the document's own size.
    qint64 savedSize = 0;
    for (;;) {
        const QString text = doc.toPlainText();
        const qsizetype open = text.indexOf(u'<');
        if (open < 0)
            return;
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0)
            return;  // no tag: the rest is plain text
        const QString inside = text.mid(open + 1, close - open - 1);
        const QString name = inside.section(u' ', 0, 0).toLower();

        QTextCursor cursor(&doc);
        cursor.setPosition(int(open));
        // A three-character tag at 5 has its end at 7, so positions 5 to 8 are selected; once it
        // is removed, the text behind it starts at 5.
        cursor.setPosition(int(close + 1), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        const int start = int(open);
        cursor.setPosition(start);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);

        QTextCharFormat f;
        if (name == QLatin1String("b") || name == QLatin1String("/b")) {
            f.setFontWeight(name == QLatin1String("b") ? QFont::Bold : QFont::Normal);
        } else if (name == QLatin1String("i") || name == QLatin1String("/i")) {
            f.setFontItalic(name == QLatin1String("i"));
        } else if (name == QLatin1String("font")) {
            const qint64 size = creditsQuotedSize(inside);
            // Must be read before the merge below, which overwrites the size at this place.
            savedSize = creditsSizeAt(doc, start);
            f.setFontPointSize(creditsUsableSize(doc, size));
        } else if (name == QLatin1String("/font")) {
            f.setFontPointSize(creditsUsableSize(doc, savedSize));
        } else {
            // The unknown tag is already removed, so the text is shorter at each pass and the loop
            // ends.
            continue;
        }
        if (cursor.hasSelection())
            cursor.mergeCharFormat(f);
    }
}
