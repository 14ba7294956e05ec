#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

// Head and shoulders filling the bottom-anchored box, as on a passport photo.
void paintSilhouette(QPainter& painter, const QRectF& box, const QColor& colour);

// A check mark stroked inside the box.
void paintCheckMark(QPainter& painter, const QRectF& box, const QColor& colour, qreal width);

// The program's emblem: a portrait card with an approval badge.
void paintEmblem(QPainter& painter, const QRectF& box);
