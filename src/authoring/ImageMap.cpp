/*
 * Reads and writes client-side image maps as plain text. ParseAreas finds each "<area " tag, and
 * ParseArea turns its shape, coords, href, title and alt into a TAreaData, taking the numbers from
 * TNumberReader. BuildMapHtml writes such a list back as a map block. FindMapBlock locates a named
 * map in a document and parses its areas, while ParseImageTag and BuildImageTagWithMap split an
 * img tag and rewrite its usemap. Attribute values are found by a case-insensitive search for the
 * name with its opening quote and run to the next double quote.
 */
#include "authoring/ImageMap.h"

#include "foundation/IniFileUtils.h"

namespace {

// The value of `name` ("shape=\"") up to the next double quote; `found`
// tells whether the attribute is there at all.
QString AttributeValue(const QString& text, const QString& name, bool* found = nullptr) {
    // Only the first match counts. Without a closing quote the value runs to the end of the text,
    // so `href="a.html` gives "a.html".
    const qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive);
    if (found) *found = at >= 0;
    if (at < 0) return QString();
    const qsizetype from = at + name.size();
    qsizetype quote = text.indexOf(u'"', from);
    if (quote < 0) quote = text.size();
    return text.mid(from, quote - from);
}

// Reads the coordinates one number at a time, each up to the next ",".
class TNumberReader {
public:
    explicit TNumberReader(const QString& text) : FText(text) {}
    bool AtEnd() const { return FPos >= FText.size(); }
    // Each call moves past the comma it stopped at, so "10,20" yields 10 and then 20, and "10,"
    // yields 10 and is then at its end. At the end, or for a part ParseInteger rejects, the result
    // is 0.
    int Next() {
        if (AtEnd()) return 0;
        qsizetype comma = FText.indexOf(u',', FPos);
        if (comma < 0) comma = FText.size();
        const QString part = FText.mid(FPos, comma - FPos);
        FPos = comma + 1;
        int value = 0;
        return TUnicodeIniFile::ParseInteger(part, value) ? value : 0;
    }

private:
    QString FText;
    qsizetype FPos = 0;
};

TAreaData ParseArea(const QString& text) {
    TAreaData area;
    const QString shape = AttributeValue(text, QStringLiteral("shape=\""));
    if (shape.compare(QStringLiteral("circle"), Qt::CaseInsensitive) == 0)
        area.Shape = asCircle;
    else if (shape.compare(QStringLiteral("poly"), Qt::CaseInsensitive) == 0)
        area.Shape = asPoly;
    area.Link = AttributeValue(text, QStringLiteral("href=\""));
    area.Title = AttributeValue(text, QStringLiteral("title=\""));
    area.Alt = AttributeValue(text, QStringLiteral("alt=\""));
    bool hasCoords = false;
    const QString coords = AttributeValue(text, QStringLiteral("coords=\""), &hasCoords);
    // Without coords, Points stays empty whatever the shape.
    if (!hasCoords) return area;
    TNumberReader numbers(coords);
    switch (area.Shape) {
    case asPoly:
        // Reads pairs until the text runs out; "1,2,3" gives (1,2) and (3,0), because Next returns
        // 0 at the end.
        while (!numbers.AtEnd()) {
            const int x = numbers.Next();
            const int y = numbers.Next();
            area.Points.emplace_back(x, y);
        }
        break;
    case asCircle: {
        const int x = numbers.Next();
        const int y = numbers.Next();
        const int r = numbers.Next();
        // The radius goes into the x of the second point, as TAreaData lays it out.
        area.Points = {QPoint(x, y), QPoint(r, 0)};
        break;
    }
    case asRect: {
        const int x1 = numbers.Next();
        const int y1 = numbers.Next();
        const int x2 = numbers.Next();
        const int y2 = numbers.Next();
        // The corners are kept in the order written and not sorted.
        area.Points = {QPoint(x1, y1), QPoint(x2, y2)};
        break;
    }
    }
    return area;
}

QPoint PointAt(const TAreaData& area, int i) {
    // Missing points read as (0,0), so an area parsed without coords is written out as zeros.
    return i < area.PtCnt() ? area.Points[static_cast<size_t>(i)] : QPoint();
}

QString Numbers(std::initializer_list<int> values) {
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(u',');
}

} // namespace

TAreaList ParseAreas(const QString& block) {
    TAreaList areas;
    const QString open = QStringLiteral("<area ");
    // The search resumes after each ">", so an area tag without ">" takes the rest of the block.
    qsizetype at = block.indexOf(open, 0, Qt::CaseInsensitive);
    while (at >= 0) {
        const qsizetype from = at + open.size();
        qsizetype close = block.indexOf(u'>', from);
        if (close < 0) close = block.size();
        areas.push_back(ParseArea(block.mid(from, close - from)));
        at = block.indexOf(open, close, Qt::CaseInsensitive);
    }
    return areas;
}

QString BuildMapHtml(const QString& mapName, const TAreaList& areas, int indent) {
    QString html = QStringLiteral("<map name=\"") + mapName + QStringLiteral("\">\n");
    // A negative indent counts as zero.
    const QString blanks(std::max(0, indent), u' ');
    for (const TAreaData& a : areas) {
        QString line = blanks + QStringLiteral("<area ");
        switch (a.Shape) {
        case asRect: {
            const QPoint p = PointAt(a, 0);
            const QPoint q = PointAt(a, 1);
            line += QStringLiteral("shape=\"rect\" coords=\"") +
                    Numbers({p.x(), p.y(), q.x(), q.y()}) + u'"';
            break;
        }
        case asCircle: {
            const QPoint c = PointAt(a, 0);
            line += QStringLiteral("shape=\"circle\" coords=\"") +
                    Numbers({c.x(), c.y(), PointAt(a, 1).x()}) + u'"';
            break;
        }
        case asPoly:
            // A polygon with no points gets neither shape nor coords, only its texts; rectangles
            // and circles always write coords.
            if (a.Points.empty()) break;
            line += QStringLiteral("shape=\"poly\" coords=\"");
            for (size_t i = 0; i < a.Points.size(); ++i) {
                if (i > 0) line += u',';
                // The vertices are joined pair by pair, so (1,2) and (3,4) give "1,2,3,4".
                line += Numbers({a.Points[i].x(), a.Points[i].y()});
            }
            line += u'"';
            break;
        }
        // Empty texts are left out; the others go in as they stand.
        if (!a.Link.isEmpty()) line += QStringLiteral(" href=\"") + a.Link + u'"';
        if (!a.Alt.isEmpty()) line += QStringLiteral(" alt=\"") + a.Alt + u'"';
        if (!a.Title.isEmpty()) line += QStringLiteral(" title=\"") + a.Title + u'"';
        html += line + QStringLiteral(">\n");
    }
    return html + QStringLiteral("</map>");
}

void SetDefaultAltTexts(TAreaList& areas) {
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i].Alt.isEmpty())
            areas[i].Alt = QStringLiteral("Bereich ") + QString::number(i + 1);
}

TImageTag ParseImageTag(const QString& tag) {
    TImageTag result;
    const QString src = QStringLiteral("src=\"");
    const qsizetype at = tag.indexOf(src, 0, Qt::CaseInsensitive);
    if (at < 0) return result;
    const qsizetype from = at + src.size();
    qsizetype quote = tag.indexOf(u'"', from);
    if (quote < 0) quote = tag.size();
    result.File = tag.mid(from, quote - from);
    // Without a closing quote after src the attributes stay empty.
    if (quote < tag.size()) {
        qsizetype close = tag.indexOf(u'>', quote + 1);
        if (close < 0) close = tag.size();
        result.Attributes = tag.mid(quote + 1, close - quote - 1);
    }
    // The "#" is part of the searched text, so a usemap value without it gives an empty MapName.
    result.MapName = AttributeValue(result.Attributes, QStringLiteral("usemap=\"#"));
    return result;
}

QString BuildImageTagWithMap(const TImageTag& tag, const QString& mapName) {
    QString attributes = tag.Attributes;
    const QString usemap = QStringLiteral("usemap=\"");
    const qsizetype at = attributes.indexOf(usemap, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        qsizetype end = attributes.indexOf(u'"', at + usemap.size());
        // The end lies past the closing quote, so the quote goes with the attribute.
        end = end < 0 ? attributes.size() : end + 1;
        qsizetype begin = at;
        // Blanks before usemap are removed with it, so ` alt="x" usemap="#m"` becomes ` alt="x"`
        // before the new usemap is appended.
        while (begin > 0 && attributes[begin - 1] == u' ')
            --begin;
        attributes.remove(begin, end - begin);
    }
    return QStringLiteral("<img src=\"") + tag.File + u'"' + attributes +
           QStringLiteral(" usemap=\"#") + mapName + QStringLiteral("\">");
}

TMapBlock FindMapBlock(const QString& text, const QString& mapName) {
    TMapBlock block;
    const QString open = QStringLiteral("<map ");
    const QString close = QStringLiteral("</map>");
    qsizetype at = text.indexOf(open, 0, Qt::CaseInsensitive);
    while (at >= 0) {
        // A block ends at the first "</map>" after its own "<map "; if none follows, the search
        // stops.
        const qsizetype end = text.indexOf(close, at, Qt::CaseInsensitive);
        if (end < 0) break;
        // Line breaks inside the block are blanks to the reader.
        QString body = text.mid(at, end + close.size() - at);
        for (QChar& c : body)
            if (c.unicode() < 32) c = u' ';
        const QString name = AttributeValue(body, QStringLiteral("name=\""));
        // Blanking keeps the length, so Begin and End are offsets into the original text.
        if (name.compare(mapName, Qt::CaseInsensitive) == 0) {
            block.Found = true;
            block.Begin = at;
            block.End = end + close.size();
            block.Areas = ParseAreas(body);
            return block;
        }
        // A block with another name, or none, is skipped, and the search goes on after its "<map
        // ".
        at = text.indexOf(open, at + open.size(), Qt::CaseInsensitive);
    }
    return block;
}
