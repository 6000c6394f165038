#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

// Client-side image maps: the areas of a <map> block, the block written
// anew, and where a document's map and image tag are.

enum TAreaShape { asRect, asCircle, asPoly };

// One area. Rectangle: points 0 and 1 are two corners (in the order they
// were drawn). Circle: point 0 is the centre, point 1's x the radius.
// Polygon: the vertices in order.
struct TAreaData {
    TAreaShape Shape = asRect;
    std::vector<QPoint> Points;
    QString Link;
    QString Alt;
    QString Title;
    int PtCnt() const { return static_cast<int>(Points.size()); }
    bool operator==(const TAreaData&) const = default;
};

using TAreaList = std::vector<TAreaData>;

// The areas of a map block, in order: every "<area " up to the next ">".
// A shape other than "circle" or "poly" (or none) is a rectangle; numbers
// that cannot be read count 0, and a polygon with an odd count gets 0 as
// its last y.
TAreaList ParseAreas(const QString& block);

// The map as HTML, one area a line indented by `indent` blanks, lines joined
// by '\n', ending with "</map>" (no line break after it).
QString BuildMapHtml(const QString& mapName, const TAreaList& areas, int indent);

// Every area without an alt text gets "Bereich " + its position from 1.
void SetDefaultAltTexts(TAreaList& areas);

// The image tag of a map: its file, the attributes after the file, and the
// map it names.
struct TImageTag {
    QString File;       // the value of src
    QString Attributes; // the text after src's closing quote up to ">"
    QString MapName;    // the name after usemap="#
};
TImageTag ParseImageTag(const QString& tag);
// The image tag written with a usemap attribute for `mapName`; a usemap the
// attributes held already is replaced, not repeated.
QString BuildImageTagWithMap(const TImageTag& tag, const QString& mapName);

// A map block found in a document's text: from its "<map " to the end of
// its "</map>" (offsets into the text, end exclusive).
struct TMapBlock {
    bool Found = false;
    qsizetype Begin = 0;
    qsizetype End = 0;
    TAreaList Areas;
};
// The first map whose name equals `mapName` without regard to case.
TMapBlock FindMapBlock(const QString& text, const QString& mapName);
