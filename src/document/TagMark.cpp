#include "document/TagMark.h"

#include "document/EditorBuffer.h"

#include <algorithm>

TTagMark FindTagAt(const TEditorBuffer& buffer, TBufferCoord pos) {
    TTagMark mark;
    // Backwards from the position to the nearest '<' or '>'.
    int line = pos.Line;
    int col = std::min(pos.Char - 1, buffer.LineLength(line)); // characters before the position
    QString text = buffer.LineText(line);
    while (true) {
        while (col > 0 && text[col - 1] != u'<' && text[col - 1] != u'>')
            --col;
        if (col > 0) break;
        if (--line < 1) return mark;
        text = buffer.LineText(line);
        col = static_cast<int>(text.size());
    }
    if (text[col - 1] != u'<') return mark;
    const QString head = text.mid(col - 1, 4);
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
    int l = line;
    int c = col - 1;
    QString t = text;
    while (l <= buffer.LineCount()) {
        for (; c < t.size(); ++c) {
            if (t[c] == u'<')
                ++depth;
            else if (t[c] == u'>' && --depth == 0) {
                mark.TagEnd = TBufferCoord{c + 2, l};
                return mark;
            }
        }
        ++l;
        c = 0;
        t = buffer.LineText(l);
    }
    return mark;
}
