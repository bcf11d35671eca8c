#pragma once

#include <QColor>
#include <QtGlobal>

namespace Zozodadi {

// An opaque sRGB colour from a value written 0xRRGGBB; the top eight bits
// are ignored, so 0xFFFF0000 is the same red as 0xFF0000.
constexpr QColor Color(quint32 hex) noexcept
{
    return QColor(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF));
}

} // namespace Zozodadi
