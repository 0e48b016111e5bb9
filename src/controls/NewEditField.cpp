#include "controls/NewEditField.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace {

const QString kEol = QStringLiteral("\n");

}  // namespace

NewEditField::NewEditField(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
}

bool NewEditField::_EditPaste_Action()
{
    emit PasteRequested();
    return true;
}

void NewEditField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste) && _EditPaste_Action())
        return;
    if (event->matches(QKeySequence::Cut) && _EditCut_Action())
        return;
    QTextEdit::keyPressEvent(event);
}

QString NewEditField::escapeRunText(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n|\u2028"));
    QString t = text;
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    t.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    t.replace(QLatin1String("  "), QLatin1String("&nbsp;&nbsp;"));
    t.replace(QLatin1Char('\t'), QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;"));
    t.replace(lineEnd, QLatin1String("<br>") + kEol);
    return t;
}

QString NewEditField::colorText(const QColor& color)
{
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
        if (block.next().isValid()) {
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
