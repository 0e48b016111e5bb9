// RasterView: the raster view's part, the newest lines of the received text drawn into a
// picture at the canvas's pixel size, wrapped at the canvas's width when asked. Only the
// lines that fit are laid out and drawn; the bottom line is the text's last. The window
// makes the part when the view first draws, so a window that never shows it holds no
// picture, and hands it the text already filtered for display (winTerm_rasterview.cpp).
//
//   RasterView r;
//   r.draw(filtered, look, canvas->size(), devicePixelRatioF());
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
    // Redraws the picture for a canvas of `size` at `scale` device pixels per pixel; an
    // empty canvas leaves it as it was.
    void draw(const QByteArray& text, const RasterLook& look, QSize size, qreal scale);
    // Null until the first draw.
    const QImage& picture() const { return mPicture; }

    // The last `fitting` lines of text as they show: lines end at CR, LF or CR LF and,
    // with columns > 0, are cut into pieces of that many characters.
    static QStringList lastLines(const QByteArray& text, int fitting, int columns,
                                 const std::function<QString(const QByteArray&)>& decode);

private:
    QImage mPicture;
};
