#include "terminal/views/RasterView.h"

#include "controls/TerminalFont.h"
#include "prefs/EncodingsStore.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/views/RasterText.h"

#include <QElapsedTimer>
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

namespace {

const EncodingsStore& rasterEncodings()
{
    static const EncodingsStore store;
    return store;
}

// New bytes are read from the buffer this many at a time, and this many while a draw's
// time lasts (the text a few bytes make may be much more: 256 blanks a TAB).
constexpr qint64 kRasterReadPiece = 256 * 1024;
constexpr qint64 kRasterTimedPiece = 16 * 1024;

// Feeds the buffer's bytes up to end, for budgetUs at most (0: all of them).
void rasterFeed(RasterText& text, const CircularStringBuffer& buffer, qint64 end, qint64 budgetUs = 0)
{
    QElapsedTimer clock;
    clock.start();
    while (text.end() < end && (budgetUs == 0 || clock.nsecsElapsed() / 1000 < budgetUs)) {
        const qint64 piece = budgetUs == 0 ? kRasterReadPiece : kRasterTimedPiece;
        const QByteArray bytes = buffer.copy(text.end(), qMin(end - text.end(), piece));
        if (bytes.isEmpty())
            break;
        text.append(bytes);
    }
}

} // namespace

RasterView::RasterView() = default;
RasterView::~RasterView() = default;

QStringList RasterView::rowsOfBuffer(std::unique_ptr<RasterText>& text, quint64& textBuffer,
                                     const CircularStringBuffer& buffer, const SpecialCharOptions& options,
                                     const QString& encoding, int fitting, int columns, int visible, qint64 firstTail,
                                     qint64 budgetUs)
{
    const qint64 start = buffer.startPosition();
    const qint64 end = buffer.endPosition();
    const TextEncoding enc = rasterEncodings().GetEncodingFromName(encoding);
    const qsizetype wanted = qsizetype(fitting) + 1;
    if (text && textBuffer == buffer.id() && text->options() == options && text->encoding() == enc
        && text->end() <= end && end - text->end() <= kMaxTailBytes && text->keptLines() >= wanted) {
        text->dropBefore(start, [&buffer](qint64 from, qint64 count) { return buffer.copy(from, count); });
        rasterFeed(*text, buffer, end, budgetUs);
        RasterText::Rows rows = text->lastRows(fitting, columns, visible);
        if (!rows.reachedStart)
            return rows.rows;
    }
    // Made again from the buffer's end, growing until the lines that fit are whole.
    textBuffer = buffer.id();
    for (qint64 tail = qMax<qint64>(1, firstTail);; tail *= 4) {
        tail = qMin(tail, kMaxTailBytes);
        const qint64 from = qMax(start, end - tail);
        const bool last = from == start || tail >= kMaxTailBytes;
        text = std::make_unique<RasterText>(options, enc, from, last);
        text->setKeptLines(qMax<qsizetype>(64, 2 * wanted));
        rasterFeed(*text, buffer, end);
        RasterText::Rows rows = text->lastRows(fitting, columns, visible);
        if (!rows.reachedStart || last)
            return rows.rows;
    }
}

struct RasterView::Metrics {
    QFont font;
    qreal lineSpacing = 0;
    int fitting = 0;
    int columns = 0;
    int left = 0;
    int visible = 0;  // characters of an unwrapped line that can show: at least one pixel each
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
    m.visible = mPicture.width();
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

std::function<QString(const QByteArray&)> rasterDecoder(const RasterLook& look)
{
    const TextEncoding encoding = rasterEncodings().GetEncodingFromName(look.encoding);
    return [encoding](const QByteArray& bytes) { return encoding.decode(bytes); };
}

} // namespace

void RasterView::draw(const QByteArray& text, const RasterLook& look, QSize size, qreal scale)
{
    Metrics m;
    if (!prepare(look, size, scale, m))
        return;
    paint(lastLines(text, m.fitting, m.columns, rasterDecoder(look)), look, m);
}

void RasterView::drawBuffer(const CircularStringBuffer& buffer, const SpecialCharOptions& options,
                            const RasterLook& look, QSize size, qreal scale)
{
    mCaughtUp = true;
    Metrics m;
    if (!prepare(look, size, scale, m))
        return;
    paint(rowsOfBuffer(mText, mTextBuffer, buffer, options, look.encoding, m.fitting, m.columns, m.visible,
                       kFirstTailBytes, kFeedUs),
          look, m);
    mCaughtUp = !mText || mText->end() >= buffer.endPosition();
}
