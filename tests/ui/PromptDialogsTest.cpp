#include "PravikApp.h"
#include "PromptDialogs.h"
#include "QtPrompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

namespace {

using namespace pravik;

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
        EXPECT_EQ(box->defaultButton(), static_cast<QPushButton*>(box->button(QMessageBox::Ok)));
        EXPECT_EQ(box->button(QMessageBox::Ok)->text(), "确定");
    }
}

TEST_F(PromptDialogsTest, ExitQuestionDefaultsToYes)
{
    auto box = MakeExitQuestion(nullptr);
    EXPECT_EQ(box->windowTitle(), "提示");
    EXPECT_EQ(box->text(), "您还未保存的检测通过照片文件，是否继续退出？");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box->defaultButton(), static_cast<QPushButton*>(box->button(QMessageBox::Yes)));
    EXPECT_TRUE(box->button(QMessageBox::Yes)->text().startsWith("是"));
    EXPECT_TRUE(box->button(QMessageBox::No)->text().startsWith("否"));
}

// The real, modal question: Enter takes the default answer, Esc the other one.
TEST_F(PromptDialogsTest, RunningTheExitQuestion)
{
    QtPrompts prompts;
    for (auto [key, expected] : {std::pair{Qt::Key_Return, true}, std::pair{Qt::Key_Escape, false}}) {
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
    EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));
    ASSERT_FALSE(save->selectedFiles().isEmpty());
    EXPECT_TRUE(save->selectedFiles().constFirst().endsWith("/个人照片.JPG"));

    for (QFileDialog* dialog : {open.get(), save.get()}) {
        EXPECT_EQ(dialog->nameFilters(), QStringList{"jpg(*.jpg,*.jpeg) (*.jpg *.jpeg)"});
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 1);
        EXPECT_EQ(types->itemText(0), "jpg(*.jpg,*.jpeg)");
    }
}

} // namespace
