/*
 * Checks the preview in two stages: RenderPreview as a plain function from photo to image, then
 * the widget of the real window that paints the photo. The first stage looks at colours,
 * orientation and exact scaling. The second compares what the widget paints with RenderPreview's
 * output, so it relies on the first.
 */
#include "tests/ui/DialogFixture.h"
#include "ui/PreviewImage.h"

#include <opencv2/imgproc.hpp>

namespace {

using namespace pravik;
using namespace pravik::test;

// Four quadrants whose blue and red differ, so that a swap, a mirror or a flip shows.
cv::Mat Quadrants(int width, int height)
{
    cv::Mat image(height, width, CV_8UC3);
    image(cv::Rect(0, 0, width / 2, height / 2)).setTo(cv::Scalar(255, 0, 0));
    // The right and lower parts take what the halving leaves over: a width of 295 splits into 147
    // and 148, so no pixel stays unset.
    image(cv::Rect(width / 2, 0, width - width / 2, height / 2)).setTo(cv::Scalar(0, 255, 0));
    image(cv::Rect(0, height / 2, width / 2, height - height / 2)).setTo(cv::Scalar(0, 0, 255));
    image(cv::Rect(width / 2, height / 2, width - width / 2, height - height / 2))
        .setTo(cv::Scalar(30, 60, 90));
    return image;
}

TEST(RenderPreviewTest, FillsTheAreaWithThePhotosOwnColours)
{
    for (cv::Size size : {cv::Size(295, 413), cv::Size(100, 80), cv::Size(1200, 700), cv::Size(160, 210)}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        QImage preview = RenderPreview(Quadrants(size.width, size.height), QSize(160, 210));
        ASSERT_EQ(preview.size(), QSize(160, 210));
        EXPECT_EQ(preview.pixelColor(2, 2), QColor(0, 0, 255)); // BGR 255,0,0
        EXPECT_EQ(preview.pixelColor(157, 2), QColor(0, 255, 0));
        EXPECT_EQ(preview.pixelColor(2, 207), QColor(255, 0, 0));
        EXPECT_EQ(preview.pixelColor(157, 207), QColor(90, 60, 30));
    }
}

TEST(RenderPreviewTest, ScalesBilinearlyLikeTheLibrary)
{
    cv::Mat photo(413, 295, CV_8UC3);
    cv::randu(photo, 0, 256);
    cv::Mat expected;
    cv::resize(photo, expected, cv::Size(160, 210), 0, 0, cv::INTER_LINEAR);
    QImage preview = RenderPreview(photo, QSize(160, 210));
    // Rows are compared one at a time, since QImage may pad its lines. Comparing raw bytes also
    // requires the preview to keep OpenCV's blue, green, red order.
    for (int row = 0; row < 210; ++row)
        ASSERT_EQ(std::memcmp(preview.constScanLine(row), expected.ptr(row), 160 * 3), 0) << "row " << row;
}

using PreviewAreaTest = DialogFixture;

// What the area paints, on every repaint, is the photo until the placeholder comes back.
TEST_F(PreviewAreaTest, KeepsThePhotoThroughRepaintsUntilReset)
{
    // Both sides go to one pixel format because images of different formats do not compare equal.
    const QImage placeholder = QImage(":/res/placeholder.png").convertToFormat(QImage::Format_RGB32);
    auto painted = [&] { return Preview()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    EXPECT_EQ(painted(), placeholder);

    cv::Mat photo = Quadrants(295, 413);
    m_dlg->ShowPreview(photo);
    QImage shown = RenderPreview(photo, QSize(160, 210)).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted(), shown);
    EXPECT_EQ(painted(), shown);
    EXPECT_FALSE(Preview()->ShowsPlaceholder());

    // A second reset in a row must change nothing.
    m_dlg->ResetPreview();
    m_dlg->ResetPreview();
    EXPECT_EQ(painted(), placeholder);
    EXPECT_TRUE(Preview()->ShowsPlaceholder());
}

} // namespace
