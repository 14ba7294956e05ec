#include "ui/FormButton.h"

#include "ui/WindowLayout.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace pravik {

namespace {

constexpr int kImageGap = 6;
constexpr int kFocusInset = 4;

QFont ButtonFont()
{
    QFont font;
    // 宋体 where it is installed, otherwise a CJK font the system has.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(kButtonFontPixels);
    font.setWeight(QFont::Normal);
    return font;
}

// The raised 3-D edge, two lines on each side, in logical pixels so that it grows with the screen's
// scale as the rest of the window does: outer and inner top-left, outer and inner bottom-right.
void DrawEdge(QPainter& painter, const QRect& r, const QPalette& palette, bool sunken)
{
    const QColor outerLight = sunken ? palette.shadow().color() : palette.light().color();
    const QColor outerDark = sunken ? palette.light().color() : palette.shadow().color();
    const QColor innerLight = sunken ? palette.dark().color() : palette.button().color();
    const QColor innerDark = sunken ? palette.button().color() : palette.dark().color();
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    painter.fillRect(x, y, w - 1, 1, outerLight);
    painter.fillRect(x, y, 1, h - 1, outerLight);
    painter.fillRect(x, y + h - 1, w, 1, outerDark);
    painter.fillRect(x + w - 1, y, 1, h, outerDark);
    painter.fillRect(x + 1, y + 1, w - 3, 1, innerLight);
    painter.fillRect(x + 1, y + 1, 1, h - 3, innerLight);
    painter.fillRect(x + 1, y + h - 2, w - 2, 1, innerDark);
    painter.fillRect(x + w - 2, y + 1, 1, h - 2, innerDark);
    painter.fillRect(r.adjusted(2, 2, -2, -2), palette.button());
}

QPalette ButtonPalette()
{
    QPalette palette(kButtonFaceColor);
    palette.setColor(QPalette::ButtonText, kButtonTextColor);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(160, 160, 160));
    return palette;
}

} // namespace

FormButton::FormButton(const QString& caption, const Artwork& image, QWidget* parent)
    : QPushButton(caption, parent), m_image(image), m_disabledImage(image.Disabled(kButtonFaceColor))
{
    setFont(ButtonFont());
    setPalette(ButtonPalette());
    // Enter is the dialog's to handle: Qt's default-button rules differ from the window's.
    setAutoDefault(false);
}

void FormButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& palette = this->palette();
    const bool sunken = isDown();
    DrawEdge(painter, rect(), palette, sunken);

    const QSize imageSize = m_image.LogicalSize();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int contentWidth = imageSize.width() + kImageGap + textWidth;
    const int shift = sunken ? 1 : 0;
    const int left = (width() - contentWidth) / 2 + shift;
    const int imageTop = (height() - imageSize.height()) / 2 + shift;
    const QPixmap& image = (isEnabled() ? m_image : m_disabledImage).For(devicePixelRatioF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform); // only used between 1x and 2x screens
    painter.drawPixmap(QRect(QPoint(left, imageTop), imageSize), image);

    QRect textRect(left + imageSize.width() + kImageGap, shift, textWidth, height());
    painter.setPen(palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace pravik
