#include "controls/Picture.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRectF>

Picture::Picture(QSize pointSize, QList<QImage> images)
    : m_size(pointSize), m_images(std::move(images))
{
}

PicturePtr Picture::open(const QStringList& files)
{
    QList<QImage> images;
    QSize points;
    for (int i = 0; i < files.size(); ++i) {
        QImage image;
        if (!image.load(files.at(i)))
            continue;
        image.setDevicePixelRatio(i + 1);
        if (images.isEmpty())
            points = (QSizeF(image.size()) / (i + 1)).toSize();
        images.append(image);
    }
    if (images.isEmpty())
        return nullptr;
    return std::make_shared<const Picture>(points, images);
}

const QImage& Picture::best(qreal devicePixelRatio) const
{
    const QImage* chosen = &m_images.first();
    for (const QImage& image : m_images) {
        const bool chosenFits = chosen->devicePixelRatio() >= devicePixelRatio;
        const bool fits = image.devicePixelRatio() >= devicePixelRatio;
        if (fits && (!chosenFits || image.devicePixelRatio() < chosen->devicePixelRatio()))
            chosen = &image;
        else if (!fits && !chosenFits && image.devicePixelRatio() > chosen->devicePixelRatio())
            chosen = &image;
    }
    return *chosen;
}

void Picture::draw(QPainter& painter, const QPointF& p) const
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawImage(QRectF(p, QSizeF(m_size)), best(dpr));
}

QIcon Picture::toIcon() const
{
    if (m_icon.isNull()) {
        for (const QImage& image : m_images)
            m_icon.addPixmap(QPixmap::fromImage(image));
    }
    return m_icon;
}
