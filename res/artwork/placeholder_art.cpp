/*
 * Draws the picture for the empty preview: a gradient, a silhouette and a caption strip, layered
 * in that order on a 160 x 210 canvas.
 */
#include "res/artwork/artwork.h"

#include "res/artwork/artwork_style.h"
#include "res/artwork/motifs.h"

#include <QLinearGradient>

QImage drawPlaceholder(qreal scale)
{
    return paintCanvas(
        160, 210, palette::sheet,
        [](QPainter& p) {
            QLinearGradient wash(0, 0, 0, 210);
            wash.setColorAt(0, QColor(250, 251, 253));
            wash.setColorAt(1, QColor(234, 239, 245));
            p.fillRect(QRectF(0, 0, 160, 210), wash);

            paintSilhouette(p, QRectF(30, 34, 100, 124), palette::silhouette);

            // The strip begins at 158, where the silhouette's box ends (34 + 124), so the
            // shoulders meet its top edge; its 52 pixels reach the canvas bottom at 210.
            p.fillRect(QRectF(0, 158, 160, 52), QColor(246, 248, 251));
            p.fillRect(QRectF(0, 158, 160, 1), QColor(214, 222, 232));
            drawText(p, QRectF(0, 162, 160, 26), Qt::AlignCenter, QStringLiteral("照片预览"), cjkFont(17),
                     palette::textMuted);
            drawText(p, QRectF(0, 186, 160, 18), Qt::AlignCenter, QStringLiteral("请打开照片文件"),
                     cjkFont(12), QColor(150, 160, 172));
        },
        scale);
}
