/*
 * Clamps a window's top-left corner into a work area with dpi-scaled margins.
 */
#include "common/WindowPlacement.h"

#include <cmath>

QPoint FitOnWorkArea(QPoint pos, QSize size, const QRect& workArea, double dotsPerInch) {
    // Example: at 144 dpi, s(20) = lround(20 * 144 / 96) = 30.
    auto s = [dotsPerInch](int n) { return static_cast<int>(std::lround(n * dotsPerInch / 96.0)); };
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    QPoint p = pos;
    if (p.x() + size.width() > right) p.setX(right - size.width() - s(20));
    // Runs after the right-edge check, so an over-wide window starts at the left margin.
    if (p.x() < workArea.x()) p.setX(workArea.x() + s(20));
    if (p.y() + size.height() > bottom) p.setY(bottom - size.height() - s(30));
    if (p.y() < workArea.y()) p.setY(workArea.y() + s(20));
    return p;
}
