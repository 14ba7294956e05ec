/*
 * Draws the shared figures, scaled from the box they are given: paintEmblem builds the icon from a
 * tile, a card holding paintSilhouette and a badge holding paintCheckMark. Each function saves and
 * restores the painter, so a caller's pen, brush and clip survive and the emblem can call the
 * other two midway.
 */
#include "res/artwork/motifs.h"

#include "res/artwork/artwork_style.h"

#include <QLinearGradient>
#include <QPainterPath>

void paintSilhouette(QPainter& painter, const QRectF& box, const QColor& colour)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal cx = box.center().x();
    const qreal headR = w * 0.2;
    const QPointF head(cx, box.top() + headR);

    QPainterPath body;
    const qreal shoulderTop = box.top() + h * 0.6;
    body.moveTo(box.left(), box.bottom());
    body.cubicTo(box.left(), shoulderTop + h * 0.08, cx - w * 0.36, shoulderTop, cx - w * 0.12,
                 shoulderTop - h * 0.02);
    body.lineTo(cx + w * 0.12, shoulderTop - h * 0.02);
    body.cubicTo(cx + w * 0.36, shoulderTop, box.right(), shoulderTop + h * 0.08, box.right(), box.bottom());
    body.closeSubpath();

    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // For a box 100 wide the head is 40 wide and 44.8 tall; centred 20 below the top, it rises 2.4
    // above the box.
    painter.drawEllipse(head, headR, headR * 1.12);
    painter.drawPath(body);
    painter.restore();
}

void paintCheckMark(QPainter& painter, const QRectF& box, const QColor& colour, qreal width)
{
    QPainterPath tick;
    tick.moveTo(box.left(), box.top() + box.height() * 0.55);
    tick.lineTo(box.left() + box.width() * 0.38, box.bottom());
    tick.lineTo(box.right(), box.top());

    painter.save();
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    painter.restore();
}

void paintEmblem(QPainter& painter, const QRectF& box)
{
    // Width alone sets the unit, so the emblem is proportioned for a square box. With s = 256 the
    // card is 128 wide and 168.96 tall.
    const qreal s = box.width();
    const QPointF o = box.topLeft();
    auto at = [&](qreal x, qreal y, qreal w, qreal h) {
        return QRectF(o.x() + x * s, o.y() + y * s, w * s, h * s);
    };

    painter.save();
    painter.setPen(Qt::NoPen);

    const QRectF tile = box;
    QLinearGradient tileShade(tile.topLeft(), tile.bottomLeft());
    tileShade.setColorAt(0, palette::inkLight);
    tileShade.setColorAt(1, palette::inkDeep);
    painter.setBrush(tileShade);
    painter.drawRoundedRect(tile, s * 0.22, s * 0.22);

    const QRectF card = at(0.17, 0.13, 0.5, 0.66);
    painter.setBrush(palette::sheet);
    painter.drawRoundedRect(card, s * 0.05, s * 0.05);
    painter.setClipRect(card.adjusted(s * 0.06, s * 0.06, -s * 0.06, 0));
    paintSilhouette(painter, card.adjusted(s * 0.06, s * 0.1, -s * 0.06, 0), palette::ink);
    // The clip ends at 0.61 of the width and the badge reaches from 0.5 to 0.96, so with the clip
    // still on most of the badge would be lost.
    painter.setClipping(false);

    const QRectF badge = at(0.5, 0.5, 0.46, 0.46);
    // The green disc on top is smaller by 0.04 of the width all round, which leaves a white ring
    // between badge and card.
    painter.setBrush(palette::sheet);
    painter.drawEllipse(badge);
    painter.setBrush(palette::approve);
    painter.drawEllipse(badge.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04));
    paintCheckMark(painter, badge.adjusted(s * 0.13, s * 0.15, -s * 0.12, -s * 0.15), palette::sheet,
                   s * 0.07);
    painter.restore();
}
