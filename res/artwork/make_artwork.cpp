// Draws the window's pictures, each at 1x ("name.png") and 2x ("name@2x.png"), and the program's
// icon in every size of the hicolor theme ("icons/hicolor/NxN/apps/pravik.png") and as SVG
// ("icons/hicolor/scalable/apps/pravik.svg").
// Usage: make_artwork <output folder>

#include "res/artwork/artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <functional>

namespace {

struct Picture {
    const char* name; // without ".png"
    std::function<QImage(qreal scale)> draw;
};

// The sizes desktops ask the hicolor theme for, from menus to launchers.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool save(const QImage& drawn, const QString& path, bool alpha)
{
    const QImage stored = drawn.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    if (!stored.save(path, "PNG")) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), stored.width(), stored.height());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_artwork <output folder>\n");
        return 2;
    }
    // Fonts need a GUI application but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        std::fprintf(stderr, "make_artwork: no folder %s\n", argv[1]);
        return 1;
    }

    const Picture pictures[] = {
        {"background", drawBackground}, {"open", drawOpenImage},          {"save", drawSaveImage},
        {"exit", drawExitImage},        {"placeholder", drawPlaceholder},
    };
    for (const Picture& picture : pictures) {
        const QString name = QString::fromLatin1(picture.name);
        if (!save(picture.draw(1), folder.filePath(name + ".png"), false)
            || !save(picture.draw(2), folder.filePath(name + "@2x.png"), false))
            return 1;
    }
    for (int size : kIconSizes) {
        const QString sub = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        if (!folder.mkpath(sub) || !save(drawAppIcon(size), folder.filePath(sub + "/pravik.png"), true))
            return 1;
    }
    const QString scalable = QStringLiteral("icons/hicolor/scalable/apps");
    if (!folder.mkpath(scalable) || !writeScalableAppIcon(folder.filePath(scalable + "/pravik.svg"))) {
        std::fprintf(stderr, "make_artwork: cannot write the scalable icon\n");
        return 1;
    }
    return 0;
}
