/*
 * Holds the font, canvas and text helpers the pictures are drawn with; paintCanvas opens the
 * painter and runs the caller's function on it before returning the image.
 */
#include "res/artwork/artwork_style.h"

#include <QFontInfo>

#include <cstdio>
#include <cstdlib>

namespace {
const QString kCjkFamily = QStringLiteral("WenQuanYi Zen Hei");
}

QFont cjkFont(int pixelSize, bool bold)
{
    QFont font(kCjkFamily);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    // QFont accepts a family that is not there and quietly resolves to a substitute, so the test
    // asks QFontInfo for the family really in use.
    if (QFontInfo(font).family() != kCjkFamily) {
        std::fprintf(stderr, "make_artwork: font \"%s\" is not installed (fonts-wqy-zenhei)\n",
                     qPrintable(kCjkFamily));
        std::exit(1);
    }
    return font;
}

QImage paintCanvas(int width, int height, const QColor& fill, const std::function<void(QPainter&)>& paint,
                   qreal scale)
{
    QImage image(qRound(width * scale), qRound(height * scale), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, because QPainter takes its scaling from it: at scale 2 a side
    // of 55 is 110 device pixels, yet paint still draws from 0 to 55.
    image.setDevicePixelRatio(scale);
    image.fill(fill);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter);
    return image;
}

void drawText(QPainter& painter, const QRectF& box, int flags, const QString& text, const QFont& font,
              const QColor& colour)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, flags, text);
}
