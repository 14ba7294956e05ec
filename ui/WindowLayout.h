#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

namespace pravik {

// The window's layout in logical pixels: the dialog template at 1.75 pixels per dialog unit, which
// a high-density screen scales as it would scale dialog units.
inline constexpr QSize kClientSize{810, 608};
inline constexpr QRect kPreviewRect{299, 290, 160, 210};
inline constexpr QRect kOpenButtonRect{544, 278, 178, 65};
inline constexpr QRect kSaveButtonRect{544, 376, 178, 65};
inline constexpr QRect kExitButtonRect{544, 474, 178, 65};
inline constexpr QSize kButtonImageSize{55, 55};

inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

inline constexpr int kButtonFontPixels = 16;
inline constexpr QColor kButtonTextColor{0, 102, 153};
inline constexpr QColor kButtonFaceColor{238, 239, 243};

} // namespace pravik
