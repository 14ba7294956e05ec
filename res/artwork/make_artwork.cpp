// Draws the window's pictures and writes them as PNG files into one folder.
// Usage: make_artwork <output folder>

#include "artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <functional>

namespace {

struct Picture {
    const char* name;
    std::function<QImage()> draw;
    bool alpha;
};

bool save(const QDir& folder, const Picture& picture)
{
    const QImage drawn = picture.draw();
    const QImage stored =
        drawn.convertToFormat(picture.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    const QString path = folder.filePath(QString::fromLatin1(picture.name));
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
        {"background.png", drawBackground, false},
        {"open.png", drawOpenImage, false},
        {"save.png", drawSaveImage, false},
        {"exit.png", drawExitImage, false},
        {"placeholder.png", drawPlaceholder, false},
        {"icon.png", [] { return drawAppIcon(24); }, true},
        {"icon-256.png", [] { return drawAppIcon(256); }, true},
    };
    for (const Picture& picture : pictures) {
        if (!save(folder, picture))
            return 1;
    }
    return 0;
}
