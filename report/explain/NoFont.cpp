/*
 * Reports no font, so TextPainter falls back to ASCII strokes.
 */
#include "report/explain/TextFont.h"

namespace pravik {

std::unique_ptr<TextFont> LoadChineseFont()
{
    return nullptr;
}

} // namespace pravik
