#pragma once
// Readable GoogleTest output for the platform's value types ("(11, 22)", not raw bytes).
#include "platform/core/Color.h"
#include "platform/core/Geometry.h"

#include <ostream>

namespace platform {

inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "[" << r.origin.x << ", " << r.origin.y << " " << r.size.width << " x " << r.size.height << "]";
}
inline void PrintTo(const Color3B& c, std::ostream* os)
{
    *os << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

} // namespace platform
