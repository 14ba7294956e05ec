#include <QApplication>

#include <gtest/gtest.h>

// The window needs an application object; without a display the tests draw off screen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef PRAVIK_TEST_SCALE_FACTOR
    qputenv("QT_SCALE_FACTOR", PRAVIK_TEST_SCALE_FACTOR);
#endif
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
