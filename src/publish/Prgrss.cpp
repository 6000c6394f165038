/*
 * Keeps a position clamped to Min..Max and paints its share as a filled bar; SetRange re-clamps
 * the stored position, and SetPosition repaints only when the clamped value changes.
 */
#include "publish/Prgrss.h"

#include <QPainter>
#include <algorithm>

TNewProgressBar::TNewProgressBar(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(12);
}

void TNewProgressBar::SetRange(int min, int max) {
    FMin = min;
    FMax = std::max(min, max);
    SetPosition(FPosition);
}

void TNewProgressBar::SetPosition(int position) {
    const int clamped = std::clamp(position, FMin, FMax);
    if (clamped == FPosition) return;
    FPosition = clamped;
    update();
}

void TNewProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    if (!Transparent) p.fillRect(r, BackColor);
    if (Border) {
        p.setPen(Flat ? palette().color(QPalette::Mid) : palette().color(QPalette::Dark));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    const int span = FMax - FMin;
    if (span <= 0 || FPosition <= FMin) return;
    // The qint64 product cannot overflow; a 200 px bar with a border has 198 px inside, so
    // position 25 of 0..100 fills 49 px.
    const int width = static_cast<int>(static_cast<qint64>(r.width()) * (FPosition - FMin) / span);
    p.fillRect(QRect(r.left(), r.top(), width, r.height()), BarColor);
}
