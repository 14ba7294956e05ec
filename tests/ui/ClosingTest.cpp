/*
 * Checks which ways of ending the dialog ask about an unsaved passed photo, and which result each
 * leaves. The exit button asks while g_bUnsavedPassed is set; a close request, Escape, and Enter
 * with no button focused do not. Several tests set the flag by hand instead of passing a photo,
 * and the fixture clears it around each test.
 */
#include "tests/ui/DialogFixture.h"
#include "workflow/UnsavedPassed.h"

#include <QtTest/QTest>

namespace {

using namespace pravik;
using namespace pravik::test;

class ClosingTest : public DialogFixture {
protected:
    // Ended goes by visibility, so a dialog that was never shown would count as ended from the
    // start.
    ClosingTest() { m_dlg->show(); }

    // A key the focused widget does not handle travels up to the dialog, which is how Escape
    // reaches it.
    void Press(Qt::Key key) { QTest::keyClick(m_dlg->focusWidget(), key); }

    bool Ended() const { return !m_dlg->isVisible(); }
};

TEST_F(ClosingTest, ExitEndsAtOnceWhenNothingIsUnsaved)
{
    ExitButton()->click();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(m_dlg->result(), CPravikDlg::kExitResult);
    EXPECT_EQ(m_prompts.exitAsked, 0);
}

TEST_F(ClosingTest, ExitAsksWhileAPassedPhotoIsUnsaved)
{
    Open(Photograph("id_white_01.jpg"));
    ASSERT_TRUE(g_bUnsavedPassed);

    m_prompts.exitAnswers = {false};
    ExitButton()->click();
    EXPECT_EQ(m_prompts.exitAsked, 1);
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(SaveButton()->isEnabled());
    EXPECT_FALSE(Preview()->ShowsPlaceholder());
    EXPECT_TRUE(g_bUnsavedPassed);

    m_prompts.exitAnswers = {true};
    ExitButton()->click();
    EXPECT_EQ(m_prompts.exitAsked, 2);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(m_dlg->result(), CPravikDlg::kExitResult);
    // Leaving with the photo unsaved does not delete the working file.
    EXPECT_TRUE(std::filesystem::exists(WorkingFile()));
}

TEST_F(ClosingTest, CloseBoxAndEscEndWithoutAsking)
{
    // With the flag set the exit button would ask, so the count of 0 below shows that these ways
    // do not.
    g_bUnsavedPassed = true;
    m_dlg->close(); // the close box, the system menu and Alt+F4 all come as a close request
    EXPECT_TRUE(Ended());
    EXPECT_EQ(m_dlg->result(), QDialog::Rejected);

    // The close request hid the dialog; it must be visible again for Escape to end it.
    m_dlg->show();
    Press(Qt::Key_Escape);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(m_dlg->result(), QDialog::Rejected);
    EXPECT_EQ(m_prompts.exitAsked, 0);
}

TEST_F(ClosingTest, EnterClicksTheFocusedButton)
{
    Press(Qt::Key_Return); // right after start the open button has the focus
    EXPECT_EQ(m_prompts.openAsked, 1);
    EXPECT_FALSE(Ended());

    g_bUnsavedPassed = true;
    ExitButton()->setFocus();
    Press(Qt::Key_Enter);
    EXPECT_EQ(m_prompts.exitAsked, 1);
    EXPECT_FALSE(Ended()); // answered No
}

// The export disables the focused save button: no button keeps the focus and Enter ends the
// dialog, without asking and without clicking a button focused before.
TEST_F(ClosingTest, EnterEndsTheDialogWhenNoButtonHasTheFocus)
{
    Open(Photograph("id_white_01.jpg"));
    SaveButton()->setFocus();
    Save(m_userDir / "out.jpg");
    ASSERT_FALSE(SaveButton()->isEnabled());
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(m_dlg->focusWidget()));

    // Set after the export, so that a question would be due if this way of ending asked one.
    g_bUnsavedPassed = true;
    Press(Qt::Key_Return);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(m_dlg->result(), QDialog::Accepted);
    EXPECT_EQ(m_prompts.exitAsked, 0);
    // The one request is from Open above; Enter did not click the open button again.
    EXPECT_EQ(m_prompts.openAsked, 1);
}

TEST_F(ClosingTest, TabSkipsTheDisabledSaveButton)
{
    Press(Qt::Key_Tab);
    EXPECT_EQ(m_dlg->focusWidget(), ExitButton());
    Press(Qt::Key_Backtab);
    EXPECT_EQ(m_dlg->focusWidget(), OpenButton());

    Open(Photograph("id_white_01.jpg"));
    // Starts from the same button as before, so that the enabled save button is the only
    // difference.
    OpenButton()->setFocus();
    Press(Qt::Key_Tab);
    EXPECT_EQ(m_dlg->focusWidget(), SaveButton());
}

} // namespace
