// The window on a screen of two device pixels per logical pixel (QT_SCALE_FACTOR=2).
#include "tests/ui/DialogFixture.h"
#include "ui/PreviewImage.h"

#include <opencv2/core.hpp>

#include <QSet>

namespace {

using namespace pravik;
using namespace pravik::test;

class HiDpiTest : public DialogFixture {
protected:
    void SetUp() override { ASSERT_EQ(m_dlg->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2"; }

    // The region of `widget` at `logical`, as the screen shows it.
    static QImage Grab(QWidget* widget, QRect logical = {})
    {
        return widget->grab(logical.isNull() ? widget->rect() : logical)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    static QImage Resource(const char* name) { return QImage(name).convertToFormat(QImage::Format_RGB32); }
};

TEST_F(HiDpiTest, WindowKeepsItsLogicalSizeAndDrawsTheDoubledBackground)
{
    EXPECT_EQ(m_dlg->size(), QSize(810, 608));
    QImage window = Grab(m_dlg.get());
    ASSERT_EQ(window.size(), QSize(1620, 1216));

    EXPECT_EQ(m_dlg->Background().devicePixelRatio(), 2.0);
    EXPECT_EQ(m_dlg->Background().size(), QSize(1620, 1216));
    // Away from the widgets the window is the 2x drawing, pixel for pixel.
    const QRect header(0, 0, 1620, 190);
    EXPECT_EQ(window.copy(header), Resource(":/res/background@2x.png").copy(header));
}

TEST_F(HiDpiTest, ButtonImageAndEdgeAreSharp)
{
    QPushButton* button = OpenButton();
    QImage shown = Grab(button);
    ASSERT_EQ(shown.size(), QSize(356, 130));

    // The 110 x 110 drawing appears unscaled.
    const QImage art = Resource(":/res/open@2x.png");
    const QPoint at = shown.rect().center() - QPoint(0, art.height() / 2);
    bool found = false;
    for (int x = 0; x + art.width() <= shown.width() && !found; ++x)
        found = shown.copy(QRect(QPoint(x, at.y() + 1), art.size())) == art;
    EXPECT_TRUE(found) << "open@2x.png not found one to one in the button";

    // Across the left edge, from outside the raised border into the face: only the border's and
    // the face's own colours, each at least two device pixels wide, nothing blended between them.
    const QPalette& palette = button->palette();
    const QSet<QRgb> edgeColours{palette.light().color().rgb(), palette.midlight().color().rgb(),
                                 palette.dark().color().rgb(), palette.shadow().color().rgb(),
                                 palette.button().color().rgb()};
    const int row = shown.height() / 4;
    int run = 0;
    for (int x = 0; x < 16; ++x) {
        const QRgb pixel = shown.pixel(x, row);
        EXPECT_TRUE(edgeColours.contains(pixel)) << "x " << x << ": " << QColor(pixel).name().toStdString();
        run = x > 0 && pixel == shown.pixel(x - 1, row) ? run + 1 : 1;
        if (x % 2 == 1) {
            EXPECT_GE(run, 2) << "x " << x;
        }
    }
}

TEST_F(HiDpiTest, PreviewDrawsThePhotoAtDeviceResolution)
{
    EXPECT_EQ(Grab(Preview()), Resource(":/res/placeholder@2x.png"));

    cv::Mat photo(413, 295, CV_8UC3);
    cv::randu(photo, 0, 256);
    m_dlg->ShowPreview(photo);
    const QImage expected = RenderPreview(photo, QSize(320, 420)).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Grab(Preview()), expected);
    EXPECT_EQ(Preview()->Image().size(), QSize(320, 420));
}

} // namespace
