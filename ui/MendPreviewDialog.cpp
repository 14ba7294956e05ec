/*
 * Shows a photo before and after mending in two scroll areas that move together under one zoom
 * slider. The constructor renders both photos once at their own size; Render() then rescales those
 * kept images for each slider value, so repeated zooming adds no loss. Scroll positions are
 * carried across a zoom as a share of the whole picture, read by Middle() and set again by
 * Centre(). The dialog's result tells the caller which button was chosen.
 */
#include "ui/MendPreviewDialog.h"

#include "ui/PreviewImage.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace pravik {

namespace {

constexpr int kMinZoom = 100, kMaxZoom = 400;

QImage AtOwnSize(const cv::Mat& bgr)
{
    return RenderPreview(bgr, QSize(bgr.cols, bgr.rows));
}

// A photo of the usual size shows whole at 100 %; a larger one scrolls.
constexpr QSize kLargestUnscrolled(480, 640);

// The view is at least 300x400 and at most 480x640, plus the frame on both sides: a 295x413 photo
// gets 300x413. The area takes ownership of the label.
QScrollArea* Scrolled(QLabel* label, QSize photo)
{
    auto* area = new QScrollArea;
    area->setWidget(label);
    area->setAlignment(Qt::AlignCenter);
    const int frame = 2 * area->frameWidth();
    area->setMinimumSize(photo.boundedTo(kLargestUnscrolled).expandedTo(QSize(300, 400))
                         + QSize(frame, frame));
    return area;
}

// Where the middle of the view is, as a share of what the bar scrolls over.
double Middle(const QScrollBar* bar)
{
    // With maximum 300, page 100 and value 150 this is (150 + 50) / 400 = 0.5. A bar with nothing
    // to scroll also gives 0.5.
    const int whole = bar->maximum() + bar->pageStep();
    return whole > 0 ? (bar->value() + bar->pageStep() / 2.0) / whole : 0.5;
}

void Centre(QScrollBar* bar, double middle)
{
    // Reverses Middle(): 0.5 with maximum 700 and page 100 gives 350. setValue() clamps, so a
    // middle too near an edge stops at the end of the range.
    bar->setValue(qRound(middle * (bar->maximum() + bar->pageStep()) - bar->pageStep() / 2.0));
}

} // namespace

MendPreviewDialog::MendPreviewDialog(QWidget* owner, const cv::Mat& before, const cv::Mat& after)
    : QDialog(owner),
      m_before(AtOwnSize(before)),
      m_after(AtOwnSize(after)),
      m_beforeLabel(new QLabel),
      m_afterLabel(new QLabel),
      m_beforeArea(Scrolled(m_beforeLabel, m_before.size())),
      m_afterArea(Scrolled(m_afterLabel, m_after.size())),
      m_zoom(new QSlider(Qt::Horizontal))
{
    setWindowTitle(QStringLiteral("提示"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("原照片")), 0, 0, Qt::AlignCenter);
    layout->addWidget(new QLabel(QStringLiteral("处理后")), 0, 1, Qt::AlignCenter);
    QScrollArea* left = m_beforeArea;
    QScrollArea* right = m_afterArea;
    layout->addWidget(left, 1, 0);
    layout->addWidget(right, 1, 1);
    // One place looked at in both.
    for (auto [from, to] : {std::pair{left, right}, {right, left}}) {
        // Linking both directions does not loop, because setValue() emits valueChanged only when
        // the value really changes.
        connect(from->horizontalScrollBar(), &QScrollBar::valueChanged, to->horizontalScrollBar(),
                &QScrollBar::setValue);
        connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(),
                &QScrollBar::setValue);
    }
    // This lifts the slider from 0 to 100 before Render() is connected, so the constructor has to
    // make the first drawing itself.
    m_zoom->setRange(kMinZoom, kMaxZoom);
    m_zoom->setAccessibleName(QStringLiteral("缩放"));
    connect(m_zoom, &QSlider::valueChanged, this, &MendPreviewDialog::Render);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(new QLabel(QStringLiteral("缩放")));
    zoomRow->addWidget(m_zoom);
    layout->addLayout(zoomRow, 2, 0, 1, 2);
    auto* look = new QLabel(kMendLookText);
    look->setWordWrap(true);
    layout->addWidget(look, 3, 0, 1, 2);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("使用"), QDialogButtonBox::AcceptRole);
    // As the default button, cancel is what Enter chooses until the focus moves to the other one.
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 4, 0, 1, 2);
    Render();
}

// Values outside 100 to 400 are clamped by the slider, and Render() runs only if its value
// changes.
void MendPreviewDialog::SetZoomPercent(int percent)
{
    m_zoom->setValue(percent);
}

// The middle is read before any label is resized, since resizing changes the scroll ranges and may
// move the bars.
void MendPreviewDialog::Render()
{
    const double scale = m_zoom->value() / 100.0;
    // What was in the middle stays there.
    const double x = Middle(m_beforeArea->horizontalScrollBar()),
                 y = Middle(m_beforeArea->verticalScrollBar());
    for (auto [label, image] : {std::pair{m_beforeLabel, &m_before}, {m_afterLabel, &m_after}}) {
        const QSize size(qRound(image->width() * scale), qRound(image->height() * scale));
        // Scaled to device pixels for sharpness: 300 logical pixels at ratio 2 become 600, and the
        // ratio set below brings them back to 300.
        QPixmap pixmap = QPixmap::fromImage(
            image->scaled(size * devicePixelRatioF(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        label->setPixmap(pixmap);
        label->resize(size);
    }
    // Both labels have their new size by now; a linked bar still on its old range could clamp the
    // value and send it back.
    for (QScrollArea* area : {m_beforeArea, m_afterArea}) {
        Centre(area->horizontalScrollBar(), x);
        Centre(area->verticalScrollBar(), y);
    }
}

} // namespace pravik
