#include "PreviewArea.h"

#include "PreviewImage.h"
#include "WindowLayout.h"

#include <QPainter>

namespace pravik {

PreviewArea::PreviewArea(QWidget* parent)
    : QWidget(parent)
    , m_placeholder(QStringLiteral(":/res/placeholder.png"))
    , m_image(m_placeholder)
{
    setFixedSize(kPreviewRect.size());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewArea::ShowPhoto(const cv::Mat& bgr)
{
    Show(RenderPreview(bgr, size()), false);
}

void PreviewArea::ShowPlaceholder()
{
    Show(m_placeholder, true);
}

void PreviewArea::Show(QImage image, bool placeholder)
{
    m_image = std::move(image);
    m_showsPlaceholder = placeholder;
    // At once, so that what the handler shows next is not covered by a pending repaint.
    repaint();
}

void PreviewArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_image);
}

} // namespace pravik
