/*
 * Draws the application icon as an image of a requested pixel size or as an SVG file, both through
 * paintEmblem, which scales itself to the box it is given.
 */
#include "res/artwork/artwork.h"

#include "res/artwork/artwork_style.h"
#include "res/artwork/motifs.h"

#include <QSvgGenerator>

namespace {
constexpr int kScalableSide = 256;
}

QImage drawAppIcon(int size)
{
    return paintCanvas(size, size, Qt::transparent,
                       [size](QPainter& p) { paintEmblem(p, QRectF(0, 0, size, size)); });
}

bool writeScalableAppIcon(const QString& path)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(kScalableSide, kScalableSide));
    svg.setViewBox(QRect(0, 0, kScalableSide, kScalableSide));
    svg.setTitle(QStringLiteral("Pravik"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    paintEmblem(painter, QRectF(0, 0, kScalableSide, kScalableSide));
    // Ending here instead of in the destructor makes the painter's own success part of the result.
    return painter.end();
}
