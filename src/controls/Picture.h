// Picture: one image held at several display scales (1x, 2x, 3x), as the program's named
// pictures and the icons made from them are. Each representation is a QImage whose device
// pixel ratio is its scale; the picture as a whole has one size in points. Pictures are
// shared read-only through PicturePtr, so every user of a cached picture holds the same
// object. A representation is made (read from its file, coloured) when it is first used:
// on a 1x screen the 2x and 3x ones are never decoded.
//
//   PicturePtr p = Picture::open({"a.png", "a@2x.png", "a@3x.png"});
//   p->draw(painter, QPointF(0, 0));   // the representation that fits the painter's device
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;
class QPointF;

class Picture;
using PicturePtr = std::shared_ptr<const Picture>;

class Picture {
public:
    Picture(QSize pointSize, QList<QImage> images);
    // Representations made at their first use: `make(i)` gives the one of pixel size
    // pixelSizes[i] and scale scales[i].
    using Maker = std::function<QImage(int index)>;
    Picture(QSize pointSize, const QList<QSize>& pixelSizes, const QList<qreal>& scales, Maker make);

    // The files in the order of scales 1, 2 and 3; missing or unreadable files are
    // skipped. None when no file could be read.
    static PicturePtr open(const QStringList& files);

    QSize size() const { return m_size; }
    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }
    int imageCount() const;
    // Made at the first call.
    const QImage& imageAt(int i) const;
    // Known without making the representation.
    QSize pixelSizeAt(int i) const;
    qreal scaleAt(int i) const;

    // The representation whose scale best fits the given device pixel ratio: the smallest
    // one at or above it, else the largest.
    const QImage& best(qreal devicePixelRatio) const;
    // Draws the picture at its size in points with its top-left corner at p.
    void draw(QPainter& painter, const QPointF& p) const;
    // An icon with every representation; made at the first call, then shared by every
    // caller, so a picture's pixmaps exist once however many buttons show it. It answers as
    // an icon of all the representations' pixmaps would, making each only when a request
    // needs it.
    QIcon toIcon() const;

    struct Representations;

private:
    QSize m_size;
    std::shared_ptr<Representations> m_reps;
    mutable QIcon m_icon;
};
