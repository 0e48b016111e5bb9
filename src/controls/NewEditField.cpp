/*
 * A text area that leaves paste, cut and copy to the program where it has hooks for them, keeps a
 * view at the end pinned there, and writes its styled text as an HTML page. The three mouse
 * handlers share m_pressedInSelection, set at the press and cleared at the release, to keep a drag
 * from removing text. For HTML, styleRuns joins the document's text into runs, and the static
 * GetHTML escapes, styles and colours each one.
 */
#include "controls/NewEditField.h"

#include "controls/AccessibleTextChanges.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {

const QString kEol = QStringLiteral("\n");

}  // namespace

NewEditField::NewEditField(QWidget* parent) : QTextEdit(parent)
{
    // The program rewrites the text: a screen reader hears what changed, not all of it again.
    AccessibleTextChanges::follow(this);
    setAcceptRichText(false);
}

bool NewEditField::_EditPaste_Action()
{
    emit PasteRequested();
    // True stops the key handler, so the base class does not paste as well.
    return true;
}

void NewEditField::resizeEvent(QResizeEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    // Read before the base class lays the text out again, which can move the maximum: at 300 of
    // 300, a narrower field may need 340, and the bar follows.
    const bool atEnd = bar->value() >= bar->maximum();
    QTextEdit::resizeEvent(event);
    if (atEnd && bar->value() != bar->maximum())
        bar->setValue(bar->maximum());
}

void NewEditField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste) && _EditPaste_Action())
        return;
    if (event->matches(QKeySequence::Cut) && _EditCut_Action())
        return;
    // Copied at once: the clipboard keeps the text selected now.
    if (event->matches(QKeySequence::Copy) && m_selectionText) {
        // With nothing selected the clipboard keeps its content, but the key still counts as
        // handled.
        if (const QString text = m_selectionText(); !text.isEmpty())
            QGuiApplication::clipboard()->setText(text);
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void NewEditField::mousePressEvent(QMouseEvent* event)
{
    // As the text area decides it: a press inside the selection may start a drag of it.
    const QTextCursor c = textCursor();
    const int at = cursorForPosition(event->position().toPoint()).position();
    // Both ends of the selection count as inside. Shift is left out because it extends the
    // selection instead of starting a drag.
    m_pressedInSelection = event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier)
                           && c.hasSelection() && at >= c.selectionStart() && at <= c.selectionEnd();
    QTextEdit::mousePressEvent(event);
}

void NewEditField::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedInSelection || !(event->buttons() & Qt::LeftButton)) {
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    // A text area that may be edited lets a drop elsewhere move the text out of it; while a
    // drag may start it may not, so the drag only copies.
    const Qt::TextInteractionFlags flags = textInteractionFlags();
    setTextInteractionFlags(flags & ~Qt::TextEditable);
    // A drag runs its own event loop, in which the field may be destroyed; the flags are restored
    // only if it still exists.
    const QPointer<NewEditField> self(this);
    QTextEdit::mouseMoveEvent(event);
    if (self)
        setTextInteractionFlags(flags);
}

void NewEditField::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressedInSelection = false;
    QTextEdit::mouseReleaseEvent(event);
}

QMimeData* NewEditField::createMimeDataFromSelection() const
{
    if (!m_selectionText)
        return QTextEdit::createMimeDataFromSelection();
    // The text selected now: the X11 primary selection is read when another program pastes,
    // after a click here may have ended the selection and more text arrived.
    auto* data = new QMimeData;
    data->setText(m_selectionText());
    return data;
}

QString NewEditField::escapeRunText(const QString& text)
{
    // The pair comes first in the pattern, so CR LF makes one break and not two. U+2028 is Qt's
    // line break within a paragraph.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n|\u2028"));
    QString t = text;
    // The ampersand goes first, or this step would escape those added by the lines below.
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    t.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    // Blanks are replaced in pairs: one alone stays an ordinary blank, and three become two fixed
    // ones and an ordinary one.
    t.replace(QLatin1String("  "), QLatin1String("&nbsp;&nbsp;"));
    t.replace(QLatin1Char('\t'), QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;"));
    // Comes after the angle brackets are escaped, because the break's own brackets must stay as
    // they are.
    t.replace(lineEnd, QLatin1String("<br>") + kEol);
    return t;
}

QString NewEditField::colorText(const QColor& color)
{
    // The first byte is inverted alpha, 0 for opaque. Opaque red becomes &h00FF0000 and then
    // #FF0000; at alpha 128 it stays &h7FFF0000.
    const QRgb rgb = color.rgba();
    QString text = QStringLiteral("&h%1%2%3%4")
                       .arg(255 - qAlpha(rgb), 2, 16, QLatin1Char('0'))
                       .arg(qRed(rgb), 2, 16, QLatin1Char('0'))
                       .arg(qGreen(rgb), 2, 16, QLatin1Char('0'))
                       .arg(qBlue(rgb), 2, 16, QLatin1Char('0'))
                       .toUpper()
                       .replace(QLatin1String("&H"), QLatin1String("&h"));
    const int opaque = text.indexOf(QLatin1String("&h00"));
    if (opaque >= 0)
        text.replace(opaque, 4, QLatin1String("#"));
    return text;
}

QString NewEditField::GetHTML(const QList<StyleRun>& runs, const QString& fontName, bool print)
{
    QString page = QLatin1String("<html>") + kEol + QLatin1String("<head>") + kEol + QLatin1String("</head>") + kEol
                   + QLatin1String("<body>") + kEol;
    // The font name is escaped like the text, so a name cannot close the attribute.
    page += QLatin1String("<p style=\"font-family: ") + escapeRunText(fontName) + QLatin1String("\">");
    for (const StyleRun& run : runs) {
        QString text = escapeRunText(run.text);
        if (run.bold)
            text = QLatin1String("<b>") + text + QLatin1String("</b>");
        if (run.italic)
            text = QLatin1String("<i>") + text + QLatin1String("</i>");
        if (run.underline)
            text = QLatin1String("<u>") + text + QLatin1String("</u>");
        page += QLatin1String("<font color=\"") + colorText(run.color) + QLatin1String("\">") + text
                + QLatin1String("</font>") + kEol;
    }
    if (print)
        page += QLatin1String("<script>window.print(); window.onafterprint = function() {window.close();};</script>")
                + kEol;
    page += QLatin1String("</body>") + kEol + QLatin1String("</html>") + kEol;
    return page;
}

QList<NewEditField::StyleRun> NewEditField::styleRuns(const QTextDocument* document, const QColor& defaultColor)
{
    QList<StyleRun> runs;
    auto append = [&runs](const StyleRun& run) {
        if (!runs.isEmpty()) {
            StyleRun& last = runs.last();
            // Fragments that differ in something not compared here, such as the font size, still
            // join into one run.
            if (last.color == run.color && last.bold == run.bold && last.italic == run.italic
                && last.underline == run.underline) {
                last.text += run.text;
                return;
            }
        }
        runs.append(run);
    };
    auto styleOf = [&defaultColor](const QTextCharFormat& f) {
        StyleRun run;
        // No brush means that the text has no colour of its own.
        run.color = f.foreground().style() == Qt::NoBrush ? defaultColor : f.foreground().color();
        run.bold = f.fontWeight() >= QFont::Bold;
        run.italic = f.fontItalic();
        run.underline = f.fontUnderline();
        return run;
    };
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            StyleRun run = styleOf(fragment.charFormat());
            run.text = fragment.text();
            append(run);
        }
        // Fragments do not contain the paragraph break, so it is added between blocks and not
        // after the last one; blocks a and b of one style give a single run.
        if (block.next().isValid()) {
            // Happens when the document starts with an empty block, as there is no run yet to
            // extend.
            if (runs.isEmpty()) {
                StyleRun run = styleOf(block.charFormat());
                run.text = kEol;
                append(run);
            } else {
                runs.last().text += kEol;
            }
        }
    }
    return runs;
}

QString NewEditField::GetHTML(bool print) const
{
    return GetHTML(styleRuns(document(), palette().color(QPalette::Text)), font().family(), print);
}
