#include "terminal/views/RasterView.h"

#include "controls/TerminalFont.h"
#include "prefs/EncodingsStore.h"

#include <QFontMetricsF>
#include <QPainter>

QStringList RasterView::lastLines(const QByteArray& text, int fitting, int columns,
                                  const std::function<QString(const QByteArray&)>& decode, bool* reachedStart)
{
    if (reachedStart)
        *reachedStart = false;
    QStringList shown;
    qsizetype end = text.size();
    while (shown.size() < fitting) {
        qsizetype start = end;
        while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r')
            --start;
        if (start == 0 && reachedStart)
            *reachedStart = true;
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

QStringList RasterView::lastLinesOfTail(const Reader& read, qint64 start, qint64 end, const Filter& filter,
                                        int fitting, int columns, const Decoder& decode, qint64 firstTail)
{
    for (qint64 tail = qMax<qint64>(1, firstTail);; tail *= 4) {
        tail = qMin(tail, kMaxTailBytes);
        const qint64 from = qMax(start, end - tail);
        bool reachedStart = false;
        QStringList shown = lastLines(filter(read(from, end - from)), fitting, columns, decode, &reachedStart);
        if (!reachedStart || from == start || tail >= kMaxTailBytes)
            return shown;
    }
}

struct RasterView::Metrics {
    QFont font;
    qreal lineSpacing = 0;
    int fitting = 0;
    int columns = 0;
    int left = 0;
};

bool RasterView::prepare(const RasterLook& look, QSize size, qreal scale, Metrics& m)
{
    const QSize wanted(int(size.width() * scale), int(size.height() * scale));
    if (wanted.isEmpty())
        return false;
    if (mPicture.size() != wanted)
        mPicture = QImage(wanted, QImage::Format_ARGB32_Premultiplied);

    m.font = terminalFont(look.fontName);
    m.font.setPixelSize(qMax(1, qRound((look.fontSize > 0 ? look.fontSize : 12) * scale * 96.0 / 72.0)));
    const QFontMetricsF fm(m.font);
    m.lineSpacing = fm.height();
    const int lineHeight = qMax(1, int(fm.height()));
    m.fitting = mPicture.height() / lineHeight;

    m.columns = 0;
    if (look.wrap) {
        const int c = int(fm.horizontalAdvance(QStringLiteral("WWWWWWWWWW")) / 10);
        const int usable = int((size.width() - 5 - 5) * scale);
        m.columns = qMax(1, c > 0 ? usable / c : usable);  // at least one character per line
    }
    m.left = int(5 * scale);
    return true;
}

void RasterView::paint(const QStringList& shown, const RasterLook& look, const Metrics& m)
{
    mPicture.fill(look.background);
    QPainter g(&mPicture);
    g.setFont(m.font);
    g.setPen(look.text);
    for (int k = 0; k < shown.size(); ++k)
        g.drawText(QPointF(m.left, int(m.lineSpacing * (k + 1))), shown[k]);
}

namespace {

RasterView::Decoder rasterDecoder(const RasterLook& look)
{
    static const EncodingsStore store;
    const QString encoding = look.encoding;
    return [encoding](const QByteArray& bytes) { return store.GetEncodingFromName(encoding).decode(bytes); };
}

} // namespace

void RasterView::draw(const QByteArray& text, const RasterLook& look, QSize size, qreal scale)
{
    Metrics m;
    if (!prepare(look, size, scale, m))
        return;
    paint(lastLines(text, m.fitting, m.columns, rasterDecoder(look)), look, m);
}

void RasterView::drawTail(const Reader& read, qint64 start, qint64 end, const Filter& filter, const RasterLook& look,
                          QSize size, qreal scale)
{
    Metrics m;
    if (!prepare(look, size, scale, m))
        return;
    paint(lastLinesOfTail(read, start, end, filter, m.fitting, m.columns, rasterDecoder(look)), look, m);
}
