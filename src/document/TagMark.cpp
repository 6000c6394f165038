#include "document/TagMark.h"

#include "document/EditorBuffer.h"

#include <algorithm>

namespace {

// How much of a line is read at a time: a click into a line of megabytes
// reads around the click, not the whole line.
constexpr int PartColumns = 4096;

} // namespace

TTagMark FindTagAt(const TEditorBuffer& buffer, TBufferCoord pos) {
    TTagMark mark;
    // Backwards from the position to the nearest '<' or '>'.
    int line = pos.Line;
    const int before = std::min(pos.Char - 1, buffer.LineLength(line)); // characters before it
    int from = std::max(1, before + 1 - PartColumns);
    QString text = buffer.LinePart(line, from, before + 1);
    int i = static_cast<int>(text.size());
    while (true) {
        while (i > 0 && text[i - 1] != u'<' && text[i - 1] != u'>')
            --i;
        if (i > 0) break;
        int to = from;
        if (from <= 1) {
            if (--line < 1) return mark;
            to = buffer.LineLength(line) + 1;
        }
        from = std::max(1, to - PartColumns);
        text = buffer.LinePart(line, from, to);
        i = static_cast<int>(text.size());
    }
    if (text[i - 1] != u'<') return mark;
    const int col = from + i - 1; // the '<'
    int headFrom = col;
    const QString head = buffer.LinePart(line, headFrom, col + 4);
    if (head.compare(QStringLiteral("<a h"), Qt::CaseInsensitive) == 0)
        mark.TagType = ttHRef;
    else if (head.compare(QStringLiteral("<img"), Qt::CaseInsensitive) == 0)
        mark.TagType = ttImg;
    else
        return mark;
    mark.TagStart = TBufferCoord{col, line};
    mark.TagEnd = mark.TagStart;
    // Forward to the matching '>' (nested pairs counted like the bracket match).
    int depth = 0;
    const int lines = buffer.LineCount();
    for (int l = line, c = col; l <= lines; ++l, c = 1) {
        const int length = buffer.LineLength(l);
        while (c <= length) {
            int partFrom = c;
            const QString part =
                buffer.LinePart(l, partFrom, std::min(length + 1, c + PartColumns));
            if (part.isEmpty()) break;
            for (int k = 0; k < part.size(); ++k) {
                if (part[k] == u'<')
                    ++depth;
                else if (part[k] == u'>' && --depth == 0) {
                    mark.TagEnd = TBufferCoord{partFrom + k + 1, l};
                    return mark;
                }
            }
            c = partFrom + static_cast<int>(part.size());
        }
    }
    return mark;
}
