#include "terminal/views/RasterView.h"

#include "controls/TerminalFont.h"
#include "prefs/EncodingsStore.h"

#include <QFontMetricsF>
#include <QPainter>

QStringList RasterView::lastLines(const QByteArray& text, int fitting, int columns,
                                  const std::function<QString(const QByteArray&)>& decode)
{
    QStringList shown;
    qsizetype end = text.size();
    while (shown.size() < fitting) {
        qsizetype start = end;
        while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r')
            --start;
        const QString line = decode(text.mid(start, end - start));
        if (columns > 0 && line.size() > columns) {
            QStringList pieces;
            for (qsizetype i = 0; i < line.size(); i += columns)
                pieces << line.mid(i, columns);
            while (!pieces.isEmpty() && shown.size() < fitting)
                shown.prepend(pieces.takeLast());
        } else {
            shown.prepend(line);
        }
        if (start == 0)
            break;
        // A CR LF pair ends one line.
        end = start - 1;
        if (end > 0 && text[end] == '\n' && text[end - 1] == '\r')
            --end;
    }
    return shown;
}

void RasterView::draw(const QByteArray& text, const RasterLook& look, QSize size, qreal scale)
{
    const QSize wanted(int(size.width() * scale), int(size.height() * scale));
    if (wanted.isEmpty())
        return;
    if (mPicture.size() != wanted)
        mPicture = QImage(wanted, QImage::Format_ARGB32_Premultiplied);

    QFont font = terminalFont(look.fontName);
    font.setPixelSize(qMax(1, qRound((look.fontSize > 0 ? look.fontSize : 12) * scale * 96.0 / 72.0)));
    const QFontMetricsF fm(font);
    const int lineHeight = qMax(1, int(fm.height()));
    const int fitting = mPicture.height() / lineHeight;

    int columns = 0;
    if (look.wrap) {
        const int c = int(fm.horizontalAdvance(QStringLiteral("WWWWWWWWWW")) / 10);
        const int usable = int((size.width() - 5 - 5) * scale);
        columns = qMax(1, c > 0 ? usable / c : usable);  // at least one character per line
    }
    static const EncodingsStore store;
    const QStringList shown = lastLines(text, fitting, columns, [&](const QByteArray& bytes) {
        return store.GetEncodingFromName(look.encoding).decode(bytes);
    });

    mPicture.fill(look.background);
    QPainter g(&mPicture);
    g.setFont(font);
    g.setPen(look.text);
    const int left = int(5 * scale);
    for (int k = 0; k < shown.size(); ++k)
        g.drawText(QPointF(left, int(fm.height() * (k + 1))), shown[k]);
}
