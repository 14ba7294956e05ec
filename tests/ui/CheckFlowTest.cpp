/*
 * Opens and drops photographs on the dialog and checks what the user would see, together with the
 * working file and g_bUnsavedPassed behind it. A test hands a photo over with Open or Drop and
 * then calls ExpectRejected or ExpectPassed. The prompts collect messages until a test clears
 * them, and both helpers count them, so a test that goes on after a rejection must clear the list
 * before the next check.
 */
#include "files/ExportLayout.h"
#include "tests/ui/DialogFixture.h"
#include "workflow/UnsavedPassed.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

using namespace pravik;
using namespace pravik::test;
namespace fs = std::filesystem;

class CheckFlowTest : public DialogFixture {
protected:
    // After a rejection: one message, and the window empty again.
    void ExpectRejected(MessageBoxKind kind, const QString& text)
    {
        // Asserted, since the lines below index the first message; a failure leaves just this
        // helper, not the calling test.
        ASSERT_EQ(m_prompts.messages.size(), 1u);
        EXPECT_EQ(m_prompts.messages[0].kind, kind);
        EXPECT_EQ(m_prompts.messages[0].text, text);
        EXPECT_FALSE(SaveButton()->isEnabled());
        EXPECT_TRUE(Preview()->ShowsPlaceholder());
    }

    // A pass is silent, so a message left over from an earlier photo would fail this.
    void ExpectPassed()
    {
        EXPECT_TRUE(m_prompts.messages.empty());
        EXPECT_TRUE(SaveButton()->isEnabled());
        EXPECT_FALSE(Preview()->ShowsPlaceholder());
        EXPECT_FALSE(m_dlg->Photo().empty());
        EXPECT_TRUE(g_bUnsavedPassed);
        EXPECT_TRUE(fs::exists(WorkingFile()));
    }

    void Drop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_dlg.get(), &enter);
        // Qt sends no drop to a widget that refused the drag, so a refused enter event ends the
        // attempt here too.
        if (!enter.isAccepted())
            return;
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_dlg.get(), &drop);
        // Lets events that the drop handler posted run before the caller checks the result.
        QApplication::processEvents();
    }
};

TEST_F(CheckFlowTest, EachRejectionShowsItsMessageInItsBox)
{
    fs::path tiny = m_userDir / "tiny.jpg";
    // Starts with a JPEG's first bytes but ends after five, and is expected to fail in the file
    // box with its path in the text, not as a damaged photo.
    WriteBytes(tiny, {0xFF, 0xD8, 0xFF, 0xE0, 0x00});
    fs::path text = m_userDir / "notes.jpg";
    WriteBytes(text, Bytes(200, 'a'));
    fs::path png = m_userDir / "photo.jpg";
    // A readable picture under a .jpg name: the format must be judged by the content, not by the
    // extension.
    WriteBytes(png, Encode(Solid(300, 400), ".png"));
    const fs::path large = Photograph("edge_toolarge_file_01.jpg");
    const fs::path small = Photograph("edge_toosmall_pixels_01.jpg");
    // Read for its dimensions, so that the expected details follow the test photo instead of
    // repeating its numbers.
    const cv::Mat smallPhoto = cv::imread(small.string());

    struct Case {
        fs::path photo;
        MessageBoxKind kind;
        QString text;
        QString details; // empty: the box has none
    };
    // The size must stay below 31744 bytes, 31 × 1024, so 31743 is the largest that passes and
    // still counts as 30 whole kilobytes. A file of 40000 bytes would have to lose 40000 - 31743 =
    // 8257.
    const Case cases[] = {
        {m_userDir / "missing.jpg", MessageBoxKind::Application, "无法打开该文件！", ""},
        {large, MessageBoxKind::Application, "照片文件大小不符合要求，不能大于30K！",
         QString("文件大小：%1 字节，须小于 31744 字节，需至少减少 %2 字节。")
             .arg(fs::file_size(large))
             .arg(fs::file_size(large) - 31743)},
        {tiny, MessageBoxKind::FileError, "对 " + Q(tiny) + " 进行查找失败。", ""},
        {text, MessageBoxKind::Dialog, "无法加载照片，该文件可能已经损坏或不是正确的照片文件！", ""},
        {png, MessageBoxKind::Application, "照片文件格式不符合要求，只支持jpg和jpeg格式的文件检测！", ""},
        {small, MessageBoxKind::Application, "照片应至少大于190*254像素，请选择正确的文件！",
         QString("照片尺寸：%1 × %2 像素，至少需要 190 × 254 像素。")
             .arg(smallPhoto.cols)
             .arg(smallPhoto.rows)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photo);
        // ExpectRejected wants exactly one message, so the previous case's must go.
        m_prompts.messages.clear();
        Open(c.photo);
        ExpectRejected(c.kind, c.text);
        EXPECT_EQ(m_prompts.messages.at(0).details, c.details);
        // No photo has passed in this test, so neither the flag nor the working file may appear.
        EXPECT_FALSE(g_bUnsavedPassed);
        EXPECT_FALSE(fs::exists(WorkingFile()));
    }
}

// The photo rules' boxes carry the figures behind the verdict; the photos are a passing one
// padded with white until the face no longer fits, and a white sheet without a face.
TEST_F(CheckFlowTest, PhotoRuleRejectionsCarryTheirFigures)
{
    const cv::Mat passing = cv::imread(Photograph("id_white_01.jpg").string());
    // The pixel ranges expected below are worked out from this size; another photo would need new
    // figures.
    ASSERT_EQ(passing.size(), cv::Size(360, 480));
    // Adds white to the right and below. The face keeps its size in pixels while its share of the
    // photo shrinks.
    auto padded = [&](const char* name, int right, int bottom) {
        cv::Mat photo;
        cv::copyMakeBorder(passing, photo, 0, bottom, 0, right, cv::BORDER_CONSTANT, cv::Scalar::all(255));
        fs::path path = m_userDir / name;
        std::vector<unsigned char> jpeg;
        cv::imencode(".jpg", photo, jpeg, {cv::IMWRITE_JPEG_QUALITY, 80});
        WriteBytes(path, jpeg);
        return path;
    };

    const fs::path white = m_userDir / "white.jpg";
    WriteBytes(white, Encode(Solid(300, 400)));

    struct Case {
        fs::path photo;
        QString text;
        QStringList details; // lines the details start with, in order
    };
    // The wide photo is 360 + 360 = 720 pixels across: 33% is 237.6 and 75% is 540, giving 238 to
    // 540. The tall one is 480 + 960 = 1440 high: 20% is 288 and 57% is 820.8, giving 288 to 820.
    // The lower bound is rounded up and the upper one down, so both ends still pass.
    const Case cases[] = {
        {Photograph("portrait_grey_bg_05.jpg"),
         "选取照片的背景色只能为白色，且背景占比不少于20%！",
         {"白色背景占比："}}, // its share is the background measure's to test
        {white, "照片中不存在有效的人像，请选择正确的文件！", {"检测到的人脸：0 张，须恰好 1 张。"}},
        {padded("wide.jpg", 360, 0),
         "照片中头像比例不符要求：脸部宽度必须为照片宽度的33%-75%之间！",
         {"脸部宽度：", "脸部高度：", "要通过检测，脸部宽度应为 238～540 像素。"}},
        {padded("tall.jpg", 0, 960),
         "照片中头像比例不符要求：脸部高度必须为照片高度的20%-57%之间！",
         {"脸部宽度：", "脸部高度：", "要通过检测，脸部高度应为 288～820 像素。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photo);
        m_prompts.messages.clear();
        Open(c.photo);
        ExpectRejected(MessageBoxKind::Application, c.text);
        const QStringList lines = m_prompts.messages.at(0).details.split('\n');
        // Equal counts keep the index below within both lists and catch an extra line. Only the
        // beginnings are compared, which leaves the measured figures open.
        ASSERT_EQ(lines.size(), c.details.size()) << m_prompts.messages.at(0).details.toStdString();
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.details[i])) << lines[i].toStdString();
    }
}

TEST_F(CheckFlowTest, MissingCascadeIsReported)
{
    // Replaces the fixture's dialog with one whose cascade file has been removed. Building it
    // raises no message; the fault is reported when a photo is opened.
    m_dlg = MakeDialog(false);
    Open(Photograph("id_white_01.jpg"));
    ExpectRejected(MessageBoxKind::Application, "无法加载分类器文件，请确认后重试！");
    EXPECT_EQ(m_prompts.messages.at(0).details, "");
}

TEST_F(CheckFlowTest, PassShowsThePhotoAndEnablesSave)
{
    Open(Photograph("id_white_01.jpg"));
    ExpectPassed();
    // The photo itself is 360 × 480, so the preview holds a reduced picture, not the loaded one.
    EXPECT_EQ(Preview()->Image().size(), QSize(160, 210));
    EXPECT_EQ(m_prompts.openAsked, 1);
}

// After a pass, a rejected photo empties the window while the working file, and with it the
// flag, still holds the passed one.
TEST_F(CheckFlowTest, RejectionAfterAPassKeepsTheFlag)
{
    Open(Photograph("id_white_01.jpg"));
    Bytes passed = ReadBytes(WorkingFile());

    // This photo loads but breaks the background rule, so it replaces the one in memory and must
    // leave the working file alone.
    Open(Photograph("portrait_grey_bg_05.jpg"));
    ExpectRejected(MessageBoxKind::Application, "选取照片的背景色只能为白色，且背景占比不少于20%！");
    EXPECT_TRUE(g_bUnsavedPassed);
    EXPECT_EQ(ReadBytes(WorkingFile()), passed);
    EXPECT_FALSE(m_dlg->Photo().empty()); // the photo just loaded

    m_prompts.messages.clear();
    // A hundred letters are no picture, so here the load itself fails and Photo() ends up empty,
    // unlike after the rejection above.
    fs::path broken = m_userDir / "broken.jpg";
    WriteBytes(broken, Bytes(100, 'x'));
    Open(broken);
    EXPECT_TRUE(m_dlg->Photo().empty()); // the load failed
}

// A file that cannot be opened changes only the window: the passed photo stays loaded, and its
// working file and the exit question stay too.
TEST_F(CheckFlowTest, AFileThatCannotBeOpenedAfterAPassLosesNothing)
{
    Open(Photograph("id_white_01.jpg"));
    const Bytes passed = ReadBytes(WorkingFile());
    // Copying a cv::Mat shares its pixels; without the clone, a change made in place would show in
    // both and go unnoticed.
    const cv::Mat loaded = m_dlg->Photo().clone();

    Open(m_userDir / "missing.jpg");
    ExpectRejected(MessageBoxKind::Application, "无法打开该文件！");
    EXPECT_TRUE(g_bUnsavedPassed);
    EXPECT_EQ(ReadBytes(WorkingFile()), passed);
    // cv::norm throws on differing sizes, so these are asserted first. An infinity norm of 0 means
    // that no pixel value differs.
    ASSERT_EQ(m_dlg->Photo().size(), loaded.size());
    EXPECT_EQ(cv::norm(m_dlg->Photo(), loaded, cv::NORM_INF), 0.0);
}

TEST_F(CheckFlowTest, CancellingTheOpenDialogChangesNothing)
{
    // An empty answer stands for a cancelled dialog. It is tried on an empty window first, then
    // again after a pass, when there is something to lose.
    m_prompts.openAnswers = {std::nullopt};
    OpenButton()->click();
    EXPECT_TRUE(Preview()->ShowsPlaceholder());
    EXPECT_FALSE(SaveButton()->isEnabled());

    Open(Photograph("id_white_01.jpg"));
    QImage shown = Preview()->Image();
    m_prompts.openAnswers = {std::nullopt};
    OpenButton()->click();
    // Two cancelled dialogs and the one that chose the photo.
    EXPECT_EQ(m_prompts.openAsked, 3);
    EXPECT_TRUE(SaveButton()->isEnabled());
    EXPECT_EQ(Preview()->Image(), shown);
    EXPECT_TRUE(m_prompts.messages.empty());
}

TEST_F(CheckFlowTest, DroppedPhotoIsCheckedWithoutTheDialog)
{
    Drop({QUrl::fromLocalFile(Q(Photograph("id_white_01.jpg")))});
    ExpectPassed();

    // Nothing needs clearing in between: ExpectPassed has just found the list empty, so the one
    // message comes from this drop.
    Drop({QUrl::fromLocalFile(Q(Photograph("portrait_grey_bg_05.jpg")))});
    ExpectRejected(MessageBoxKind::Application, "选取照片的背景色只能为白色，且背景占比不少于20%！");
    EXPECT_EQ(m_prompts.openAsked, 0);
}

TEST_F(CheckFlowTest, DropOfSeveralFilesOrNoFileIsRefused)
{
    QUrl photo = QUrl::fromLocalFile(Q(Photograph("id_white_01.jpg")));
    // The photo passes when dropped alone, so it is the number of files that must stop this. The
    // web address after it is no local file. Both are ignored without a message.
    Drop({photo, photo});
    Drop({QUrl("https://example.org/photo.jpg")});
    EXPECT_FALSE(SaveButton()->isEnabled());
    EXPECT_TRUE(m_prompts.messages.empty());
}

} // namespace
