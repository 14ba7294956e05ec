#include "DialogFixture.h"
#include "ExportLayout.h"
#include "UnsavedPassed.h"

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
        ASSERT_EQ(m_prompts.messages.size(), 1u);
        EXPECT_EQ(m_prompts.messages[0].kind, kind);
        EXPECT_EQ(m_prompts.messages[0].text, text);
        EXPECT_FALSE(SaveButton()->isEnabled());
        EXPECT_TRUE(Preview()->ShowsPlaceholder());
    }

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
        if (!enter.isAccepted())
            return;
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_dlg.get(), &drop);
        QApplication::processEvents();
    }
};

TEST_F(CheckFlowTest, EachRejectionShowsItsMessageInItsBox)
{
    fs::path tiny = m_userDir / "tiny.jpg";
    WriteBytes(tiny, {0xFF, 0xD8, 0xFF, 0xE0, 0x00});
    fs::path text = m_userDir / "notes.jpg";
    WriteBytes(text, Bytes(200, 'a'));
    fs::path png = m_userDir / "photo.jpg";
    WriteBytes(png, Encode(Solid(300, 400), ".png"));

    struct Case {
        fs::path photo;
        MessageBoxKind kind;
        QString text;
    };
    const Case cases[] = {
        {m_userDir / "missing.jpg", MessageBoxKind::Application, "无法打开该文件！"},
        {Photograph("edge_toolarge_file_01.jpg"), MessageBoxKind::Application, "照片文件大小不符合要求，不能大于30K！"},
        {tiny, MessageBoxKind::FileError, "对 " + Q(tiny) + " 进行查找失败。"},
        {text, MessageBoxKind::Dialog, "无法加载照片，该文件可能已经损坏或不是正确的照片文件！"},
        {png, MessageBoxKind::Application, "照片文件格式不符合要求，只支持jpg和jpeg格式的文件检测！"},
        {Photograph("edge_toosmall_pixels_01.jpg"), MessageBoxKind::Application,
         "照片应至少大于190*254像素，请选择正确的文件！"},
        {Photograph("portrait_grey_bg_05.jpg"), MessageBoxKind::Application,
         "选取照片的背景色只能为白色，且背景占比不少于20%！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photo);
        m_prompts.messages.clear();
        Open(c.photo);
        ExpectRejected(c.kind, c.text);
        EXPECT_FALSE(g_bUnsavedPassed);
        EXPECT_FALSE(fs::exists(WorkingFile()));
    }
}

TEST_F(CheckFlowTest, MissingCascadeIsReported)
{
    m_dlg = MakeDialog(false);
    Open(Photograph("id_white_01.jpg"));
    ExpectRejected(MessageBoxKind::Application, "无法加载分类器文件，请确认后重试！");
}

TEST_F(CheckFlowTest, PassShowsThePhotoAndEnablesSave)
{
    Open(Photograph("id_white_01.jpg"));
    ExpectPassed();
    EXPECT_EQ(Preview()->Image().size(), QSize(160, 210));
    EXPECT_EQ(m_prompts.openAsked, 1);
}

// After a pass, a rejected photo empties the window while the working file, and with it the
// flag, still holds the passed one.
TEST_F(CheckFlowTest, RejectionAfterAPassKeepsTheFlag)
{
    Open(Photograph("id_white_01.jpg"));
    Bytes passed = ReadBytes(WorkingFile());

    Open(Photograph("portrait_grey_bg_05.jpg"));
    ExpectRejected(MessageBoxKind::Application, "选取照片的背景色只能为白色，且背景占比不少于20%！");
    EXPECT_TRUE(g_bUnsavedPassed);
    EXPECT_EQ(ReadBytes(WorkingFile()), passed);
    EXPECT_FALSE(m_dlg->Photo().empty()); // the photo just loaded

    m_prompts.messages.clear();
    fs::path broken = m_userDir / "broken.jpg";
    WriteBytes(broken, Bytes(100, 'x'));
    Open(broken);
    EXPECT_TRUE(m_dlg->Photo().empty()); // the load failed
}

TEST_F(CheckFlowTest, CancellingTheOpenDialogChangesNothing)
{
    m_prompts.openAnswers = {std::nullopt};
    OpenButton()->click();
    EXPECT_TRUE(Preview()->ShowsPlaceholder());
    EXPECT_FALSE(SaveButton()->isEnabled());

    Open(Photograph("id_white_01.jpg"));
    QImage shown = Preview()->Image();
    m_prompts.openAnswers = {std::nullopt};
    OpenButton()->click();
    EXPECT_EQ(m_prompts.openAsked, 3);
    EXPECT_TRUE(SaveButton()->isEnabled());
    EXPECT_EQ(Preview()->Image(), shown);
    EXPECT_TRUE(m_prompts.messages.empty());
}

TEST_F(CheckFlowTest, DroppedPhotoIsCheckedWithoutTheDialog)
{
    Drop({QUrl::fromLocalFile(Q(Photograph("id_white_01.jpg")))});
    ExpectPassed();

    Drop({QUrl::fromLocalFile(Q(Photograph("portrait_grey_bg_05.jpg")))});
    ExpectRejected(MessageBoxKind::Application, "选取照片的背景色只能为白色，且背景占比不少于20%！");
    EXPECT_EQ(m_prompts.openAsked, 0);
}

TEST_F(CheckFlowTest, DropOfSeveralFilesOrNoFileIsRefused)
{
    QUrl photo = QUrl::fromLocalFile(Q(Photograph("id_white_01.jpg")));
    Drop({photo, photo});
    Drop({QUrl("https://example.org/photo.jpg")});
    EXPECT_FALSE(SaveButton()->isEnabled());
    EXPECT_TRUE(m_prompts.messages.empty());
}

} // namespace
