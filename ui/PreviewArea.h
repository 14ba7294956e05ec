#pragma once

#include <opencv2/core.hpp>

#include <QImage>
#include <QWidget>

namespace pravik {

// The preview: the placeholder or the photo that passed, drawn again on every repaint.
class PreviewArea : public QWidget {
    Q_OBJECT
public:
    explicit PreviewArea(QWidget* parent);

    void ShowPhoto(const cv::Mat& bgr);
    void ShowPlaceholder();

    const QImage& Image() const { return m_image; }
    bool ShowsPlaceholder() const { return m_showsPlaceholder; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Show(QImage image, bool placeholder);

    QImage m_placeholder;
    QImage m_image;
    bool m_showsPlaceholder = true;
};

} // namespace pravik
