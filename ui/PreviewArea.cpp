#include "ui/PreviewArea.h"

#include "ui/PreviewImage.h"
#include "ui/WindowLayout.h"

#include <QPainter>

namespace pravik {

PreviewArea::PreviewArea(QWidget* parent) : QWidget(parent), m_placeholder(QStringLiteral("placeholder"))
{
    setFixedSize(kPreviewRect.size());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewArea::ShowPhoto(const cv::Mat& bgr)
{
    Show(bgr.clone());
}

void PreviewArea::ShowPlaceholder()
{
    Show(cv::Mat());
}

void PreviewArea::Show(cv::Mat photo)
{
    m_photo = std::move(photo);
    m_rendered = QImage();
    // At once, so that what the handler shows next is not covered by a pending repaint.
    repaint();
}

QImage PreviewArea::Image() const
{
    if (ShowsPlaceholder())
        return m_placeholder.For(devicePixelRatioF()).toImage();
    return RenderedPhoto();
}

// Scaled from the photo itself to the device pixels of the screen the window is on, so that a
// high-density screen shows every pixel it can.
const QImage& PreviewArea::RenderedPhoto() const
{
    const qreal ratio = devicePixelRatioF();
    if (m_rendered.isNull() || m_rendered.devicePixelRatio() != ratio) {
        m_rendered = RenderPreview(m_photo, (QSizeF(size()) * ratio).toSize());
        m_rendered.setDevicePixelRatio(ratio);
    }
    return m_rendered;
}

void PreviewArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (ShowsPlaceholder())
        painter.drawPixmap(rect(), m_placeholder.For(devicePixelRatioF()));
    else
        painter.drawImage(QPoint(0, 0), RenderedPhoto());
}

} // namespace pravik
