#include "document/EditorBuffer.h"

#include "document/FileTypes.h"

bool TEditorBuffer::AutoIndent() const {
    return Options() & EditorOption::AutoIndent;
}

bool TEditorBuffer::CaretPastEol() const {
    return Options() & EditorOption::ScrollPastEol;
}

QString TEditorBuffer::LeadingWhitespace(int line) const {
    const QString text = LineText(line);
    qsizetype n = 0;
    while (n < text.size() && (text[n] == u' ' || text[n] == u'\t'))
        ++n;
    return text.left(n);
}
