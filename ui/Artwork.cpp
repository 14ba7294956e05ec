/*
 * Loads a picture's two drawings from the resources, tags them with pixel ratios 1 and 2 and hands
 * out the one that suits a screen. The disabled look is built from both, so a greyed picture is
 * chosen by ratio in the same way.
 */
#include "ui/Artwork.h"

#include <QPainter>

namespace pravik {

namespace {

QPixmap WithRatio(QPixmap pixmap, qreal ratio)
{
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The picture's own background stays the face colour, so no lighter square shows around it.
QPixmap Greyed(const QPixmap& pixmap, const QColor& face)
{
    constexpr qreal kOpacity = 0.45;
    QImage grey = pixmap.toImage().convertToFormat(QImage::Format_Grayscale8);
    // toImage() keeps the pixmap's ratio, and a ratio of 2 would paint the image at half size on
    // `faded`, which still has ratio 1.
    grey.setDevicePixelRatio(1);
    QPixmap faded(pixmap.size());
    faded.fill(face);
    QPainter painter(&faded);
    painter.setOpacity(kOpacity);
    painter.drawImage(0, 0, grey);
    painter.end();
    return WithRatio(faded, pixmap.devicePixelRatio());
}

} // namespace

Artwork::Artwork(const QString& name)
    : Artwork(QPixmap(QStringLiteral(":/res/%1.png").arg(name)),
              QPixmap(QStringLiteral(":/res/%1@2x.png").arg(name)))
{
}

Artwork::Artwork(QPixmap single, QPixmap doubled)
    : m_single(WithRatio(std::move(single), 1)), m_doubled(WithRatio(std::move(doubled), 2))
{
}

const QPixmap& Artwork::For(qreal devicePixelRatio) const
{
    return devicePixelRatio > 1 ? m_doubled : m_single;
}

Artwork Artwork::Disabled(const QColor& face) const
{
    return Artwork(Greyed(m_single, face), Greyed(m_doubled, face));
}

} // namespace pravik
