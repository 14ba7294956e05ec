#include "artwork.h"

#include "artwork_style.h"
#include "motifs.h"

QImage drawAppIcon(int size)
{
    return paintCanvas(size, size, Qt::transparent,
                       [size](QPainter& p) { paintEmblem(p, QRectF(0, 0, size, size)); });
}
