#include "check/CropRect.h"

#include "check/Rounding.h"

#include <algorithm>

namespace pravik {

namespace {

bool WiderThanFiveBySeven(int width, int height)
{
    return static_cast<long long>(kRegistrationHeight) * width
           > static_cast<long long>(kRegistrationWidth) * height;
}

struct Edges {
    int x, y, r, b;
};

// The largest 5:7 box at the photo's top-left corner.
Edges CornerRefit(int W, int H)
{
    if (WiderThanFiveBySeven(W, H))
        return {0, 0, H * kRegistrationWidth / kRegistrationHeight, H};
    return {0, 0, W, W * kRegistrationHeight / kRegistrationWidth};
}

// One side from the photo's, the other from 5:7, keeping the placed corner.
Edges EdgeRefit(Edges box, int W, int H)
{
    if (WiderThanFiveBySeven(box.r - box.x, box.b - box.y))
        return {box.x, box.y, box.x + H * kRegistrationWidth / kRegistrationHeight, H};
    return {box.x, box.y, W, box.y + W * kRegistrationHeight / kRegistrationWidth};
}

// Along one axis: the box from `start` of length `size`, pulled back when it passes `limit`.
void PlaceAlong(int start, int size, int limit, int& low, int& high)
{
    if (start + size > limit) {
        high = limit;
        low = std::max(0, limit - size);
    } else {
        low = start;
        high = start + size;
    }
}

} // namespace

cv::Rect ComputeCropRect(cv::Size photo, int X, int Y, int Wf, int Hf)
{
    const int W = photo.width;
    const int H = photo.height;
    // The box is a hundredth of the registration size per pixel of the face.
    const int TW = std::max(Wf * kRegistrationWidth / 100, kRegistrationWidth);
    const int TH = std::max(Hf * kRegistrationHeight / 100, kRegistrationHeight);
    const int CX = RoundHalfEven(X + 0.5 * Wf);
    const int CY = RoundHalfEven(Y + 0.5 * Hf);
    // Integer forms truncate toward zero: a corner less than a pixel outside counts as inside.
    const int L = (100 * CX - 107 * Wf) / 100;
    const int T = (2 * CY - 3 * Hf) / 2;

    Edges e{};
    if (L < 0 && T < 0) {
        e = {0, 0, TW, TH};
        if (TW > W || TH > H)
            e = CornerRefit(W, H);
    } else if (L < 0) {
        e.x = 0;
        e.r = std::min(TW, W);
        PlaceAlong(T, TH, H, e.y, e.b);
    } else if (T < 0) {
        e.y = 0;
        e.b = std::min(TH, H);
        PlaceAlong(L, TW, W, e.x, e.r);
    } else {
        PlaceAlong(L, TW, W, e.x, e.r);
        PlaceAlong(T, TH, H, e.y, e.b);
        if (e.x == 0 || e.y == 0)
            e = EdgeRefit(e, W, H);
    }
    e.r = std::min(e.r, W);
    e.b = std::min(e.b, H);
    return {e.x, e.y, e.r - e.x, e.b - e.y};
}

} // namespace pravik
