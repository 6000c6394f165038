// Image maps: reading and writing the areas of a map, the "&Image map"
// command on a document, the editor's mouse rules, and the editor window
// driven with mouse events over a real picture.
#include "authoring/HtStrings.h"
#include "authoring/ImageMap.h"
#include "authoring/ImageMapModel.h"
#include "authoring/ImgMapEdit.h"
#include "document/TagMark.h"
#include "foundation/IniFileUtils.h"

#include "ScriptedAuthoringPrompts.h"
#include "TestBuffers.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

// Lets gtest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Builds an area in one expression; the text fields default to empty.
TAreaData Area(TAreaShape shape, std::vector<QPoint> points, const char* link = "",
               const char* alt = "", const char* title = "") {
    TAreaData a;
    a.Shape = shape;
    a.Points = std::move(points);
    a.Link = QString::fromUtf8(link);
    a.Alt = QString::fromUtf8(alt);
    a.Title = QString::fromUtf8(title);
    return a;
}

// Flattens areas into one line each: the shape's enum number, the points, then link|alt|title.
// Comparing these strings gives readable diffs and needs no operator== on TAreaData.
std::string Describe(const TAreaList& areas) {
    std::string s;
    for (const TAreaData& a : areas) {
        s += std::to_string(a.Shape) + ":";
        for (QPoint p : a.Points)
            s += "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
        s += " " + a.Link.toStdString() + "|" + a.Alt.toStdString() + "|" + a.Title.toStdString() +
             "\n";
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Reading and writing a map

TEST(ImageMapHtml, AreasAreReadWhateverIsMissing) {
    // The cases fix the parser's fallbacks. A circle keeps its radius as a second point (r,0), and
    // a fifth poly number becomes (5,0). A non-numeric coordinate reads as 0. An unknown or empty
    // shape reads as rect. A rect with two numbers gets (0,0) as its second corner. Empty coords
    // give no points.
    struct TCase {
        const char* Area;
        TAreaData Expected;
    } cases[] = {
        {R"(<area coords="1,2,30,40" href="a.htm">)", Area(asRect, {{1, 2}, {30, 40}}, "a.htm")},
        {R"(<AREA SHAPE="CIRCLE" COORDS="10, 20, 5" ALT="c">)",
         Area(asCircle, {{10, 20}, {5, 0}}, "", "c")},
        {R"(<area shape="Poly" coords="1,2,3,4,5" title="odd">)",
         Area(asPoly, {{1, 2}, {3, 4}, {5, 0}}, "", "", "odd")},
        {R"(<area shape="oval" coords="1,x,3,4">)", Area(asRect, {{1, 0}, {3, 4}})},
        {R"(<area shape="" href="b.htm">)", Area(asRect, {}, "b.htm")},
        {R"(<area shape="rect" coords="5,6">)", Area(asRect, {{5, 6}, {0, 0}})},
        {R"(<area shape="poly" coords="">)", Area(asPoly, {})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Area);
        const TAreaList areas = ParseAreas(QString::fromUtf8(c.Area));
        EXPECT_EQ(Describe(areas), Describe({c.Expected}));
    }
}

TEST(ImageMapHtml, MapWrittenLineByLine) {
    const TAreaList areas = {
        Area(asRect, {{1, 2}, {30, 40}}, "a.htm", "A", "First"),
        Area(asCircle, {{50, 60}, {7, 0}}, "", "B"),
        Area(asPoly, {{1, 1}, {9, 1}, {5, 8}}, "#top"),
        Area(asPoly, {}, "x.htm"),
    };
    // Only non-empty attributes are written. An area with no points gets neither shape nor coords,
    // which leaves the doubled space in "<area  href".
    EXPECT_EQ(BuildMapHtml(QStringLiteral("nav"), areas, 2),
              QStringLiteral("<map name=\"nav\">\n"
                             "  <area shape=\"rect\" coords=\"1,2,30,40\" href=\"a.htm\" "
                             "alt=\"A\" title=\"First\">\n"
                             "  <area shape=\"circle\" coords=\"50,60,7\" alt=\"B\">\n"
                             "  <area shape=\"poly\" coords=\"1,1,9,1,5,8\" href=\"#top\">\n"
                             "  <area  href=\"x.htm\">\n"
                             "</map>"));
    // An empty list still writes the opening and closing tags, with nothing between them.
    EXPECT_EQ(BuildMapHtml(QStringLiteral("e"), {}, 4), QStringLiteral("<map name=\"e\">\n</map>"));
}

TEST(ImageMapHtml, ParseBuildParseKeepsTheAreas) {
    // The rect's corners in reverse order, a negative coordinate and a space in the link must all
    // survive a round trip unchanged.
    const TAreaList areas = {
        Area(asRect, {{30, 40}, {1, 2}}, "a b.htm", "Alt text", "T"),
        Area(asCircle, {{50, 60}, {7, 0}}, "mailto:x@example.org"),
        Area(asPoly, {{-3, 1}, {9, 1}, {5, 8}, {0, 0}}, "", "", "P"),
    };
    const QString html = BuildMapHtml(QStringLiteral("m"), areas, 2);
    const TAreaList read = ParseAreas(html);
    EXPECT_EQ(Describe(read), Describe(areas));
    EXPECT_EQ(BuildMapHtml(QStringLiteral("m"), read, 2), html);
}

TEST(ImageMapHtml, DefaultAltTextsCountFromOne) {
    // The number is the area's position counted from 1, not a count of the areas that lacked text:
    // the third area gets 3 although the second kept its own alt.
    TAreaList areas = {Area(asRect, {}), Area(asRect, {}, "", "mine"), Area(asCircle, {})};
    SetDefaultAltTexts(areas);
    EXPECT_EQ(areas[0].Alt, QStringLiteral("Bereich 1"));
    EXPECT_EQ(areas[1].Alt, QStringLiteral("mine"));
    EXPECT_EQ(areas[2].Alt, QStringLiteral("Bereich 3"));
}

TEST(ImageMapHtml, ImageTagAndMapBlock) {
    // The other attributes are kept verbatim with their leading space, while the tag and src are
    // written in lower case. The map name drops its "#".
    const TImageTag tag =
        ParseImageTag(QStringLiteral(R"(<IMG SRC="pic.png" alt="x" usemap="#Nav">)"));
    EXPECT_EQ(tag.File, QStringLiteral("pic.png"));
    EXPECT_EQ(tag.Attributes, QStringLiteral(R"( alt="x" usemap="#Nav")"));
    EXPECT_EQ(tag.MapName, QStringLiteral("Nav"));
    // A usemap naming a map that is not there is replaced, not repeated.
    EXPECT_EQ(BuildImageTagWithMap(tag, QStringLiteral("other")),
              QStringLiteral(R"(<img src="pic.png" alt="x" usemap="#other">)"));

    // The first map, named "a", must be skipped. "NAV" and "</Map>" check that names and tags
    // match regardless of case. The block runs from "<MAP" to the end of "</Map>", which is
    // exactly the text between the first newline and " after".
    const QString text = QStringLiteral("<map name=\"a\"><area coords=\"1,1,2,2\"></map>\n"
                                        "<MAP name=\"NAV\">\n<area\nshape=\"circle\" "
                                        "coords=\"5,5,3\"></Map> after");
    const TMapBlock block = FindMapBlock(text, QStringLiteral("nav"));
    ASSERT_TRUE(block.Found);
    EXPECT_EQ(text.mid(block.Begin, block.End - block.Begin),
              text.mid(text.indexOf(u'\n') + 1,
                       text.indexOf(QStringLiteral(" after")) - text.indexOf(u'\n') - 1));
    EXPECT_EQ(Describe(block.Areas), Describe({Area(asCircle, {{5, 5}, {3, 0}})}))
        << "line breaks inside the block separate the words";
    EXPECT_FALSE(FindMapBlock(text, QStringLiteral("none")).Found);
}

// ---------------------------------------------------------------------------
// The command

namespace {

class ImageMapCommand : public TQuillTest {
protected:
    // `marked`: the document with "|" where the mouse was pressed.
    void Load(const char* marked) {
        QString text = QString::fromUtf8(marked);
        const qsizetype at = text.indexOf(u'|');
        text.remove(at, 1);
        FBuffer->LoadText(text);
        const QString before = text.left(at);
        const TBufferCoord pos{static_cast<int>(at - before.lastIndexOf(u'\n')),
                               static_cast<int>(before.count(u'\n')) + 1};
        FBuffer->SetCaretXY(pos);
        FContext.SetTagMark(FindTagAt(*FBuffer, pos));
        FContext.SetTextPath(QuillTest::Home() + u'/');
    }
    bool Run() {
        // Looks the command up by name and fails the test if it is not registered.
        const TAuthoringCommand* c = FindAuthoringCommand("ActionImageMap");
        EXPECT_NE(c, nullptr);
        return c && ExecuteAuthoringCommand(*c, FContext);
    }
    // The editor answers OK with `areas` after checking what it was given.
    void ExpectEditor(const char* mapName, TAreaList given, TAreaList areas) {
        // Queues the scripted answer to the next image-map prompt. The check runs only when the
        // command opens the editor.
        FPrompts.Expect(TPromptCall::pkImageMap, [=](TPromptCall& c) {
            EXPECT_EQ(c.ImageMap.MapName, QString::fromUtf8(mapName));
            EXPECT_EQ(c.ImageMap.ImageFile, QStringLiteral("pic.png"));
            EXPECT_EQ(Describe(c.ImageMap.Areas), Describe(given));
            c.ImageMap.Areas = areas;
            return true;
        });
    }

    // The context takes the buffer, prompts and colours by reference, so it must be declared after
    // them: members are built in declaration order.
    TScriptedAuthoringPrompts FPrompts;
    TCustomColors FColors{};
    TTestBuffer FBuffer{TBufferKind::Editor, QString()};
    TPlainAuthoringContext FContext{*FBuffer, FPrompts, FColors};
};

} // namespace

// Without a usemap, the map name is asked for first and the editor starts with no areas. The map
// block goes before the image's line, the image gains usemap="#nav" and the area without alt text
// gets "Bereich 1".
TEST_F(ImageMapCommand, WithoutUsemapTheMapGoesAboveTheImageLine) {
    Load("<p>\n  <im|g src=\"pic.png\" alt=\"x\">\n</p>\n");
    FPrompts.ExpectText(QStringLiteral("nav"));
    ExpectEditor("nav", {}, {Area(asRect, {{1, 2}, {3, 4}}, "a.htm")});
    ASSERT_TRUE(Run());
    EXPECT_EQ(FBuffer->Text(), QStringLiteral("<p>\n\n<map name=\"nav\">\n"
                                              "  <area shape=\"rect\" coords=\"1,2,3,4\" "
                                              "href=\"a.htm\" alt=\"Bereich 1\">\n"
                                              "</map>\n"
                                              "  <img src=\"pic.png\" alt=\"x\" usemap=\"#nav\">\n"
                                              "</p>\n"));
    // The tag mark is cleared after the edit.
    EXPECT_EQ(FContext.TagMark().TagType, ttNone);
    FBuffer->Undo();
    EXPECT_EQ(FBuffer->Text(), QStringLiteral("<p>\n  <img src=\"pic.png\" alt=\"x\">\n</p>\n"))
        << "one undo step";
}

// "#Nav" finds the block named "NAV" regardless of case, so no name is asked for. The editor gets
// the name as written in the usemap. The whole block is rewritten under that name, and the new
// polygon gets "Bereich 2" from its position. The other map stays untouched.
TEST_F(ImageMapCommand, AMapNamedInAnotherCaseIsReplacedInPlace) {
    Load("<map name=\"other\"><area coords=\"9,9,9,9\"></map>\n"
         "<MAP name=\"NAV\">\n  <area shape=\"circle\" coords=\"5,5,3\" alt=\"c\">\n</MAP>\n"
         "<p><img src=\"pic.png\" usemap=\"#Nav\"|></p>\n");
    ExpectEditor("Nav", {Area(asCircle, {{5, 5}, {3, 0}}, "", "c")},
                 {Area(asCircle, {{6, 6}, {4, 0}}, "", "c"), Area(asPoly, {{1, 1}, {2, 2}})});
    ASSERT_TRUE(Run());
    EXPECT_EQ(FBuffer->Text(),
              QStringLiteral("<map name=\"other\"><area coords=\"9,9,9,9\"></map>\n"
                             "<map name=\"Nav\">\n"
                             "  <area shape=\"circle\" coords=\"6,6,4\" alt=\"c\">\n"
                             "  <area shape=\"poly\" coords=\"1,1,2,2\" alt=\"Bereich 2\">\n"
                             "</map>\n"
                             "<p><img src=\"pic.png\" usemap=\"#Nav\"></p>\n"));
}

// Cancelling either the name prompt or the editor makes Run return false and leaves text and caret
// as they were. A caret on a link tag fails without asking anything.
TEST_F(ImageMapCommand, CancelOrNoImageChangesNothing) {
    const char* doc = "<p><img src=\"pic.png\"|></p>\n";
    Load(doc);
    FPrompts.ExpectCancel(TPromptCall::pkText); // the map name
    EXPECT_FALSE(Run());
    Load(doc);
    FPrompts.ExpectText(QStringLiteral("m"));
    FPrompts.ExpectCancel(TPromptCall::pkImageMap);
    EXPECT_FALSE(Run());
    EXPECT_EQ(FBuffer->Text(), QStringLiteral("<p><img src=\"pic.png\"></p>\n"));
    EXPECT_EQ(FBuffer->CaretXY(), (TBufferCoord{22, 1})) << "the caret back where it was";
    Load("<p><a href=\"x\"|>link</a></p>\n");
    EXPECT_FALSE(Run()) << "not on an image";
}

// ---------------------------------------------------------------------------
// The editor's mouse rules

TEST(ImageMapModel, HitTestFindsBodiesAndHandles) {
    // A rect's handles are its corners, numbered from the top-left clockwise. (48,37) and (14,40)
    // still hit corners 2 and 3, but (15,40) hits only the body. The circle's handles 0 and 2 sit
    // on its rim along the diagonal: 100 ± 20/√2 gives about (86,86) and (114,114). (119,119) lies
    // outside the circle. The hint reads "title: link".
    const TAreaList areas = {
        Area(asRect, {{10, 10}, {50, 40}}, "r.htm", "", "Rect"),
        Area(asCircle, {{100, 100}, {20, 0}}),
        Area(asPoly, {{200, 10}, {260, 10}, {230, 60}}),
    };
    struct TCase {
        QPoint P;
        int Area, Point;
    } cases[] = {
        {{30, 25}, 0, -1}, {{10, 10}, 0, 0},    {{50, 10}, 0, 1},     {{48, 37}, 0, 2},
        {{14, 40}, 0, 3},  {{15, 40}, 0, -1},   {{51, 25}, -1, -1},   {{100, 100}, 1, -1},
        {{86, 86}, 1, 0},  {{114, 114}, 1, 2},  {{119, 119}, -1, -1}, {{230, 30}, 2, -1},
        {{230, 57}, 2, 2}, {{205, 40}, -1, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.P.x() << "," << c.P.y());
        const TSelectedArea hit = HitTest(areas, c.P);
        EXPECT_EQ(hit.AreaNr, c.Area);
        EXPECT_EQ(hit.PointNr, c.Point);
    }
    EXPECT_EQ(HitTest(areas, {30, 25}).Hint, QStringLiteral("Rect: r.htm"));
}

TEST(ImageMapModel, DrawMoveAndResize) {
    // The model edits this list in place; an empty third argument gives it no callbacks.
    TAreaList areas;
    TImageMapModel model(areas, QSize(200, 100), {});
    model.SetTool(dmRect);
    model.MousePress({50, 40});
    model.MouseMove({20, 10});
    EXPECT_EQ(model.CoordinateText(), QStringLiteral("LO=(50,40) RU=(20,10)"));
    model.MouseRelease({20, 10});
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(Describe(areas), Describe({Area(asRect, {{50, 40}, {20, 10}})}))
        << "the corners in the order of the drag";

    // Moving stops at the edges: a step past the left edge is refused.
    model.SetTool(dmCursor);
    model.MousePress({30, 30});
    EXPECT_EQ(model.EditMode(), edMove);
    // The first move shifts the rect by (-19,+5): (50,40) becomes (31,45) and (20,10) becomes
    // (1,15). The next step would put x at -1, so the rect stays there.
    model.MouseMove({11, 35});
    model.MouseMove({9, 35});
    model.MouseRelease({9, 35});
    EXPECT_EQ(Describe(areas), Describe({Area(asRect, {{31, 45}, {1, 15}})}));
    EXPECT_EQ(model.Tool(), dmCursor);

    // A circle from its corner; its handle makes it larger by 1.18.
    model.SetTool(dmCircle);
    // A 40-pixel drag from (100,20) gives a 40-wide square, so the centre is (120,40) and the
    // radius is 20.
    model.MousePress({100, 20});
    model.MouseRelease({140, 60});
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(Describe({areas[1]}), Describe({Area(asCircle, {{120, 40}, {20, 0}})}));
    const TCircle grown = ResizeCircle({{120, 40}, 20}, 2, {150, 70});
    // The corner (100, 20) stays; the side is 50 × 1.18 = 59.
    EXPECT_EQ(grown.Radius, 29);
    EXPECT_EQ(grown.Center, QPoint(129, 49));

    // A polygon vertex follows the mouse.
    areas.push_back(Area(asPoly, {{10, 60}, {60, 60}, {35, 95}}));
    model.SetTool(dmCursor);
    // (36,93) lies close to vertex 2 at (35,95), so the press grabs that vertex instead of moving
    // the whole polygon.
    model.MousePress({36, 93});
    EXPECT_EQ(model.EditMode(), edSize);
    model.MouseRelease({40, 99});
    EXPECT_EQ(areas[2].Points[2], QPoint(40, 99));
}

TEST(ImageMapModel, PolygonEndsWithAnotherToolAndDeletionsAsk) {
    TAreaList areas;
    QStringList asked;
    bool answer = false;
    TImageMapModel::TCallbacks callbacks;
    // Records each question and returns the current `answer`, which the test flips to true partway
    // through.
    callbacks.Confirm = [&](const QString& q) {
        asked << q;
        return answer;
    };
    TImageMapModel model(areas, QSize(100, 100), callbacks);
    // Each click adds a vertex. The polygon enters `areas` only when another tool is chosen.
    model.SetTool(dmPoly);
    for (QPoint p : {QPoint(10, 10), QPoint(80, 10), QPoint(40, 70)}) {
        model.MousePress(p);
        model.MouseRelease(p);
    }
    EXPECT_EQ(model.CoordinateText(), QStringLiteral("(10,10),(80,10),(40,70)"));
    EXPECT_TRUE(areas.empty()) << "still being drawn";
    model.SetTool(dmDelete);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].PtCnt(), 3);

    // With "no" as the answer, nothing is deleted. A press on a vertex asks about the point and a
    // press inside asks about the whole region.
    model.MousePress({12, 11}); // a vertex
    model.MousePress({40, 30}); // the body
    EXPECT_EQ(asked, (QStringList{"Delete point?", "Delete region?"}));
    EXPECT_EQ(areas[0].PtCnt(), 3) << "answered no";
    answer = true;
    model.MousePress({12, 11});
    EXPECT_EQ(areas[0].PtCnt(), 2);
    areas[0].Points.push_back({10, 70});
    // After vertex (10,10) was removed and (10,70) added, the triangle is (80,10),(40,70),(10,70).
    // At y=60 its edges lie at x≈21.7 and x≈46.7, so (40,60) is inside.
    model.MousePress({40, 60});
    EXPECT_TRUE(areas.empty());
}

// ---------------------------------------------------------------------------
// The editor window

namespace {

void Mouse(QWidget* w, QEvent::Type type, QPoint p) {
    // A press reports the left button as both the changed and the held button. A release reports
    // it as changed with nothing held. A move reports no buttons at all. The event is delivered at
    // once with sendEvent.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                     : type == QEvent::MouseMove        ? Qt::MouseButtons()
                                                                        : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The move through the midpoint, for example (120,60) for (20,30) to (220,90), gives the tool an
// intermediate position before the end point.
void Drag(QWidget* w, QPoint from, QPoint to) {
    Mouse(w, QEvent::MouseButtonPress, from);
    Mouse(w, QEvent::MouseMove, (from + to) / 2);
    Mouse(w, QEvent::MouseMove, to);
    Mouse(w, QEvent::MouseButtonRelease, to);
}

QString DocsFolder() {
    // The docs folder beside the test sources, which holds main-window.png.
    return QStringLiteral(QUILL_TEST_SOURCE_DIR "/../docs");
}

} // namespace

// The expected coordinates show that canvas points map one to one onto image pixels at this window
// size.
TEST(ImageMapEditor, DrawsThreeAreasWithTheMouse) {
    TImageMapEditor editor;
    TImageMapRequest request;
    request.Folder = DocsFolder();
    request.ImageFile = QStringLiteral("main-window.png");
    request.MapName = QStringLiteral("window");
    ASSERT_TRUE(editor.Open(request, {}));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Image-Map-Editor - Map: window"));
    EXPECT_TRUE(editor.Tool(dmCursor)->isChecked());
    editor.resize(900, 640);
    editor.show();
    QWidget* canvas = editor.Canvas();

    editor.Tool(dmRect)->trigger();
    Drag(canvas, {20, 30}, {220, 90});
    editor.Tool(dmCircle)->trigger();
    Drag(canvas, {300, 200}, {380, 260});
    // An 80×60 drag from (300,200) gives radius 40, half the larger side, and a centre 40 from the
    // start corner: (340,240).
    EXPECT_EQ(editor.CoordinateField()->text(), QStringLiteral("M=(340,240) R=40"));
    editor.Tool(dmPoly)->trigger();
    for (QPoint p : {QPoint(450, 100), QPoint(600, 120), QPoint(520, 260)}) {
        Mouse(canvas, QEvent::MouseButtonPress, p);
        Mouse(canvas, QEvent::MouseButtonRelease, p);
    }
    Mouse(canvas, QEvent::MouseMove, {500, 200});
    // Rendered while the last polygon is still being drawn. Accept then completes it, as the three
    // areas below show.
    const QImage picture = editor.Canvas()->Render();
    editor.Accept();

    TAreaList areas = editor.Areas();
    SetDefaultAltTexts(areas);
    EXPECT_EQ(BuildMapHtml(QStringLiteral("window"), areas, 2),
              QStringLiteral("<map name=\"window\">\n"
                             "  <area shape=\"rect\" coords=\"20,30,220,90\" alt=\"Bereich 1\">\n"
                             "  <area shape=\"circle\" coords=\"340,240,40\" alt=\"Bereich 2\">\n"
                             "  <area shape=\"poly\" coords=\"450,100,600,120,520,260\" "
                             "alt=\"Bereich 3\">\n"
                             "</map>"));

    // The areas are tinted, the picture under them still shows.
    const QImage image(DocsFolder() + QStringLiteral("/main-window.png"));
    // (150,75) lies inside the rect and (700,400) outside all three areas.
    const QColor plain = image.pixelColor(150, 75);
    const QColor tinted = picture.pixelColor(150, 75);
    EXPECT_NE(tinted, plain);
    EXPECT_LE(tinted.red(), plain.red());
    EXPECT_EQ(picture.pixelColor(700, 400), image.pixelColor(700, 400)) << "outside every area";

    const QString dir = qEnvironmentVariable("QUILL_SCREENSHOT_DIR");
    // The screenshot is saved only when QUILL_SCREENSHOT_DIR is set.
    if (!dir.isEmpty()) editor.grab().save(QDir(dir).filePath(QStringLiteral("image-map.png")));
}

class ImageMapEditorFiles : public TQuillTest {};

TEST_F(ImageMapEditorFiles, MissingOrUnreadableImagesAreReported) {
    // A file with the right suffix but no image data, to test the unreadable case beside a missing
    // file.
    QFile bad(QuillTest::Home() + QStringLiteral("/bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    for (const char* file : {"none.png", "bad.png"}) {
        SCOPED_TRACE(file);
        // Each failed Open must show exactly one message with an OK button. Pending() == 0 checks
        // that the scripted message was used.
        QuillTest::Prompt().ExpectMessage(
            QLatin1String(file == std::string("none.png") ? "not found!" : "Invalid image format!"),
            mbOk);
        TImageMapEditor editor;
        TImageMapRequest request;
        request.Folder = QuillTest::Home();
        request.ImageFile = QString::fromUtf8(file);
        EXPECT_FALSE(editor.Open(request, {}));
        EXPECT_EQ(QuillTest::Prompt().Pending(), 0);
    }
}

TEST_F(ImageMapEditorFiles, WindowPlaceIsKeptInItsSection) {
    // Writes the ImageMap section that LoadFromIni reads; its Width and Height set the starting
    // size checked below.
    const QString ini = QuillTest::WriteFile(
        "quill.ini", "[ImageMap]\nLeft=40\nTop=30\nWidth=520\nHeight=410\nState=0\n");
    TImageMapRequest request;
    request.Folder = DocsFolder();
    request.ImageFile = QStringLiteral("main-window.png");
    request.Areas = {Area(asRect, {{1, 1}, {5, 5}})};
    {
        TImageMapEditor editor;
        editor.LoadFromIni(ini, QStringLiteral("ImageMap"));
        EXPECT_EQ(editor.size(), QSize(520, 410));
        // Queued for the event loop that Execute runs, so the resize and the cancel happen while
        // the dialog is open.
        QTimer::singleShot(0, [&editor] {
            editor.resize(600, 450);
            editor.reject();
        });
        EXPECT_FALSE(editor.Execute(request, {})) << "cancelled";
    }
    // A cancelled Execute leaves the request's areas alone. The window's new size and state are
    // still written to the section by the time the editor is destroyed.
    EXPECT_EQ(request.Areas.size(), 1u) << "the areas stay as they were";
    const TUnicodeIniFile stored = TUnicodeIniFile::CreateForRead(ini);
    EXPECT_EQ(stored.ReadInteger(QStringLiteral("ImageMap"), QStringLiteral("Width"), 0), 600);
    EXPECT_EQ(stored.ReadInteger(QStringLiteral("ImageMap"), QStringLiteral("Height"), 0), 450);
    EXPECT_EQ(stored.ReadInteger(QStringLiteral("ImageMap"), QStringLiteral("State"), -1), 0);
}
