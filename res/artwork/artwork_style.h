#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>

// Colours shared by every picture, so that the window reads as one design.
namespace palette {
inline const QColor ink{0, 102, 153}; // the buttons' caption colour
inline const QColor inkDeep{0, 72, 116};
inline const QColor inkLight{0, 128, 186};
inline const QColor inkWash{226, 238, 246};
inline const QColor buttonFace{238, 239, 243};
inline const QColor paper{236, 240, 245};
inline const QColor sheet{255, 255, 255};
inline const QColor rule{206, 214, 224};
inline const QColor textBody{58, 70, 84};
inline const QColor textMuted{112, 124, 138};
inline const QColor silhouette{194, 204, 216};
inline const QColor approve{38, 150, 88};
inline const QColor folderBack{205, 150, 52};
inline const QColor folderFront{236, 186, 84};
inline const QColor stop{186, 62, 50};
} // namespace palette

// The CJK face from fonts-wqy-zenhei; quits if it is missing, since a
// fallback font would silently change every caption.
QFont cjkFont(int pixelSize, bool bold = false);

// A canvas of width x height logical pixels at `scale` device pixels each, filled with one colour
// and handed to paint, in logical coordinates, with antialiasing on.
QImage paintCanvas(int width, int height, const QColor& fill, const std::function<void(QPainter&)>& paint,
                   qreal scale = 1);

void drawText(QPainter& painter, const QRectF& box, int flags, const QString& text, const QFont& font,
              const QColor& colour);
