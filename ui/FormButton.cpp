#include "FormButton.h"

#include "WindowLayout.h"

#include <QIcon>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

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

QPalette ButtonPalette()
{
    QPalette palette(kButtonFaceColor);
    palette.setColor(QPalette::ButtonText, kButtonTextColor);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(160, 160, 160));
    return palette;
}

} // namespace

FormButton::FormButton(const QString& caption, const QPixmap& image, QWidget* parent)
    : QPushButton(caption, parent)
    , m_image(image)
    , m_disabledImage(QIcon(image).pixmap(image.size(), QIcon::Disabled))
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
    const QBrush face = palette.button();
    qDrawWinButton(&painter, rect(), palette, sunken, &face);

    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int contentWidth = m_image.width() + kImageGap + textWidth;
    const int shift = sunken ? 1 : 0;
    const int left = (width() - contentWidth) / 2 + shift;
    const int imageTop = (height() - m_image.height()) / 2 + shift;
    painter.drawPixmap(left, imageTop, isEnabled() ? m_image : m_disabledImage);

    QRect textRect(left + m_image.width() + kImageGap, shift, textWidth, height());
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
