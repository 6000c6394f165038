/*
 * Holds the geometry and editing state of an image-map editor driven by mouse events in image
 * coordinates. HitTest finds the first area under a point and any handle within a few pixels.
 * MousePress acts by tool: it deletes, edits links, starts a shape, or picks an area to move or
 * size. The shape being worked on is a rubber band (FFrame, FCircle or FPoly) chosen by FTool.
 * MouseMove updates it, and MouseRelease or FinishPolygon writes it into the shared area list.
 * FEditMode is edNoth between gestures.
 */
#include "authoring/ImageMapModel.h"

#include "foundation/Gettext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QString PointText(QPoint p) {
    return u'(' + QString::number(p.x()) + u',' + QString::number(p.y()) + u')';
}

// Direction of a handle from the centre: 0 (-,-), 1 (+,-), 2 (+,+), 3 (-,+).
QPoint HandleDirection(int handle) {
    // Handle 3, for example, gives (-1,+1): left of and below the centre.
    return {handle == 1 || handle == 2 ? 1 : -1, handle == 2 || handle == 3 ? 1 : -1};
}

QString Hint(const TAreaData& area) {
    return area.Title + QStringLiteral(": ") + area.Link;
}

// Which side of the line a-b the point p lies on (> 0: left).
qint64 Side(QPoint a, QPoint b, QPoint p) {
    // A cross product: a=(0,0), b=(10,0), p=(0,5) gives 10*5 - 0*0 = 50. 64-bit products keep
    // large coordinates from overflowing.
    return qint64(b.x() - a.x()) * (p.y() - a.y()) - qint64(p.x() - a.x()) * (b.y() - a.y());
}

} // namespace

QPoint CircleHandle(const TCircle& circle, int handle) {
    // The handles lie on the diagonals at 0.7 of the radius, so a radius of 20 puts handle 2 at
    // the centre plus (14,14).
    const int d = static_cast<int>(std::lround(0.7 * circle.Radius));
    const QPoint dir = HandleDirection(handle);
    return circle.Center + QPoint(dir.x() * d, dir.y() * d);
}

bool PolygonContains(const std::vector<QPoint>& polygon, QPoint p) {
    // Fewer than three vertices enclose nothing.
    if (polygon.size() < 3) return false;
    int winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const QPoint a = polygon[i];
        const QPoint b = polygon[(i + 1) % polygon.size()];
        // Nonzero winding rule: an upward edge crossing the point's row with the point on its left
        // adds one, and a downward edge with the point on its right subtracts one. Any nonzero
        // total counts as inside.
        if (a.y() <= p.y()) {
            if (b.y() > p.y() && Side(a, b, p) > 0) ++winding;
        } else if (b.y() <= p.y() && Side(a, b, p) < 0) {
            --winding;
        }
    }
    return winding != 0;
}

TSelectedArea HitTest(const TAreaList& areas, QPoint p) {
    TSelectedArea hit;
    // Areas are tested in list order, and the first that contains the point wins, even where later
    // areas overlap it.
    for (size_t i = 0; i < areas.size(); ++i) {
        const TAreaData& a = areas[i];
        int handle = -1;
        bool inside = false;
        switch (a.Shape) {
        case asCircle: {
            if (a.PtCnt() < 2) break;
            const TCircle c{a.Points[0], a.Points[1].x()};
            const qint64 dx = p.x() - c.Center.x();
            const qint64 dy = p.y() - c.Center.y();
            inside = dx * dx + dy * dy <= qint64(c.Radius) * c.Radius;
            // A handle is taken only when the point lies inside and is closer than 5 pixels on
            // both axes.
            for (int h = 0; inside && h < 4 && handle < 0; ++h) {
                const QPoint q = CircleHandle(c, h);
                if (std::abs(p.x() - q.x()) < 5 && std::abs(p.y() - q.y()) < 5) handle = h;
            }
            break;
        }
        case asPoly:
            inside = PolygonContains(a.Points, p);
            for (int v = 0; inside && v < a.PtCnt() && handle < 0; ++v) {
                const QPoint q = a.Points[static_cast<size_t>(v)];
                if (std::abs(p.x() - q.x()) < 5 && std::abs(p.y() - q.y()) < 5) handle = v;
            }
            break;
        case asRect: {
            if (a.PtCnt() < 2) break;
            const QPoint p1 = a.Points[0];
            const QPoint p2 = a.Points[1];
            // Drawn from right to left the corners come reversed; the area is the same.
            inside = std::min(p1.x(), p2.x()) <= p.x() && p.x() <= std::max(p1.x(), p2.x()) &&
                     std::min(p1.y(), p2.y()) <= p.y() && p.y() <= std::max(p1.y(), p2.y());
            // Corners 0 to 3 match Resize's handles: 0 is P1, 2 is P2, and 1 and 3 mix their
            // coordinates.
            const QPoint corners[4] = {p1, {p2.x(), p1.y()}, p2, {p1.x(), p2.y()}};
            for (int h = 0; inside && h < 4 && handle < 0; ++h)
                if (std::abs(p.x() - corners[h].x()) <= 4 && std::abs(p.y() - corners[h].y()) < 5)
                    handle = h;
            break;
        }
        }
        if (!inside) continue;
        hit.AreaShape = a.Shape;
        hit.AreaNr = static_cast<int>(i);
        // PointNr stays -1 when no handle is near, and MousePress then moves the area instead of
        // sizing it.
        hit.PointNr = handle;
        hit.Hint = Hint(a);
        return hit;
    }
    // Without a hit, AreaNr keeps its default, which callers test for being below 0.
    return hit;
}

TCircle ResizeCircle(const TCircle& circle, int handle, QPoint mouse) {
    const QPoint dir = HandleDirection(handle);
    // The corner of the bounding square opposite the handle stays put. Centre (50,50), radius 20,
    // handle 2: fixed is (30,30); the mouse at (80,70) gives distance 50, side lround(59.0)=59,
    // radius 29 and centre (59,59).
    const QPoint fixed = circle.Center - QPoint(dir.x() * circle.Radius, dir.y() * circle.Radius);
    const int distance = std::max(std::abs(mouse.x() - fixed.x()), std::abs(mouse.y() - fixed.y()));
    const int side = static_cast<int>(std::lround(distance * 1.18));
    const int radius = side / 2;
    return {fixed + QPoint(dir.x() * radius, dir.y() * radius), radius};
}

TCircle NewCircle(QPoint start, QPoint mouse) {
    const int dx = mouse.x() - start.x();
    const int dy = mouse.y() - start.y();
    // The press point stays a corner of the bounding square, and the circle grows toward the
    // mouse. Start (10,10) and mouse (0,30) give dx -10, dy 20, radius 10 and centre (0,20).
    const int radius = std::max(std::abs(dx), std::abs(dy)) / 2;
    return {start + QPoint(dx < 0 ? -radius : radius, dy < 0 ? -radius : radius), radius};
}

// ---------------------------------------------------------------------------
// TImageMapModel

TImageMapModel::TImageMapModel(TAreaList& areas, QSize imageSize, TCallbacks callbacks)
    : FAreas(areas), FImageSize(imageSize), FCallbacks(std::move(callbacks)) {}

TAreaShape TImageMapModel::RubberShape() const {
    switch (FTool) {
    case dmCircle:
        return asCircle;
    case dmPoly:
        return asPoly;
    default:
        return asRect;
    }
}

void TImageMapModel::SetTool(TDrawMode tool) {
    // A polygon in progress is stored first, so switching tools keeps its points.
    FinishPolygon();
    if (FEditMode != edNoth) return; // not in the middle of a drag
    FTool = tool;
    ClearSelection();
}

void TImageMapModel::ClearSelection() {
    FSelected = TSelectedArea{};
}

void TImageMapModel::FinishPolygon() {
    // Only a polygon being drawn is stored; if it has no points, just the mode is reset.
    if (FTool != dmPoly || FEditMode != edNew) return;
    if (!FPoly.empty()) {
        TAreaData area;
        area.Shape = asPoly;
        area.Points = FPoly;
        FAreas.push_back(area);
    }
    FPoly.clear();
    FEditMode = edNoth;
}

void TImageMapModel::LoadRubberBand(const TAreaData& area) {
    // Missing points read as (0,0), so an area without coords still loads.
    auto at = [&area](int i) {
        return i < area.PtCnt() ? area.Points[static_cast<size_t>(i)] : QPoint();
    };
    switch (area.Shape) {
    case asRect:
        FFrame = {at(0), at(1)};
        break;
    case asCircle:
        FCircle = {at(0), at(1).x()};
        break;
    case asPoly:
        FPoly = area.Points;
        break;
    }
}

void TImageMapModel::StoreRubberBand(TAreaData& area) const {
    switch (area.Shape) {
    case asRect:
        area.Points = {FFrame.P1, FFrame.P2};
        break;
    case asCircle:
        area.Points = {FCircle.Center, QPoint(FCircle.Radius, 0)};
        break;
    case asPoly:
        area.Points = FPoly;
        break;
    }
}

void TImageMapModel::ShowGeometry() {
    switch (RubberShape()) {
    case asRect:
        // The corners are shown as stored, P1 first, whatever direction the rectangle was drawn
        // in.
        FCoordText = QStringLiteral("LO=") + PointText(FFrame.P1) + QStringLiteral(" RU=") +
                     PointText(FFrame.P2);
        break;
    case asCircle:
        FCoordText = QStringLiteral("M=") + PointText(FCircle.Center) + QStringLiteral(" R=") +
                     QString::number(FCircle.Radius);
        break;
    case asPoly: {
        QStringList points;
        for (QPoint p : FPoly)
            points << PointText(p);
        FCoordText = points.join(u',');
        break;
    }
    }
}

void TImageMapModel::MousePress(QPoint p) {
    FMouse = p;
    switch (FTool) {
    case dmDelete: {
        const TSelectedArea hit = HitTest(FAreas, p);
        // A press outside every area does nothing.
        if (hit.AreaNr < 0) break;
        auto& area = FAreas[static_cast<size_t>(hit.AreaNr)];
        // Grabbing a polygon near a vertex removes only that vertex; any other hit removes the
        // whole area. Both need the Confirm callback to agree, so without it nothing is deleted.
        if (hit.AreaShape == asPoly && hit.PointNr >= 0) {
            if (FCallbacks.Confirm && FCallbacks.Confirm(Tr("Delete point?")))
                area.Points.erase(area.Points.begin() + hit.PointNr);
        } else if (FCallbacks.Confirm && FCallbacks.Confirm(Tr("Delete region?"))) {
            FAreas.erase(FAreas.begin() + hit.AreaNr);
        }
        break;
    }
    case dmLink: {
        const TSelectedArea hit = HitTest(FAreas, p);
        if (hit.AreaNr < 0 || !FCallbacks.EditLink) break;
        // The callback edits a copy, so a refusal leaves the area as it was; only the three texts
        // are taken back.
        TAreaData edited = FAreas[static_cast<size_t>(hit.AreaNr)];
        if (FCallbacks.EditLink(edited)) {
            auto& area = FAreas[static_cast<size_t>(hit.AreaNr)];
            area.Link = edited.Link;
            area.Alt = edited.Alt;
            area.Title = edited.Title;
        }
        break;
    }
    case dmRect:
        FEditMode = edNew;
        FStart = p;
        FFrame = {p, p};
        ShowGeometry();
        break;
    case dmCircle:
        FEditMode = edNew;
        FStart = p;
        FCircle = {p, 0};
        ShowGeometry();
        break;
    case dmPoly:
        // The first press of a polygon starts a new vertex list, and later presses in edNew add to
        // it.
        if (FEditMode != edNew) FPoly.clear();
        FEditMode = edNew;
        FPoly.push_back(p);
        ShowGeometry();
        break;
    case dmCursor: {
        const TSelectedArea hit = HitTest(FAreas, p);
        if (hit.AreaNr < 0) break;
        FSelected = hit;
        LoadRubberBand(FAreas[static_cast<size_t>(hit.AreaNr)]);
        // The tool takes the area's shape so that RubberShape, Move and Resize work on the loaded
        // band; MouseRelease switches back to dmCursor.
        FTool = hit.AreaShape == asCircle ? dmCircle : hit.AreaShape == asPoly ? dmPoly : dmRect;
        // A hit on a handle sizes the area; a hit elsewhere inside moves it.
        FEditMode = hit.PointNr < 0 ? edMove : edSize;
        ShowGeometry();
        break;
    }
    }
    // FPrevMouse anchors the first delta for edMove.
    FPrevMouse = p;
}

void TImageMapModel::Move(QPoint delta) {
    int dx = delta.x();
    int dy = delta.y();
    const int w = FImageSize.width();
    const int h = FImageSize.height();
    // Rectangles and circles stay on the image; polygons are not held.
    auto limit = [&](int left, int top, int right, int bottom) {
        // A step that would push the shape past an edge drops that axis for the step. For width
        // 100, a rectangle whose right side is 95 and a dx of 6 gives 101 >= 100, so dx becomes 0.
        if (left + dx < 0 || right + dx >= w) dx = 0;
        if (top + dy < 0 || bottom + dy >= h) dy = 0;
    };
    switch (RubberShape()) {
    case asRect:
        limit(std::min(FFrame.P1.x(), FFrame.P2.x()), std::min(FFrame.P1.y(), FFrame.P2.y()),
              std::max(FFrame.P1.x(), FFrame.P2.x()), std::max(FFrame.P1.y(), FFrame.P2.y()));
        FFrame.P1 += QPoint(dx, dy);
        FFrame.P2 += QPoint(dx, dy);
        break;
    case asCircle: {
        const QPoint c = FCircle.Center;
        const int r = FCircle.Radius;
        limit(c.x() - r, c.y() - r, c.x() + r, c.y() + r);
        FCircle.Center += QPoint(dx, dy);
        break;
    }
    case asPoly:
        for (QPoint& v : FPoly)
            v += delta;
        break;
    }
}

void TImageMapModel::Resize(QPoint p) {
    const int k = FSelected.PointNr;
    switch (RubberShape()) {
    case asPoly:
        // A vertex index outside the polygon leaves it unchanged.
        if (k >= 0 && k < static_cast<int>(FPoly.size())) FPoly[static_cast<size_t>(k)] = p;
        break;
    case asRect:
        // Handles 0 and 2 move P1 or P2 whole; 1 and 3 change one coordinate of each, following
        // HitTest's corner order.
        if (k == 0) FFrame.P1 = p;
        if (k == 2) FFrame.P2 = p;
        if (k == 1) {
            FFrame.P2.setX(p.x());
            FFrame.P1.setY(p.y());
        }
        if (k == 3) {
            FFrame.P1.setX(p.x());
            FFrame.P2.setY(p.y());
        }
        break;
    case asCircle:
        FCircle = ResizeCircle(FCircle, k, p);
        break;
    }
}

void TImageMapModel::MouseMove(QPoint p) {
    FMouse = p;
    switch (FEditMode) {
    case edNoth:
        // While hovering, this shows the coordinates, and over an area it also shows its hint and
        // a cursor that fits the tool.
        FCoordText = QStringLiteral("x=") + QString::number(p.x()) + QStringLiteral(" y=") +
                     QString::number(p.y());
        FHintText.clear();
        FCursor = mcDefault;
        if (FTool == dmCursor || FTool == dmLink || FTool == dmDelete) {
            const TSelectedArea hit = HitTest(FAreas, p);
            if (hit.AreaNr >= 0) {
                FHintText = hit.Hint;
                if (FTool == dmLink)
                    FCursor = mcLink;
                else if (FTool == dmDelete)
                    FCursor = mcDelete;
                else if (hit.PointNr < 0)
                    FCursor = mcMove;
                else if (hit.AreaShape == asPoly)
                    FCursor = mcSizeDiagonal;
                else
                    FCursor =
                        hit.PointNr == 0 || hit.PointNr == 2 ? mcSizeDiagonal : mcSizeAntiDiagonal;
            }
        }
        break;
    case edNew:
        // A polygon being drawn does not follow the mouse; only the coordinate text is refreshed.
        if (FTool == dmRect)
            FFrame = {FStart, p};
        else if (FTool == dmCircle)
            FCircle = NewCircle(FStart, p);
        ShowGeometry();
        break;
    case edMove:
        // The band moves by the step since the last event.
        Move(p - FPrevMouse);
        ShowGeometry();
        break;
    case edSize:
        Resize(p);
        ShowGeometry();
        break;
    }
    FPrevMouse = p;
}

void TImageMapModel::MouseRelease(QPoint p) {
    if (FEditMode == edNoth) return;
    // The final point is applied unless it equals the press point; a polygon being drawn is left
    // alone, since only presses add vertices.
    if (p != FMouse && !(FTool == dmPoly && FEditMode == edNew)) MouseMove(p);
    if (FEditMode == edNew) {
        // A click that drew nothing leaves no area behind.
        if (FTool == dmRect && FFrame.P1.x() != FFrame.P2.x() && FFrame.P1.y() != FFrame.P2.y()) {
            TAreaData area;
            area.Shape = asRect;
            area.Points = {FFrame.P1, FFrame.P2};
            FAreas.push_back(area);
        } else if (FTool == dmCircle && FCircle.Radius > 0) {
            TAreaData area;
            area.Shape = asCircle;
            area.Points = {FCircle.Center, QPoint(FCircle.Radius, 0)};
            FAreas.push_back(area);
        }
        // A polygon goes on with the next press.
        if (FTool != dmPoly) FEditMode = edNoth;
        return;
    }
    // The edited band is written back only if the selected index is still in the list.
    if (FSelected.AreaNr >= 0 && FSelected.AreaNr < static_cast<int>(FAreas.size()))
        StoreRubberBand(FAreas[static_cast<size_t>(FSelected.AreaNr)]);
    FEditMode = edNoth;
    // After a move or resize the cursor tool returns and the selection is cleared.
    FTool = dmCursor;
    ClearSelection();
}
