#pragma once

#include <QPixmap>
#include <QString>

namespace pravik {

// One picture of the window in its two drawings, ":/res/<name>.png" and ":/res/<name>@2x.png",
// so that a high-density screen gets the picture drawn for it instead of an enlarged one.
class Artwork {
public:
    explicit Artwork(const QString& name);
    Artwork(QPixmap single, QPixmap doubled);

    // The drawing for a screen of `devicePixelRatio`, carrying its own ratio, so that drawn at
    // its logical size it maps one pixel to one device pixel.
    const QPixmap& For(qreal devicePixelRatio) const;
    QSize LogicalSize() const { return m_single.size(); }

    // Greyed out and faded into `face`, the colour the picture stands on, as a disabled button
    // shows it.
    Artwork Disabled(const QColor& face) const;

private:
    QPixmap m_single;
    QPixmap m_doubled;
};

} // namespace pravik
