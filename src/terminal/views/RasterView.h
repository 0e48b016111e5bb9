// RasterView: the raster view's part, the newest lines of the received text drawn into a
// picture at the canvas's pixel size, wrapped at the canvas's width when asked. Only the
// lines that fit are laid out and drawn; the bottom line is the text's last. The views'
// part (TerminalViews) makes it when the view first draws, so a window that never shows it
// holds no picture, and hands it the text already filtered for display.
// Drawn from the receive buffer (drawTail), it reads only the buffer's end: a piece that
// grows until the lines that fit lie whole in it, so a redraw costs what it shows.
//
//   RasterView r;
//   r.draw(filtered, look, canvas->size(), devicePixelRatioF());
//   r.drawTail(read, start, end, filter, look, canvas->size(), devicePixelRatioF());
//   painter.drawImage(canvasRect, r.picture());
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

struct RasterLook {
    QString fontName;
    int fontSize = 12;       // points; 0 or less: 12
    QColor text = Qt::black;
    QColor background = Qt::white;
    bool wrap = false;
    QString encoding;        // of the received bytes
};

class RasterView {
public:
    // Reads the stream's bytes [from, from + count).
    using Reader = std::function<QByteArray(qint64 from, qint64 count)>;
    using Filter = std::function<QByteArray(const QByteArray&)>;
    using Decoder = std::function<QString(const QByteArray&)>;
    // The first piece of the end read, and the most: a single line longer than that shows
    // as its last kMaxTailBytes.
    static constexpr qint64 kFirstTailBytes = 16 * 1024;
    static constexpr qint64 kMaxTailBytes = 4 * 1024 * 1024;

    // Redraws the picture for a canvas of `size` at `scale` device pixels per pixel; an
    // empty canvas leaves it as it was.
    void draw(const QByteArray& text, const RasterLook& look, QSize size, qreal scale);
    // The same for the stream range [start, end), of which only the end is read and filtered.
    void drawTail(const Reader& read, qint64 start, qint64 end, const Filter& filter, const RasterLook& look,
                  QSize size, qreal scale);
    // Null until the first draw.
    const QImage& picture() const { return mPicture; }

    // The last `fitting` lines of text as they show: lines end at CR, LF or CR LF and,
    // with columns > 0, are cut into pieces of that many characters.
    // reachedStart (when given) tells whether a line beginning at the text's start was taken.
    static QStringList lastLines(const QByteArray& text, int fitting, int columns,
                                 const std::function<QString(const QByteArray&)>& decode, bool* reachedStart = nullptr);
    // The last `fitting` lines of the filtered stream range [start, end): the end is read in
    // pieces four times larger each time until the lines taken begin after a line end inside
    // the piece (so each is whole, as from the whole range), the range's start is reached or
    // the piece reaches kMaxTailBytes.
    static QStringList lastLinesOfTail(const Reader& read, qint64 start, qint64 end, const Filter& filter, int fitting,
                                       int columns, const Decoder& decode, qint64 firstTail = kFirstTailBytes);

private:
    struct Metrics;
    // The picture sized, the font and the lines that fit; false for an empty canvas.
    bool prepare(const RasterLook& look, QSize size, qreal scale, Metrics& m);
    void paint(const QStringList& shown, const RasterLook& look, const Metrics& m);

    QImage mPicture;
};
