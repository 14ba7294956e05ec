#include "artwork.h"

#include "artwork_style.h"
#include "motifs.h"

QImage drawAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    prepare(p);
    paintEmblem(p, QRectF(0, 0, size, size));
    return image;
}
