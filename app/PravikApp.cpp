/*
 * Sets up the Qt application and runs its one dialog modally. The constructor sets the names and
 * installs Qt's Chinese texts, so these are in place before InitInstance builds the dialog.
 */
#include "app/PravikApp.h"

#include "ui/PravikDlg.h"
#include "ui/PromptDialogs.h"
#include "ui/QtPrompts.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace pravik {

CPravikApp::CPravikApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(kApplicationTitle);
    setDesktopFileName(QStringLiteral("pravik"));
    InstallChineseTranslation(*this);
}

bool CPravikApp::InstallChineseTranslation(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Nothing was installed, so it goes now instead of staying with its parent.
        delete translator;
        return false;
    }
    return application.installTranslator(translator);
}

void CPravikApp::InitInstance()
{
    QtPrompts prompts;
    CPravikDlg dialog(prompts);
    dialog.exec();
}

} // namespace pravik
