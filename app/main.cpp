/*
 * Builds the application, shows its window, returns 0 once it closes.
 */
#include "app/PravikApp.h"

int main(int argc, char** argv)
{
    pravik::CPravikApp app(argc, argv);
    app.InitInstance();
    return 0;
}
