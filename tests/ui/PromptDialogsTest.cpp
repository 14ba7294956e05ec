/*
 * Builds the application's message boxes and file dialogs and inspects them, mostly without
 * showing them. The factory functions return finished Qt objects whose texts, buttons and options
 * are read back; one test runs the exit question modally and answers it with a key press. The
 * suite depends on the Chinese translation being installed first, because the captions of the
 * standard buttons come from it.
 */
#include "ui/PromptDialogs.h"
#include "app/PravikApp.h"
#include "ui/QtPrompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

namespace {

using namespace pravik;

// Installs the translation once for the whole suite, on the shared application object, before the
// first test runs.
class PromptDialogsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CPravikApp::InstallChineseTranslation(*qApp)); }
};

TEST_F(PromptDialogsTest, MessageBoxesShowTheirKind)
{
    struct Case {
        MessageBoxKind kind;
        QMessageBox::Icon icon;
    };
    for (const Case& c : {Case{MessageBoxKind::Application, QMessageBox::Warning},
                          Case{MessageBoxKind::Dialog, QMessageBox::NoIcon},
                          Case{MessageBoxKind::FileError, QMessageBox::Critical}}) {
        auto box = MakeMessageBox(nullptr, c.kind, "无法打开该文件！");
        EXPECT_EQ(box->windowTitle(), "提示信息");
        EXPECT_EQ(box->text(), "无法打开该文件！");
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        // button() returns a QAbstractButton pointer and defaultButton() a QPushButton pointer, so
        // the cast makes them comparable.
        EXPECT_EQ(box->defaultButton(), static_cast<QPushButton*>(box->button(QMessageBox::Ok)));
        EXPECT_EQ(box->button(QMessageBox::Ok)->text(), "确定");
    }
}

// The figures wait behind Qt's own details button, translated like the others.
TEST_F(PromptDialogsTest, DetailsOnlyWhenGiven)
{
    const QString details = "白色背景占比：12.3%，至少需要 20%。";
    auto box = MakeMessageBox(nullptr, MessageBoxKind::Application,
                              "选取照片的背景色只能为白色，且背景占比不少于20%！", details);
    EXPECT_EQ(box->detailedText(), details);
    EXPECT_EQ(box->text(), "选取照片的背景色只能为白色，且背景占比不少于20%！");
    QStringList captions;
    for (QAbstractButton* button : box->buttons())
        captions << button->text();
    // Two captions: OK and the details button that Qt adds by itself for a detailed text.
    EXPECT_EQ(captions.size(), 2);
    EXPECT_TRUE(captions.contains(QStringLiteral("显示详情..."))) << captions.join('|').toStdString();

    auto plain = MakeMessageBox(nullptr, MessageBoxKind::Application, "照片保存成功！");
    EXPECT_EQ(plain->detailedText(), "");
    EXPECT_EQ(plain->buttons().size(), 1);
}

TEST_F(PromptDialogsTest, ExitQuestionDefaultsToYes)
{
    auto box = MakeExitQuestion(nullptr);
    EXPECT_EQ(box->windowTitle(), "提示");
    EXPECT_EQ(box->text(), "您还未保存的检测通过照片文件，是否继续退出？");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box->defaultButton(), static_cast<QPushButton*>(box->button(QMessageBox::Yes)));
    // Just the start is compared, because a caption can carry a keyboard mnemonic after the word.
    EXPECT_TRUE(box->button(QMessageBox::Yes)->text().startsWith("是"));
    EXPECT_TRUE(box->button(QMessageBox::No)->text().startsWith("否"));
}

// The real, modal question: Enter takes the default answer, Esc the other one.
TEST_F(PromptDialogsTest, RunningTheExitQuestion)
{
    QtPrompts prompts;
    for (auto [key, expected] : {std::pair{Qt::Key_Return, true}, std::pair{Qt::Key_Escape, false}}) {
        // Queued before the question opens, because ConfirmExit blocks in its own event loop; the
        // timer fires inside that loop, where the box is already the active modal widget.
        QTimer::singleShot(0, [key = key] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(qobject_cast<QMessageBox*>(box), nullptr);
            QTest::keyClick(box, key);
        });
        EXPECT_EQ(prompts.ConfirmExit(nullptr), expected);
    }
}

TEST_F(PromptDialogsTest, FileDialogsOfferJpegFiles)
{
    auto open = MakeOpenPhotoDialog(nullptr);
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);

    auto save = MakeSavePhotoDialog(nullptr);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save->defaultSuffix(), "JPG");
    // The option is worded as a negative: false means the dialog does ask before overwriting.
    EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));
    ASSERT_FALSE(save->selectedFiles().isEmpty());
    EXPECT_TRUE(save->selectedFiles().constFirst().endsWith("/个人照片.JPG"));
    const QString photos = QDir::tempPath();
    auto inPhotos = MakeSavePhotoDialog(nullptr, photos);
    EXPECT_EQ(inPhotos->directory().absolutePath(), QDir(photos).absolutePath());
    ASSERT_FALSE(inPhotos->selectedFiles().isEmpty());
    EXPECT_EQ(inPhotos->selectedFiles().constFirst(), QDir(photos).absoluteFilePath("个人照片.JPG"));

    for (QFileDialog* dialog : {open.get(), save.get()}) {
        // Qt takes its patterns from the last parentheses, so the first pair is mere text, and
        // that part is what the list of types shows.
        EXPECT_EQ(dialog->nameFilters(), QStringList{"jpg(*.jpg,*.jpeg) (*.jpg *.jpeg)"});
        // The combo box with this name belongs to Qt's own dialog; a native one would have no such
        // child.
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 1);
        EXPECT_EQ(types->itemText(0), "jpg(*.jpg,*.jpeg)");
    }
}

} // namespace
