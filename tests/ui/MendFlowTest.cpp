// After a background rejection the window offers to whiten; the mended photo, once looked at and
// used, is checked as if it had been opened.
#include "check/WhitenBackdrop.h"
#include "tests/ui/DialogFixture.h"
#include "ui/MendPreviewDialog.h"
#include "workflow/UnsavedPassed.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace {

using namespace pravik;
using namespace pravik::test;
namespace fs = std::filesystem;

// Lets the tests run where whitening is built in and skips them elsewhere; a skip in SetUp keeps
// the test body from running.
class MendFlowTest : public DialogFixture {
protected:
    void SetUp() override
    {
        if (!WhiteningAvailable())
            GTEST_SKIP() << "built without OpenCV's ximgproc";
    }
};

TEST_F(MendFlowTest, AWhitenedPhotoUsedBecomesTheWorkingPhoto)
{
    // The two answers are used in turn: yes to the offer to whiten, then yes to the before and
    // after preview.
    m_prompts.mendAnswers = {true};
    m_prompts.mendedAnswers = {true};
    Open(Photograph("id_lightgrey_bg_01.jpg"));
    ASSERT_EQ(m_prompts.messages.size(), 1u) << "the rejection first";
    ASSERT_EQ(m_prompts.mendQuestions.size(), 1u);
    EXPECT_TRUE(m_prompts.mendQuestions[0].contains(QStringLiteral("白色")));
    ASSERT_EQ(m_prompts.mendedShown.size(), 1u);
    const auto& [before, after] = m_prompts.mendedShown[0];
    EXPECT_EQ(before.size(), after.size());
    // The L1 norm sums the absolute differences, so a result above 0 means that at least one
    // sample changed.
    EXPECT_GT(cv::norm(before, after, cv::NORM_L1), 0);
    EXPECT_TRUE(SaveButton()->isEnabled());
    EXPECT_FALSE(Preview()->ShowsPlaceholder());
    EXPECT_TRUE(g_bUnsavedPassed);
    EXPECT_TRUE(fs::exists(WorkingFile()));
    EXPECT_EQ(m_dlg->Photo().size(), after.size());
}

TEST_F(MendFlowTest, DecliningKeepsTodaysFlow)
{
    // With true the script refuses the offer, so the preview is not reached and 0 pairs are
    // recorded; with false it accepts the offer and refuses the preview, which records 1.
    for (bool atTheQuestion : {true, false}) {
        // A fresh value clears the records and unused answers of the previous round.
        m_prompts = ScriptedPrompts();
        m_prompts.mendAnswers = {!atTheQuestion};
        m_prompts.mendedAnswers = {false};
        Open(Photograph("id_lightgrey_bg_01.jpg"));
        EXPECT_EQ(m_prompts.messages.size(), 1u);
        EXPECT_EQ(m_prompts.mendedShown.size(), atTheQuestion ? 0u : 1u);
        EXPECT_FALSE(SaveButton()->isEnabled());
        EXPECT_TRUE(Preview()->ShowsPlaceholder());
        EXPECT_FALSE(fs::exists(WorkingFile()));
    }
}

TEST_F(MendFlowTest, ARefusalSaysWhyAndNothingIsShown)
{
    m_prompts.mendAnswers = {true};
    Open(Photograph("portrait_clock_bg_05.jpg"));
    // The rejection comes first and the refusal to whiten second, hence index 1 below.
    ASSERT_EQ(m_prompts.messages.size(), 2u);
    EXPECT_EQ(m_prompts.messages[1].text,
              QString::fromStdString(WhitenRefusalMessage(WhitenRefusalReason::BackdropNotPlain)));
    EXPECT_FALSE(m_prompts.messages[1].details.isEmpty());
    EXPECT_TRUE(m_prompts.mendedShown.empty());
    EXPECT_FALSE(SaveButton()->isEnabled());
}

// Two photos in a row, one that passes and one rejected for something other than its background;
// neither may lead to a question.
TEST_F(MendFlowTest, APassingPhotoOrOneRejectedByAnotherRuleIsOfferedNothing)
{
    Open(Photograph("id_white_01.jpg"));
    Open(Photograph("edge_toosmall_pixels_01.jpg"));
    EXPECT_TRUE(m_prompts.mendQuestions.empty());
}

TEST(MendPreviewDialogTest, ShowsBothAtOneZoomWithUseAndCancel)
{
    // cv::Mat takes rows first, so these photos are 360 wide and 480 high.
    const cv::Mat before(480, 360, CV_8UC3, cv::Scalar(180, 180, 180)),
        after(480, 360, CV_8UC3, cv::Scalar::all(255));
    MendPreviewDialog dialog(nullptr, before, after);
    dialog.SetZoomPercent(200);
    QStringList buttons;
    for (auto* button : dialog.findChildren<QPushButton*>())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("使用")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("取消")));
    int shown = 0;
    for (auto* label : dialog.findChildren<QLabel*>())
        if (!label->pixmap().isNull()) {
            // At 200% a 360 x 480 photo becomes 720 x 960. Labels without a pixmap are skipped, as
            // they hold no photo.
            EXPECT_EQ(label->size(), QSize(720, 960));
            ++shown;
        }
    EXPECT_EQ(shown, 2);
}

// A photo of the usual size is seen whole at first; zoomed, both show its middle, where the face is.
TEST(MendPreviewDialogTest, ShowsAUsualPhotoWholeAndZoomsAboutItsMiddle)
{
    const cv::Mat before(480, 360, CV_8UC3, cv::Scalar(180, 180, 180)),
        after(480, 360, CV_8UC3, cv::Scalar::all(255));
    MendPreviewDialog dialog(nullptr, before, after);
    // Layout sizes and scroll bar ranges settle once the dialog is shown, so the areas are
    // measured after this.
    dialog.show();
    const auto areas = dialog.findChildren<QScrollArea*>();
    ASSERT_EQ(areas.size(), 2);
    for (const QScrollArea* area : areas) {
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    }
    dialog.SetZoomPercent(300);
    for (const QScrollArea* area : areas)
        for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
            // Without a range, 0 would count as the middle and the next check would prove nothing.
            ASSERT_GT(bar->maximum(), 0);
            // Dividing by 2.0 keeps the half of an odd maximum, and the tolerance of 2 leaves room
            // for rounding.
            EXPECT_NEAR(bar->value(), bar->maximum() / 2.0, 2);
        }
}

} // namespace
