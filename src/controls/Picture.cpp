#include "controls/Picture.h"

#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QRectF>

// Every representation's size and scale, and the representation itself once made. Shared by
// the picture and its icon; the GUI thread alone uses it.
struct Picture::Representations {
    QList<QSize> sizes;
    QList<qreal> scales;
    QList<QImage> images;
    QList<bool> made;
    Maker make;

    const QImage& at(int i)
    {
        if (!made.at(i)) {
            QImage image = make ? make(i) : QImage();
            if (image.isNull()) {
                // A file that stopped being readable after its header: nothing drawn.
                image = QImage(sizes.at(i), QImage::Format_ARGB32);
                image.fill(Qt::transparent);
            }
            image.setDevicePixelRatio(scales.at(i));
            images[i] = image;
            made[i] = true;
            if (!made.contains(false))
                make = nullptr;  // lets go of the source
        }
        return images.at(i);
    }
};

namespace {

// The icon of a picture, answering as an icon holding every representation's pixmap (added
// in order, 1x first) would: a request makes the representations in order only up to the
// first one that covers the size asked for, the one such an icon picks for it, and the
// icon of those pixmaps answers.
class PictureIconEngine final : public QIconEngine {
public:
    explicit PictureIconEngine(std::shared_ptr<Picture::Representations> reps) : m_reps(std::move(reps)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        cover(size);
        return m_pixmaps.pixmap(size, 1.0, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The size of the pixmap a request of this size gets (QIcon::actualSize would scale
        // the request by the application's pixel ratio a second time).
        return pixmap(size, mode, state).size();
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // `size` is in device pixels; the icon of the pixmaps takes the size in points.
        cover(size, scale);
        const QSize points(qRound(size.width() / scale), qRound(size.height() / scale));
        return m_pixmaps.pixmap(points, scale, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice* device = painter->device();
        const qreal dpr = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        cover(rect.size() * dpr, dpr);
        m_pixmaps.paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (mode != QIcon::Normal || state != QIcon::Off)
            return {};
        return m_reps->sizes;
    }

    bool isNull() override { return m_reps->sizes.isEmpty(); }
    QString key() const override { return QStringLiteral("QuillmarPicture"); }

    QIconEngine* clone() const override
    {
        auto* copy = new PictureIconEngine(m_reps);
        copy->m_pixmaps = m_pixmaps;
        copy->m_added = m_added;
        return copy;
    }

private:
    // Adds representations up to the first one at least as large as `size` in pixels; all
    // of them for a request above 1x, where an icon weighs scales against sizes.
    void cover(const QSize& size, qreal scale = 1.0)
    {
        while (m_added < m_reps->sizes.size()) {
            const int last = m_added - 1;
            const bool covered = scale <= 1.0 && last >= 0 && m_reps->sizes.at(last).width() >= size.width()
                                 && m_reps->sizes.at(last).height() >= size.height();
            if (covered)
                return;
            m_pixmaps.addPixmap(QPixmap::fromImage(m_reps->at(m_added)));
            ++m_added;
        }
    }

    std::shared_ptr<Picture::Representations> m_reps;
    QIcon m_pixmaps;
    int m_added = 0;
};

}  // namespace

Picture::Picture(QSize pointSize, QList<QImage> images) : m_size(pointSize), m_reps(std::make_shared<Representations>())
{
    for (const QImage& image : images) {
        m_reps->sizes.append(image.size());
        m_reps->scales.append(image.devicePixelRatio());
        m_reps->made.append(true);
    }
    m_reps->images = std::move(images);
}

Picture::Picture(QSize pointSize, const QList<QSize>& pixelSizes, const QList<qreal>& scales, Maker make)
    : m_size(pointSize), m_reps(std::make_shared<Representations>())
{
    m_reps->sizes = pixelSizes;
    m_reps->scales = scales;
    m_reps->images.resize(pixelSizes.size());
    m_reps->made.fill(false, pixelSizes.size());
    m_reps->make = std::move(make);
}

PicturePtr Picture::open(const QStringList& files)
{
    // Only the headers now: a file's image is decoded when its scale is first needed.
    QStringList readable;
    QList<QSize> sizes;
    QList<qreal> scales;
    for (int i = 0; i < files.size(); ++i) {
        if (files.at(i).isEmpty())
            continue;
        QImageReader reader(files.at(i));
        const QSize size = reader.size();
        if (!reader.canRead() || !size.isValid() || size.isEmpty())
            continue;
        readable.append(files.at(i));
        sizes.append(size);
        scales.append(i + 1);
    }
    if (readable.isEmpty())
        return nullptr;
    const QSize points = (QSizeF(sizes.first()) / scales.first()).toSize();
    return std::make_shared<const Picture>(points, sizes, scales, [readable](int i) {
        QImage image;
        image.load(readable.at(i));
        return image;
    });
}

int Picture::imageCount() const
{
    return int(m_reps->sizes.size());
}

const QImage& Picture::imageAt(int i) const
{
    return m_reps->at(i);
}

QSize Picture::pixelSizeAt(int i) const
{
    return m_reps->sizes.at(i);
}

qreal Picture::scaleAt(int i) const
{
    return m_reps->scales.at(i);
}

const QImage& Picture::best(qreal devicePixelRatio) const
{
    int chosen = 0;
    const QList<qreal>& scales = m_reps->scales;
    for (int i = 0; i < scales.size(); ++i) {
        const bool chosenFits = scales.at(chosen) >= devicePixelRatio;
        const bool fits = scales.at(i) >= devicePixelRatio;
        if (fits && (!chosenFits || scales.at(i) < scales.at(chosen)))
            chosen = i;
        else if (!fits && !chosenFits && scales.at(i) > scales.at(chosen))
            chosen = i;
    }
    return m_reps->at(chosen);
}

void Picture::draw(QPainter& painter, const QPointF& p) const
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawImage(QRectF(p, QSizeF(m_size)), best(dpr));
}

QIcon Picture::toIcon() const
{
    if (m_icon.isNull() && imageCount() > 0)
        m_icon = QIcon(new PictureIconEngine(m_reps));
    return m_icon;
}
