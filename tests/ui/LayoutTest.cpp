/*
 * Pins down the window before a photo is opened: its fixed size, the place and colours of its
 * widgets, its first focus and what it paints. The tests read widget properties or a grabbed image
 * and press nothing. The grabbed sizes assume one device pixel per logical pixel.
 */
#include "tests/ui/DialogFixture.h"
#include "workflow/UnsavedPassed.h"

namespace {

using namespace pravik::test;

using LayoutTest = DialogFixture;

TEST_F(LayoutTest, FixedClientAreaWithCloseBoxOnly)
{
    EXPECT_EQ(m_dlg->size(), QSize(810, 608));
    // Equal minimum and maximum sizes are what stops the user from resizing the window.
    EXPECT_EQ(m_dlg->minimumSize(), QSize(810, 608));
    EXPECT_EQ(m_dlg->maximumSize(), QSize(810, 608));
    EXPECT_EQ(m_dlg->windowTitle(), "Pravik v1.0.1");
    EXPECT_EQ(m_dlg->parentWidget(), nullptr);

    Qt::WindowFlags flags = m_dlg->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_FALSE(m_dlg->windowIcon().isNull());
}

TEST_F(LayoutTest, PreviewAndButtonsSitWhereTheTemplatePutsThem)
{
    EXPECT_EQ(Preview()->geometry(), QRect(299, 290, 160, 210));
    struct Expected {
        QPushButton* button;
        QRect geometry;
        QString caption;
    };
    for (const Expected& e : {Expected{OpenButton(), {544, 278, 178, 65}, "打开照片文件"},
                              Expected{SaveButton(), {544, 376, 178, 65}, "保存照片文件"},
                              Expected{ExitButton(), {544, 474, 178, 65}, "退 出 操 作"}}) {
        SCOPED_TRACE(e.caption.toStdString());
        EXPECT_EQ(e.button->geometry(), e.geometry);
        EXPECT_EQ(e.button->text(), e.caption);
        // pixelSize() returns -1 for a font set in points, so this also requires the size to be
        // set in pixels.
        EXPECT_EQ(e.button->font().pixelSize(), 16);
        EXPECT_EQ(e.button->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 102, 153));
        EXPECT_EQ(e.button->palette().color(QPalette::Active, QPalette::Button), QColor(238, 239, 243));
        EXPECT_EQ(e.button->focusPolicy(), Qt::StrongFocus);
    }
}

TEST_F(LayoutTest, StartsEmptyWithTheFocusOnOpen)
{
    EXPECT_TRUE(OpenButton()->isEnabled());
    EXPECT_FALSE(SaveButton()->isEnabled());
    EXPECT_TRUE(ExitButton()->isEnabled());
    EXPECT_TRUE(Preview()->ShowsPlaceholder());
    EXPECT_TRUE(m_dlg->Photo().empty());
    // The flag lives outside the window, so a value left over from an earlier test would show
    // here.
    EXPECT_FALSE(g_bUnsavedPassed);
    // focusWidget() on the window tells which child would get the focus, even while the window is
    // not active.
    EXPECT_EQ(m_dlg->focusWidget(), OpenButton());
    EXPECT_EQ(OpenButton()->nextInFocusChain(), SaveButton());
    EXPECT_EQ(SaveButton()->nextInFocusChain(), ExitButton());
}

// The background covers the whole client area and the buttons show their face colour.
TEST_F(LayoutTest, DrawsBackgroundAndButtons)
{
    QImage window = m_dlg->grab().toImage();
    ASSERT_EQ(window.size(), QSize(810, 608));
    QImage background(":/res/background.png");
    for (QPoint corner : {QPoint(0, 0), QPoint(809, 0), QPoint(0, 607), QPoint(809, 607)})
        EXPECT_EQ(window.pixelColor(corner), background.pixelColor(corner));
    QImage button = OpenButton()->grab().toImage();
    // For the 178 pixel wide button this samples x = 166, near the right end but inside the edge.
    EXPECT_EQ(button.pixelColor(button.width() - 12, 10), QColor(238, 239, 243));
}

} // namespace
