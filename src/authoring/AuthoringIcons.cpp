/*
 * Paints the small icons of the authoring commands and of their drop-down buttons, described by
 * one table. Each entry names a key and gives a text glyph with style flags, a shape to draw and,
 * for swatches, a colour. AuthoringIcon finds the entry by its key and hands LazyIcon a closure
 * that calls DrawIcon. DrawIcon paints a 24-pixel square pixmap: first the entry's shape, then the
 * glyph on top of it.
 */
#include "authoring/AuthoringIcons.h"

#include "common/LazyIcon.h"
#include "foundation/Types.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Bit flags, combined with "|" in the table; gsSmall forces the small font whatever the glyph's
// length.
enum TGlyphStyle {
    gsPlain = 0,
    gsBold = 1,
    gsItalic = 2,
    gsUnderline = 4,
    gsStrike = 8,
    gsSmall = 16
};

// The shape painted under the glyph; with dwNone only the glyph is painted, so such an entry needs
// a glyph to show anything.
enum TDrawing {
    dwNone,
    dwAlignLeft,
    dwAlignCenter,
    dwAlignRight,
    dwBullets,
    dwNumbers,
    dwRule,
    dwSwatch,
    dwGrid,     // a table
    dwColumns,  // a frame set side by side
    dwRows,     // a frame set one above the other
    dwFrame,    // a page in a frame
    dwEmbedded, // a frame inside a page
    dwField,    // a text field
    dwPassword, // a field of hidden characters
    dwArea,     // a text area
    dwListBox,  // a selection list
    dwRadio,    // a radio button
    dwCheck,    // a check box
    dwButton,   // a push button
    dwMargins,  // a box inside a dashed one
    dwBorder,   // a box with a thick border
    dwCalendar  // a leaf of a calendar
};

// One icon: Name is the key AuthoringIcon compares exactly, and an empty Glyph means the icon is
// the drawing alone.
struct TIconDef {
    const char* Name;
    const char* Glyph; // UTF-8
    int Style;
    TDrawing Drawing;
    // Read only by dwSwatch, split with RedOf, GreenOf and BlueOf; other entries carry clNone.
    TColorInt Color; // swatch colour, or clNone
};

// Searched from the top, so with a duplicate name the first entry wins; names must match in case
// and spacing, including those with spaces such as the drop-down captions.
const TIconDef IconTable[] = {
    {"ActionLink", "\u2197", gsBold | gsUnderline, dwNone, clNone},
    {"ActionMailto", "@", gsBold, dwNone, clNone},
    {"ActionImage", "img", gsSmall | gsBold, dwNone, clNone},
    {"ActionTarget", "\u2693", gsPlain, dwNone, clNone},
    {"ActionGoto", "#", gsBold | gsUnderline, dwNone, clNone},
    {"ActionEditTag", "<\u270E>", gsSmall | gsBold, dwNone, clNone},
    {"ActionImageMap", "map", gsSmall | gsBold, dwNone, clNone},
    {"ActionMailtoCode", "@#", gsSmall | gsBold, dwNone, clNone},
    {"ActionHtmlCode", "&;", gsBold, dwNone, clNone},
    {"ActionHead", "hd", gsSmall, dwNone, clNone},
    {"ActionTitle", "Ti", gsPlain, dwNone, clNone},
    {"ActionBody", "bd", gsSmall, dwNone, clNone},
    {"ActionSection", "\u00B6", gsBold, dwNone, clNone},
    {"ActionHorLine", "", gsPlain, dwRule, clNone},
    {"ActionFixSpace", "\u2423", gsBold, dwNone, clNone},
    {"ActionComment", "<!", gsSmall | gsBold, dwNone, clNone},
    {"ActionDiv", "div", gsSmall, dwNone, clNone},
    {"ActionQuote", "\u201C\u201D", gsBold, dwNone, clNone},
    {"ActionSpan", "sp", gsSmall, dwNone, clNone},
    {"ActionNewline", "\u21B5", gsBold, dwNone, clNone},
    {"ActionClear", "\u21E5", gsBold, dwNone, clNone},
    {"ActionNoBreak", "nb", gsSmall, dwNone, clNone},
    {"ActionSoftHyphen", "-?", gsBold, dwNone, clNone},
    {"ActionHd1", "H1", gsBold, dwNone, clNone},
    {"ActionHd2", "H2", gsBold, dwNone, clNone},
    {"ActionHd3", "H3", gsBold, dwNone, clNone},
    {"ActionHd4", "H4", gsBold, dwNone, clNone},
    {"ActionHd5", "H5", gsBold, dwNone, clNone},
    {"ActionHd6", "H6", gsBold, dwNone, clNone},
    {"ActionTextAlignLeft", "", gsPlain, dwAlignLeft, clNone},
    {"ActionTextAlignCenter", "", gsPlain, dwAlignCenter, clNone},
    {"ActionTextAlignRight", "", gsPlain, dwAlignRight, clNone},
    {"ActionBig", "A+", gsBold, dwNone, clNone},
    {"ActionSmall", "a-", gsPlain, dwNone, clNone},
    {"ActionBold", "B", gsBold, dwNone, clNone},
    {"ActionItalic", "I", gsItalic | gsBold, dwNone, clNone},
    {"ActionULine", "U", gsUnderline, dwNone, clNone},
    {"ActionPre", "pre", gsSmall, dwNone, clNone},
    {"ActionTeletype", "tt", gsPlain, dwNone, clNone},
    {"ActionStrike", "S", gsStrike, dwNone, clNone},
    {"ActionSup", "x\u00B2", gsPlain, dwNone, clNone},
    {"ActionSub", "x\u2082", gsPlain, dwNone, clNone},
    {"ActionStrong", "St", gsBold, dwNone, clNone},
    {"ActionEmp", "Em", gsItalic, dwNone, clNone},
    {"ActionFontColor", "A", gsBold, dwSwatch, 255},
    {"ActionUList", "", gsPlain, dwBullets, clNone},
    {"ActionNList", "", gsPlain, dwNumbers, clNone},
    {"ActionListItem", "li", gsPlain, dwNone, clNone},
    {"ActionGlosDef", "dl", gsPlain, dwNone, clNone},
    {"ActionGlosTitle", "dt", gsPlain, dwNone, clNone},
    {"ActionGlosItem", "dd", gsPlain, dwNone, clNone},
    {"ActionDetails", "\u25B8", gsBold, dwNone, clNone},
    {"ActionSummary", "sum", gsSmall, dwNone, clNone},
    {"ActionColor", "#", gsBold, dwSwatch, 32768},
    {"ActionBgColor", "", gsPlain, dwSwatch, 16777215},
    {"ActionTextColor", "", gsPlain, dwSwatch, 0},
    {"ActionLinkColor", "", gsPlain, dwSwatch, 16711680},
    {"ActionVisitColor", "", gsPlain, dwSwatch, 16711935},
    {"ActionActColor", "", gsPlain, dwSwatch, 255},
    // drop-down buttons
    {"Html structure", "<>", gsBold, dwNone, clNone},
    {"Headers", "H", gsBold, dwNone, clNone},
    {"List properties", "1.", gsBold, dwNone, clNone},
    {"Body colors", "", gsPlain, dwSwatch, 8421504},
    {"Alignments", "", gsPlain, dwAlignCenter, clNone},
    {"Size", "\u2194", gsBold, dwNone, clNone},
    // tables
    {"ActionNewTable", "", gsPlain, dwGrid, clNone},
    {"ActionTable", "tab", gsSmall | gsBold, dwNone, clNone},
    {"ActionTabRow", "tr", gsPlain, dwNone, clNone},
    {"ActionTabTitle", "th", gsBold, dwNone, clNone},
    {"ActionTabData", "td", gsPlain, dwNone, clNone},
    {"ActionColgroup", "cg", gsPlain, dwNone, clNone},
    {"ActionColWidth", "col", gsSmall, dwNone, clNone},
    {"Table properties", "\u2261", gsBold, dwNone, clNone},
    // frames
    {"ActionFrameCols", "", gsPlain, dwColumns, clNone},
    {"ActionFrameRows", "", gsPlain, dwRows, clNone},
    {"ActionFrameRef", "", gsPlain, dwFrame, clNone},
    {"ActionIFrames", "", gsPlain, dwEmbedded, clNone},
    {"Frame attributes", "\u2261", gsBold, dwNone, clNone},
    // forms
    {"ActionForm", "form", gsSmall | gsBold, dwNone, clNone},
    {"ActionInputText", "", gsPlain, dwField, clNone},
    {"ActionInputPwd", "", gsPlain, dwPassword, clNone},
    {"ActionTextArea", "", gsPlain, dwArea, clNone},
    {"ActionSelect", "", gsPlain, dwListBox, clNone},
    {"ActionInputRadio", "", gsPlain, dwRadio, clNone},
    {"ActionInputCheck", "", gsPlain, dwCheck, clNone},
    {"ActionInputButton", "", gsPlain, dwButton, clNone},
    {"Attributs", "a=", gsBold, dwNone, clNone},
    // styles
    {"CSS basics", "css", gsSmall | gsBold, dwNone, clNone},
    {"Font formatting", "Aa", gsBold, dwNone, clNone},
    {"Section formatting", "", gsPlain, dwAlignLeft, clNone},
    {"Distances", "", gsPlain, dwMargins, clNone},
    {"Frames", "", gsPlain, dwBorder, clNone},
    {"Lists", "", gsPlain, dwBullets, clNone},
    {"Backgrounds", "bg", gsSmall | gsBold, dwSwatch, 13668448},
    // other
    {"JavaScript implementation", "JS", gsBold, dwNone, clNone},
    {"Insert hash value of file", "0x", gsBold, dwNone, clNone},
    {"ActionFileSize", "kB", gsBold, dwNone, clNone},
    {"ActionDate", "", gsPlain, dwCalendar, clNone},
};

// Every case starts with the ink pen of width 2 set here; cases that want another width set their
// own, and cases that fill shapes put the brush back to NoBrush so that later outlines stay
// hollow.
QIcon DrawIcon(const TIconDef& d) {
    constexpr int S = 24;
    QPixmap pm(S, S);
    // Fills the new pixmap with transparency, because its pixels are otherwise undefined and would
    // show round the strokes.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x20, 0x60);
    p.setPen(QPen(ink, 2));
    // Four strokes at y 5, 10, 15 and 20 with widths 18, 12, 18 and 10: align 0 starts at x 3,
    // align 1 centres (width 12 starts at (24 - 12) / 2 = 6 and ends at 18), align 2 ends at 21
    // (width 12 starts at 24 - 3 - 12 = 9).
    auto lines = [&](int align) {
        const int widths[] = {18, 12, 18, 10};
        for (int i = 0; i < 4; ++i) {
            const int w = widths[i];
            const int x = align == 0 ? 3 : align == 1 ? (S - w) / 2 : S - 3 - w;
            p.drawLine(x, 5 + i * 5, x + w, 5 + i * 5);
        }
    };
    switch (d.Drawing) {
    case dwAlignLeft:
        lines(0);
        break;
    case dwAlignCenter:
        lines(1);
        break;
    case dwAlignRight:
        lines(2);
        break;
    case dwRule:
        p.drawLine(2, S / 2, S - 2, S / 2);
        break;
    case dwBullets:
    case dwNumbers:
        // Three rows at y 6, 12 and 18; the marker sits in the left 8 pixels and each row's line
        // runs from x 9 to 21.
        for (int i = 0; i < 3; ++i) {
            const int y = 6 + i * 6;
            if (d.Drawing == dwBullets) {
                p.setBrush(ink);
                p.drawEllipse(QPointF(4.5, y), 1.5, 1.5);
                p.setBrush(Qt::NoBrush);
            } else {
                // The number is centred in an 8 by 8 box around the row, in a 7-pixel font; this
                // font stays set, but the glyph step overrides its size and style.
                QFont f = p.font();
                f.setPixelSize(7);
                p.setFont(f);
                p.drawText(QRect(0, y - 4, 8, 8), Qt::AlignCenter, QString::number(i + 1));
            }
            p.drawLine(9, y, S - 3, y);
        }
        break;
    case dwSwatch: {
        // With a glyph the colour is a bar from x 3 to 21 below it, at y 18 to 22, and the glyph
        // keeps the top 18 rows (see the text area below); without a glyph the colour fills a
        // square from 4 to 20.
        const QRect r = d.Glyph[0] ? QRect(3, 18, S - 6, 4) : QRect(4, 4, S - 8, S - 8);
        p.setPen(QPen(Qt::black, 1));
        // Any fill left on the painter after this case would fill later shapes, so it is reset
        // right after the rectangle.
        p.setBrush(QColor(RedOf(d.Color), GreenOf(d.Color), BlueOf(d.Color)));
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
        break;
    }
    case dwGrid:
        // A 3 by 3 grid in an 18 by 16 box: the columns are 6 pixels wide (lines at x 9 and 15),
        // and the rows are 16 / 3 pixels high (lines at about y 9.33 and 14.67).
        p.setPen(QPen(ink, 1.5));
        p.drawRect(QRectF(3, 4, 18, 16));
        for (int i = 1; i < 3; ++i) {
            p.drawLine(QPointF(3 + i * 6, 4), QPointF(3 + i * 6, 20));
            p.drawLine(QPointF(3, 4 + i * 16.0 / 3), QPointF(21, 4 + i * 16.0 / 3));
        }
        break;
    case dwColumns:
        p.drawRect(QRectF(3, 4, 18, 16));
        p.drawLine(QPointF(10, 4), QPointF(10, 20));
        break;
    case dwRows:
        p.drawRect(QRectF(3, 4, 18, 16));
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        break;
    case dwFrame:
        p.drawRect(QRectF(3, 4, 18, 16));
        p.setPen(QPen(ink, 1));
        // Three text lines inside the page, at y 9, 12 and 15.
        for (int y = 9; y <= 16; y += 3)
            p.drawLine(QPointF(6, y), QPointF(18, y));
        break;
    case dwEmbedded:
        p.setPen(QPen(ink, 1));
        // Five short lines at y 5, 8, 11, 14 and 17 stand for the page's text, left of the
        // embedded box.
        for (int y = 5; y <= 19; y += 3)
            p.drawLine(QPointF(3, y), QPointF(8, y));
        p.setPen(QPen(ink, 2));
        p.drawRect(QRectF(10, 7, 11, 10));
        break;
    case dwField:
    case dwPassword:
        p.setPen(QPen(ink, 1.5));
        p.drawRect(QRectF(2, 7, 20, 10));
        if (d.Drawing == dwField) {
            p.drawLine(QPointF(6, 9.5), QPointF(6, 14.5));
        } else {
            p.setBrush(ink);
            // Four dots at x 6, 10, 14 and 18 stand for the hidden characters.
            for (int x = 6; x <= 18; x += 4)
                p.drawEllipse(QPointF(x, 12), 1.3, 1.3);
            p.setBrush(Qt::NoBrush);
        }
        break;
    case dwArea:
        p.setPen(QPen(ink, 1.5));
        p.drawRect(QRectF(2, 3, 20, 18));
        p.setPen(QPen(ink, 1));
        // Three text lines at y 7, 11 and 15, and at x 19 a scroll bar edge over the box's full
        // height.
        for (int y = 7; y <= 17; y += 4)
            p.drawLine(QPointF(5, y), QPointF(16, y));
        p.drawLine(QPointF(19, 3), QPointF(19, 21));
        break;
    case dwListBox: {
        p.setPen(QPen(ink, 1.5));
        p.drawRect(QRectF(2, 7, 20, 10));
        // Splits off the right part of the field for the drop-down arrow, which is a filled
        // triangle from x 16.5 to 20.5.
        p.drawLine(QPointF(15, 7), QPointF(15, 17));
        QPainterPath arrow;
        arrow.moveTo(16.5, 10.5);
        arrow.lineTo(20.5, 10.5);
        arrow.lineTo(18.5, 13.5);
        arrow.closeSubpath();
        p.fillPath(arrow, ink);
        break;
    }
    case dwRadio:
        p.setPen(QPen(ink, 1.5));
        p.drawEllipse(QPointF(12, 12), 7, 7);
        p.setBrush(ink);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        p.setBrush(Qt::NoBrush);
        break;
    case dwCheck:
        p.setPen(QPen(ink, 1.5));
        p.drawRect(QRectF(5, 5, 14, 14));
        p.setPen(QPen(ink, 2.2));
        p.drawLine(QPointF(8, 12), QPointF(11, 16));
        p.drawLine(QPointF(11, 16), QPointF(17, 7));
        break;
    case dwButton:
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(0xE0, 0xE0, 0xE8));
        p.drawRoundedRect(QRectF(2, 6, 20, 12), 3, 3);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1));
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
        break;
    case dwMargins:
        p.setPen(QPen(ink, 1, Qt::DashLine));
        p.drawRect(QRectF(2, 2, 20, 20));
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0xA0, 0xB0, 0xE0));
        p.drawRect(QRectF(7, 7, 10, 10));
        p.setBrush(Qt::NoBrush);
        break;
    case dwBorder:
        p.setPen(QPen(ink, 3.5));
        p.drawRect(QRectF(4, 5, 16, 14));
        break;
    case dwCalendar: {
        p.setPen(QPen(ink, 1.5));
        p.drawRect(QRectF(3, 5, 18, 16));
        // The red band over the top 5 rows is filled, not stroked, so it covers the frame's top
        // edge.
        p.fillRect(QRectF(3, 5, 18, 5), QColor(0xC0, 0x30, 0x30));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(3, 10, 18, 11), Qt::AlignCenter, QStringLiteral("31"));
        break;
    }
    case dwNone:
        break;
    }
    const QString glyph = QString::fromUtf8(d.Glyph);
    if (!glyph.isEmpty()) {
        QFont f = p.font();
        // Glyphs longer than two UTF-16 units get 10 pixels, since three letters at 15 would
        // overflow 24 pixels: "img" and "<✎>" give 10, "H1" and "x²" give 15.
        f.setPixelSize((d.Style & gsSmall) || glyph.size() > 2 ? 10 : 15);
        // The flag test gives an int; each setter turns nonzero into true and zero into false.
        f.setBold(d.Style & gsBold);
        f.setItalic(d.Style & gsItalic);
        f.setUnderline(d.Style & gsUnderline);
        f.setStrikeOut(d.Style & gsStrike);
        p.setFont(f);
        // Sets the colour back to ink, because swatch entries with a glyph leave the black 1-pixel
        // pen of the bar.
        p.setPen(ink);
        // For swatches the glyph is centred in the top 18 rows so that it does not cover the
        // colour bar.
        const QRect area = d.Drawing == dwSwatch ? QRect(0, 0, S, 18) : QRect(0, 0, S, S);
        p.drawText(area, Qt::AlignCenter, glyph);
    }
    // Ends the painting before the icon is made, so that the icon gets the finished pixmap.
    p.end();
    return QIcon(pm);
}

} // namespace

// Linear search with qstrcmp, an exact byte comparison. The closure keeps a reference to the table
// entry, which lives as long as the program because the table is a constant at namespace scope.
QIcon AuthoringIcon(const char* key) {
    // Drawn when first shown: most of them sit on pages and in menus not open yet.
    for (const TIconDef& d : IconTable)
        if (qstrcmp(d.Name, key) == 0) return LazyIcon::Make([&d] { return DrawIcon(d); });
    // An unknown key, or one spelt with another case, gives a null icon and nothing is drawn.
    return QIcon();
}
