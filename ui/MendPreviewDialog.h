#pragma once

#include <opencv2/core.hpp>

#include <QDialog>

#include <memory>

class QLabel;
class QScrollArea;
class QSlider;

namespace pravik {

inline const QString kMendLookText =
    QStringLiteral("请放大查看头发、耳朵、肩膀和衣服是否完整、自然，确认无误后再使用。");

// The photo before and after mending, side by side at one zoom, with 使用 and 取消.
class MendPreviewDialog : public QDialog {
    Q_OBJECT
public:
    MendPreviewDialog(QWidget* owner, const cv::Mat& before, const cv::Mat& after);

    void SetZoomPercent(int percent);

private:
    void Render();

    QImage m_before, m_after;
    QLabel* m_beforeLabel;
    QLabel* m_afterLabel;
    QScrollArea* m_beforeArea;
    QScrollArea* m_afterArea;
    QSlider* m_zoom;
};

} // namespace pravik
