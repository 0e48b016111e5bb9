// The raster view: the newest lines of the received text drawn into a picture (pData) that
// the canvas shows, in the plain view's font and colours, wrapped when WrapPlainText is on.
// Only the lines that fit are laid out and drawn; the bottom line is the data's last.
#include "terminal/window/winTerm.h"

#include "controls/TerminalFont.h"
#include "prefs/EncodingsStore.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

QString rasterText(const winTerm& w, const QByteArray& bytes)
{
    static const EncodingsStore store;
    return store.GetEncodingFromName(w.settings().PlainTextEncoding).decode(bytes);
}

} // namespace

void winTerm::DisplayRaster(const QByteArray& data)
{
    QWidget* canvas = cvData();
    if (!canvas)
        return;
    const qreal s = devicePixelRatioF();
    const QSize wanted(int(canvas->width() * s), int(canvas->height() * s));
    if (wanted.isEmpty())
        return;
    if (pData.size() != wanted)
        pData = QImage(wanted, QImage::Format_ARGB32_Premultiplied);

    QFont font = terminalFont(settings().TextFont);
    font.setPixelSize(qMax(1, qRound((settings().TextFontSize > 0 ? settings().TextFontSize : 12) * s * 96.0 / 72.0)));
    const QFontMetricsF fm(font);
    const int lineHeight = qMax(1, int(fm.height()));
    const int fitting = pData.height() / lineHeight;

    // Only the newest lines can be shown: take lines from the end until the picture is full.
    const QByteArray filtered = SpecialCharacterHandling(data, false);
    int columns = 0;
    if (settings().WrapPlainText) {
        const int c = int(fm.horizontalAdvance(QStringLiteral("WWWWWWWWWW")) / 10);
        const int usable = int((canvas->width() - 5 - 5) * s);
        columns = qMax(1, c > 0 ? usable / c : usable);  // at least one character per line
    }
    QStringList shown;
    qsizetype end = filtered.size();
    while (shown.size() < fitting) {
        qsizetype start = end;
        while (start > 0 && filtered[start - 1] != '\n' && filtered[start - 1] != '\r')
            --start;
        const QString line = rasterText(*this, filtered.mid(start, end - start));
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
        if (end > 0 && filtered[end] == '\n' && filtered[end - 1] == '\r')
            --end;
    }

    pData.fill(settings().TextBackgroundColor);
    QPainter g(&pData);
    g.setFont(font);
    g.setPen(settings().TextFontColor);
    const int left = int(5 * s);
    for (int k = 0; k < shown.size(); ++k)
        g.drawText(QPointF(left, int(fm.height() * (k + 1))), shown[k]);
    g.end();
    canvas->update();
}

void winTerm::cvData_Paint(QWidget*, QPainter* g, const QRegion&)
{
    if (!pData.isNull())
        g->drawImage(QRect(QPoint(0, 0), cvData()->size()), pData);
    else  // nothing drawn yet
        g->fillRect(QRect(QPoint(0, 0), cvData()->size()), settings().TextBackgroundColor);
}

void winTerm::cvData_ScaleFactorChanged(QWidget*)
{
    if (settings().ViewerMode == 3)
        DoRefresh();
}
