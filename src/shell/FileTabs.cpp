/*
 * Draws and drives the tab strip. Each tab holds a document id in its tab data, and painting asks
 * the state provider for that id's type and modified flag. A left press records the current tab as
 * the drag origin, and mouse moves track the tab under the mouse so painting can show the drop
 * bar. The release then moves the tab and emits TabDropped. CancelDrag clears this state and is
 * also called before a context menu. Ctrl with a press asks for closing instead, and the wheel
 * clicks the strip's own scroll arrows.
 */
#include "shell/FileTabs.h"

#include "foundation/Gettext.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <QWheelEvent>

namespace {

const QColor SelectedFill(166, 202, 240);
const QColor NormalFill(255, 251, 240);

struct TIconStyle {
    QColor Color;
    const char* Letters;
};

TIconStyle IconStyle(TFileTypes type) {
    switch (type) {
    case ftHtml:
        return {QColor(0xE3, 0x4F, 0x26), "H"};
    case ftCss:
        return {QColor(0x26, 0x4D, 0xE4), "C"};
    case ftJs:
        return {QColor(0xC9, 0xA4, 0x00), "J"};
    case ftPhp:
        return {QColor(0x77, 0x7B, 0xB3), "P"};
    case ftVbs:
        return {QColor(0x3E, 0x8E, 0x41), "V"};
    case ftPerl:
        return {QColor(0x39, 0x45, 0x7E), "Pl"};
    default:
        return {QColor(0x80, 0x80, 0x80), "T"};
    }
}

} // namespace

// Paints a new 16x16 pixmap on each call. The rounded square is inset by half a pixel so its
// antialiased edge stays inside. Two-letter labels such as "Pl" get an 8-pixel font, single
// letters 11.
QIcon TFileTabs::TypeIcon(TFileTypes type) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const TIconStyle s = IconStyle(type);
    p.setBrush(s.Color);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f;
    f.setPixelSize(qstrlen(s.Letters) > 1 ? 8 : 11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(s.Letters));
    return QIcon(pm);
}

TFileTabs::TFileTabs(QWidget* parent) : QTabBar(parent) {
    setObjectName(QStringLiteral("TCFiles"));
    setShape(QTabBar::RoundedSouth);
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Equals the height that tabSizeHint returns for every tab.
    setMinimumHeight(21 + 3);
}

// A tab whose data was never set gives 0, which is then passed to the state provider.
int TFileTabs::DocIdAt(int index) const {
    const QVariant v = tabData(index);
    return v.isValid() ? v.toInt() : 0;
}

// Linear scan: with duplicate ids the first tab wins, and -1 means no tab has the id.
int TFileTabs::IndexOfDocId(int docId) const {
    for (int i = 0; i < count(); ++i)
        if (DocIdAt(i) == docId) return i;
    return -1;
}

int TFileTabs::InsertDocumentTab(int index, int docId, const QString& caption) {
    // insertTab returns the index actually used, which differs from index when index is out of
    // range, so the id is stored at that returned index.
    const int at = insertTab(index, caption);
    setTabData(at, docId);
    return at;
}

void TFileTabs::SetDocId(int index, int docId) {
    setTabData(index, docId);
}

QSize TFileTabs::tabSizeHint(int index) const {
    const QFontMetrics fm(font());
    // Width is the caption's advance plus 22 for the icon and its gap plus 16 of margin, so a
    // 60-pixel caption gives 98. The height does not depend on the text.
    return QSize(fm.horizontalAdvance(tabText(index)) + 22 + 16, 21 + 3);
}

void TFileTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int current = currentIndex();
    for (int i = 0; i < count(); ++i) {
        QRect r = tabRect(i);
        if (!r.isValid() || !r.intersects(rect())) continue;
        const bool selected = i == current;
        QPoint origin;
        // The current tab is filled within its own rect, trimmed 2 pixels on the right. Other tabs
        // are filled 3 pixels wider on the left, 4 up, 2 right and 1 down.
        if (selected) {
            origin = r.topLeft() + QPoint(6, 5);
            r.setRight(r.right() - 2);
        } else {
            r.adjust(-3, -4, 2, 1);
            origin = tabRect(i).topLeft() + QPoint(2, 1);
        }
        p.fillRect(r, selected ? SelectedFill : NormalFill);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(r.right() - 3, r.top() + 2, r.right() - 3, r.bottom() - 2);
        // Without a provider every tab is drawn as unknown, since TTabState defaults Known to
        // false.
        const TTabState st = FState ? FState(DocIdAt(i)) : TTabState{};
        if (!st.Known) {
            p.setPen(Qt::black);
            p.drawText(origin + QPoint(22, QFontMetrics(font()).ascent()),
                       QStringLiteral("<unknown>"));
            continue;
        }
        TypeIcon(st.FileType).paint(&p, QRect(origin, QSize(16, 16)));
        // The modified marker is a triangle above and left of the icon's corner, with corners at
        // origin offsets (-5,-2), (0,-2) and (-5,3).
        if (st.Modified) {
            const QPoint o = origin;
            QPainterPath tri;
            tri.moveTo(o + QPoint(-5, -2));
            tri.lineTo(o + QPoint(0, -2));
            tri.lineTo(o + QPoint(-5, 3));
            tri.closeSubpath();
            p.fillPath(tri, QColor(255, 0, 0));
        }
        p.setPen(selected ? QColor(Qt::blue) : QColor(Qt::black));
        p.drawText(QRect(origin.x() + 22, origin.y(), r.right() - origin.x() - 22, 16),
                   Qt::AlignLeft | Qt::AlignVCenter, tabText(i));
    }
    // The drop bar of a drag in progress.
    if (FOrgTabIndex >= 0 && FLastTabIndex >= 0 && FLastTabIndex != FOrgTabIndex) {
        // The bar goes at the target's left edge when dragging leftwards and at its right edge
        // otherwise, marking the side the tab lands on.
        const QRect t = tabRect(FLastTabIndex);
        const int x = FLastTabIndex < FOrgTabIndex ? t.left() : t.right() - 2;
        p.fillRect(QRect(x, t.top(), 3, t.height()), Qt::black);
    }
}

void TFileTabs::mousePressEvent(QMouseEvent* e) {
    const int index = tabAt(e->position().toPoint());
    // Ctrl+click selects first only with the left button, then asks for closing. No drag starts,
    // and QTabBar's own press handling is never reached.
    if (e->modifiers() & Qt::ControlModifier) {
        if (index >= 0) {
            if (e->button() == Qt::LeftButton) setCurrentIndex(index);
            emit CloseRequested(index);
        }
        return;
    }
    if (e->button() == Qt::LeftButton && index >= 0) setCurrentIndex(index);
    // A left press starts a drag from the current tab even when it lands outside any tab. The base
    // handler is never called, so QTabBar's own tab moving stays off.
    if (e->button() == Qt::LeftButton) {
        FOrgTabIndex = currentIndex();
        FLastTabIndex = -1;
        setCursor(Qt::DragMoveCursor);
    }
}

void TFileTabs::mouseMoveEvent(QMouseEvent* e) {
    const int index = tabAt(e->position().toPoint());
    UpdateHint(index);
    // The hint follows every move, pressed or not. During a drag only a change of target tab
    // repaints.
    if (FOrgTabIndex >= 0 && (e->buttons() & Qt::LeftButton)) {
        if (index != FLastTabIndex) {
            FLastTabIndex = index;
            update();
        }
    }
}

void TFileTabs::mouseReleaseEvent(QMouseEvent* e) {
    if (FOrgTabIndex < 0) return;
    const int target = tabAt(e->position().toPoint());
    const int from = FOrgTabIndex;
    // The drag is cleared before the move, so slots of TabDropped see no drag in progress.
    // Dropping outside any tab or back on the origin moves nothing.
    CancelDrag();
    if (target >= 0 && target != from) {
        MoveTabTo(from, target);
        emit TabDropped(from, target);
    }
}

void TFileTabs::CancelDrag() {
    FOrgTabIndex = -1;
    FLastTabIndex = -1;
    unsetCursor();
    update();
}

void TFileTabs::MoveTabTo(int from, int to) {
    // Equal or out-of-range indices are ignored, and a move leaves the moved tab current.
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count()) return;
    moveTab(from, to);
    setCurrentIndex(to);
}

void TFileTabs::wheelEvent(QWheelEvent* e) {
    // Scroll the strip; the current document stays.
    const bool back = e->angleDelta().y() > 0;
    // Clicks the first visible, enabled scroll button pointing the wheel's way: scrolling up goes
    // back. If no such button exists nothing scrolls, but the event is still accepted so no parent
    // gets it.
    for (QToolButton* b : findChildren<QToolButton*>()) {
        if (b->arrowType() == (back ? Qt::LeftArrow : Qt::RightArrow) && b->isVisible() &&
            b->isEnabled()) {
            b->click();
            break;
        }
    }
    e->accept();
}

void TFileTabs::UpdateHint(int index) {
    // Emits only on a change, so repeated moves over one tab send one signal.
    if (index == FHintIndex) return;
    FHintIndex = index;
    emit HintChanged(index);
}

void TFileTabs::leaveEvent(QEvent* e) {
    UpdateHint(-1);
    QTabBar::leaveEvent(e);
}

void TFileTabs::contextMenuEvent(QContextMenuEvent* e) {
    // A right click during a drag ends the drag first. The index is -1 when the menu opens off any
    // tab.
    CancelDrag();
    emit ContextMenuAt(tabAt(e->pos()), e->globalPos());
}
