/*
 * Draws the open, save and exit pictures for the window's buttons. buttonImage gives each drawing
 * function the same 55 x 55 logical canvas, filled with the button colour, so the pictures carry
 * no transparency. Shapes are layered, and what is painted later hides what lies under it.
 */
#include "res/artwork/artwork.h"

#include "res/artwork/artwork_style.h"
#include "res/artwork/motifs.h"

#include <QPainterPath>

namespace {

constexpr int kSide = 55;

QImage buttonImage(const std::function<void(QPainter&)>& paint, qreal scale)
{
    return paintCanvas(kSide, kSide, palette::buttonFace, paint, scale);
}

} // namespace

QImage drawOpenImage(qreal scale)
{
    return buttonImage(
        [](QPainter& p) {
            p.setPen(Qt::NoPen);

            // Back of the folder with its tab.
            QPainterPath back;
            back.moveTo(6, 44);
            back.lineTo(6, 14);
            back.quadTo(6, 11, 9, 11);
            back.lineTo(20, 11);
            back.lineTo(24, 15);
            back.lineTo(46, 15);
            back.quadTo(49, 15, 49, 18);
            back.lineTo(49, 44);
            back.closeSubpath();
            p.setBrush(palette::folderBack);
            p.drawPath(back);

            // A photo standing up out of the folder.
            const QRectF photo(17, 7, 24, 28);
            p.setBrush(palette::sheet);
            p.setPen(QPen(palette::ink, 1.5));
            p.drawRect(photo);
            p.setPen(Qt::NoPen);
            // Keeps the silhouette inside the photo's outline; the restore then removes the clip,
            // which would otherwise cut off the flap painted next.
            p.save();
            p.setClipRect(photo.adjusted(1, 1, -1, -1));
            paintSilhouette(p, photo.adjusted(4, 4, -4, 0), palette::inkLight);
            p.restore();

            // Front flap, tilted open.
            QPainterPath front;
            // Painted last so that it covers the photo from y = 24 down: of its 28 pixels, which
            // end at y = 35, the lower 11 disappear into the folder.
            front.moveTo(4, 24);
            front.lineTo(45, 24);
            front.quadTo(49, 24, 48.5, 27);
            front.lineTo(46, 44);
            front.quadTo(45.6, 47, 42.5, 47);
            front.lineTo(9.5, 47);
            front.quadTo(6.5, 47, 6.2, 44);
            front.lineTo(1.5, 27);
            front.quadTo(1, 24, 4, 24);
            p.setBrush(palette::folderFront);
            p.drawPath(front);
        },
        scale);
}

QImage drawSaveImage(qreal scale)
{
    return buttonImage(
        [](QPainter& p) {
            // The tray that receives the file.
            const QPolygonF tray{{7, 30}, {7, 47}, {48, 47}, {48, 30}};
            p.setPen(QPen(palette::ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(tray);

            // Arrow pointing down into it.
            const QPolygonF arrow{{23, 5}, {32, 5}, {32, 23}, {40, 23}, {27.5, 38}, {15, 23}, {23, 23}};
            // The outline has the fill's colour, so its round joins just soften the arrow's
            // corners. The tip at y = 38 stops short of the tray, whose 5-pixel stroke begins at
            // 44.5.
            p.setPen(QPen(palette::inkLight, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(palette::inkLight);
            p.drawPolygon(arrow);
        },
        scale);
}

QImage drawExitImage(qreal scale)
{
    return buttonImage(
        [](QPainter& p) {
            const QRectF ring(9.5, 10.5, 36, 36);
            p.setPen(QPen(palette::stop, 5, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt angles are in 1/16 degree, counter-clockwise from three o'clock;
            // the gap is centred on twelve o'clock.
            p.drawArc(ring, 120 * 16, 300 * 16);
            // The bar stands on the ring's centre line, 9.5 + 18 = 27.5, and passes through the
            // gap between 60 and 120 degrees: the arc starts at 120 and its sweep of 300 ends at
            // 420, which is 60.
            p.drawLine(QPointF(27.5, 6), QPointF(27.5, 27));
        },
        scale);
}
