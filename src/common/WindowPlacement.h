#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Keeps a window of `size` whose top-left corner is meant to be at `pos`
// inside `workArea`: a window that would pass the right edge ends 20 pixels
// before it, one left of the area starts 20 pixels inside, one below the
// bottom ends 30 pixels above it, one above the top starts 20 pixels below it.
// The margins are given at 96 pixels per inch and scale with `dotsPerInch`.
QPoint FitOnWorkArea(QPoint pos, QSize size, const QRect& workArea, double dotsPerInch);
