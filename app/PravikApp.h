#pragma once

#include <QApplication>

namespace pravik {

// The application: Chinese texts for Qt's own buttons and dialogs, the window run modally, and
// the end of the program when it closes. Command-line arguments are ignored.
class CPravikApp : public QApplication {
    Q_OBJECT
public:
    CPravikApp(int& argc, char** argv);

    // Shows the window and returns once it has closed, however it closed.
    void InitInstance();

    // Qt's translations for its standard buttons and dialogs (是/否/确定); false when not installed.
    static bool InstallChineseTranslation(QCoreApplication& application);
};

} // namespace pravik
