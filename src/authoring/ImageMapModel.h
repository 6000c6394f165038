#pragma once

#include "authoring/ImageMap.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

// What the image map editor does with the mouse, apart from its window: the
// tools, the hit test, drawing new areas, moving and resizing, deleting.
// Positions are image pixels.

enum TDrawMode { dmCursor, dmLink, dmDelete, dmRect, dmCircle, dmPoly };
enum TEditMode { edNoth, edNew, edSize, edMove };

struct TSelectedArea {
    TAreaShape AreaShape = asRect;
    int AreaNr = -1;  // -1: none
    int PointNr = -1; // a handle or vertex; -1: the body
    QString Hint;     // title + ": " + link
};

// Two corners of a rectangle, as drawn.
struct TFrame {
    QPoint P1;
    QPoint P2;
};

struct TCircle {
    QPoint Center;
    int Radius = 0;
};

// What the pointer over an area shows.
enum TMapCursor { mcDefault, mcMove, mcSizeDiagonal, mcSizeAntiDiagonal, mcLink, mcDelete };

// Hit tests (areas in list order, the first hit wins).
TSelectedArea HitTest(const TAreaList& areas, QPoint p);
// The handle points of a circle: (cx ± 0.7 r, cy ± 0.7 r), in the order
// (-,-), (+,-), (+,+), (-,+).
QPoint CircleHandle(const TCircle& circle, int handle);
// True when `p` lies inside the polygon (non-zero winding rule).
bool PolygonContains(const std::vector<QPoint>& polygon, QPoint p);

class TImageMapModel {
public:
    struct TCallbacks {
        // A yes/no question (deleting); true for yes.
        std::function<bool(const QString& question)> Confirm;
        // The link, alt text and title of an area; false when cancelled.
        std::function<bool(TAreaData& area)> EditLink;
    };

    TImageMapModel(TAreaList& areas, QSize imageSize, TCallbacks callbacks);

    TDrawMode Tool() const { return FTool; }
    // Choosing a tool ends a polygon being drawn: its vertices become an area.
    void SetTool(TDrawMode tool);
    TEditMode EditMode() const { return FEditMode; }
    const TSelectedArea& Selected() const { return FSelected; }
    const TAreaList& Areas() const { return FAreas; }

    void MousePress(QPoint p);
    void MouseMove(QPoint p);
    void MouseRelease(QPoint p);
    // Ends a polygon being drawn (the editor's OK does too).
    void FinishPolygon();

    // The rubber band: the shape being drawn, moved or resized.
    bool RubberBandShown() const { return FEditMode != edNoth; }
    TAreaShape RubberShape() const;
    TFrame Frame() const { return FFrame; }
    TCircle Circle() const { return FCircle; }
    const std::vector<QPoint>& PolyPoints() const { return FPoly; }
    QPoint MousePos() const { return FMouse; }

    // The texts of the coordinate and hint fields, and the pointer's look.
    const QString& CoordinateText() const { return FCoordText; }
    const QString& HintText() const { return FHintText; }
    TMapCursor Cursor() const { return FCursor; }

private:
    void LoadRubberBand(const TAreaData& area);
    void StoreRubberBand(TAreaData& area) const;
    void ShowGeometry();
    void Move(QPoint delta);
    void Resize(QPoint p);
    void ClearSelection();

    TAreaList& FAreas;
    QSize FImageSize;
    TCallbacks FCallbacks;
    TDrawMode FTool = dmCursor;
    TEditMode FEditMode = edNoth;
    TSelectedArea FSelected;
    TFrame FFrame;
    TCircle FCircle;
    std::vector<QPoint> FPoly;
    QPoint FStart; // where the new shape began
    QPoint FMouse;
    QPoint FPrevMouse;
    QString FCoordText;
    QString FHintText;
    TMapCursor FCursor = mcDefault;
};

// The resize rule of a circle's handle: the corner of the bounding square
// opposite the handle stays; the new side is the larger mouse distance from
// it times 1.18, rounded.
TCircle ResizeCircle(const TCircle& circle, int handle, QPoint mouse);
// A new circle dragged from `start` to `mouse`: `start` is a corner of its
// bounding square, the radius half the larger distance.
TCircle NewCircle(QPoint start, QPoint mouse);
