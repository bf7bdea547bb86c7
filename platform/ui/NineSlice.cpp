/*
 * Cuts both axes into three spans, first on the picture and then on the target, and crosses them
 * into nine source and target pairs. The axes are worked out independently, so one may shrink its
 * corners while the other stretches its centre.
 */
#include "platform/ui/NineSlice.h"

#include <algorithm>

namespace platform::ui {
namespace {

// The three spans of one axis: before the centre, the centre, after it.
struct Spans {
    float a, b, c;
};

// Clamping start first keeps total - start from going negative, so the spans add up to total. With
// total 30, start 10 and length 50 the result is 10, 20, 0.
Spans sourceSpans(float total, float start, float length)
{
    start = std::clamp(start, 0.0f, total);
    length = std::clamp(length, 0.0f, total - start);
    return {start, length, total - start - length};
}

// Source spans 10, 10, 10 become 10, 80, 10 over 100, but 5, 0, 5 over 10.
Spans targetSpans(const Spans& src, float total)
{
    const float fixed = src.a + src.c;
    if (fixed >= total) {
        // Too small for the corners: shrink them in proportion, no centre.
        const float k = fixed > 0.0f ? total / fixed : 0.0f;
        return {src.a * k, 0.0f, src.c * k};
    }
    return {src.a, total - fixed, src.c};
}

} // namespace

std::array<NineSlicePatch, 9> nineSlice(Size picture, Rect center, Size target)
{
    // A centre without area means an even cut into thirds.
    if (center.size.width <= 0.0f || center.size.height <= 0.0f) {
        center = Rect(picture.width / 3.0f, picture.height / 3.0f, picture.width / 3.0f, picture.height / 3.0f);
    }
    const Spans sx = sourceSpans(picture.width, center.origin.x, center.size.width);
    const Spans sy = sourceSpans(picture.height, center.origin.y, center.size.height);
    const Spans tx = targetSpans(sx, std::max(0.0f, target.width));
    const Spans ty = targetSpans(sy, std::max(0.0f, target.height));
    const float srcX[3] = {0.0f, sx.a, sx.a + sx.b};
    const float srcW[3] = {sx.a, sx.b, sx.c};
    const float srcY[3] = {0.0f, sy.a, sy.a + sy.b};
    const float srcH[3] = {sy.a, sy.b, sy.c};
    const float dstX[3] = {0.0f, tx.a, tx.a + tx.b};
    const float dstW[3] = {tx.a, tx.b, tx.c};
    const float dstY[3] = {0.0f, ty.a, ty.a + ty.b};
    const float dstH[3] = {ty.a, ty.b, ty.c};
    std::array<NineSlicePatch, 9> patches;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Index 0 is the bottom left patch, 4 the centre and 8 the top right.
            patches[std::size_t(row * 3 + col)] = {Rect(srcX[col], srcY[row], srcW[col], srcH[row]),
                                                   Rect(dstX[col], dstY[row], dstW[col], dstH[row])};
        }
    }
    return patches;
}

} // namespace platform::ui
