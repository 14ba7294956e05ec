/*
 * Gives each dialog test a fresh CPravikDlg, a program directory with the cascade file in it and
 * prompts that answer from lists. Open and Save add the answer first and then click, because the
 * click is what asks for it.
 */
#include "tests/ui/DialogFixture.h"

#include "workflow/UnsavedPassed.h"

#include <QFile>

namespace pravik::test {

// Converts by the platform's own file name encoding, so that names outside ASCII survive.
QString Q(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(path.c_str());
#endif
}

DialogFixture::DialogFixture()
{
    g_bUnsavedPassed = false;
    // Must precede MakeDialog, which expects the file in place and can only take it away.
    std::filesystem::copy_file(InstalledCascade(), m_programDir / "opencvRes.xml");
    m_dlg = MakeDialog();
}

DialogFixture::~DialogFixture()
{
    // The flag is global and would otherwise carry over into the next test.
    g_bUnsavedPassed = false;
}

std::unique_ptr<CPravikDlg> DialogFixture::MakeDialog(bool withCascade)
{
    // The file stays gone for dialogs made later in the same test.
    if (!withCascade)
        std::filesystem::remove(m_programDir / "opencvRes.xml");
    return MakeDialogIn(m_programDir.path());
}

std::unique_ptr<CPravikDlg> DialogFixture::MakeDialogIn(const std::filesystem::path& programDir)
{
    return std::make_unique<CPravikDlg>(m_prompts, programDir.string() + "/");
}

void DialogFixture::Open(const std::filesystem::path& photo)
{
    m_prompts.openAnswers.push_back(Q(photo));
    OpenButton()->click();
}

void DialogFixture::Save(const std::filesystem::path& target)
{
    m_prompts.saveAnswers.push_back(Q(target));
    SaveButton()->click();
}

QPushButton* DialogFixture::Button(const char* name) const
{
    auto* button = m_dlg->findChild<QPushButton*>(name);
    // Records the missing name as a failure but still returns null to the caller.
    EXPECT_NE(button, nullptr) << name;
    return button;
}

PreviewArea* DialogFixture::Preview() const
{
    return m_dlg->findChild<PreviewArea*>("IDC_PREVIEW");
}

std::filesystem::path DialogFixture::Photograph(const std::string& name) const
{
    return TestPhotograph(name);
}

} // namespace pravik::test
