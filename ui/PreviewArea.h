#pragma once

#include "ui/Artwork.h"

#include <opencv2/core.hpp>

#include <QImage>
#include <QWidget>

namespace pravik {

// The preview: the placeholder or the photo that passed, drawn again on every repaint at the
// screen's own resolution.
class PreviewArea : public QWidget {
    Q_OBJECT
public:
    explicit PreviewArea(QWidget* parent);

    void ShowPhoto(const cv::Mat& bgr);
    void ShowPlaceholder();

    // What the area shows, in device pixels.
    QImage Image() const;
    bool ShowsPlaceholder() const { return m_photo.empty(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Show(cv::Mat photo);
    const QImage& RenderedPhoto() const;

    Artwork m_placeholder;
    cv::Mat m_photo;           // empty while the placeholder shows
    mutable QImage m_rendered; // m_photo at the resolution it was last drawn at
};

} // namespace pravik
