#pragma once

#include "document/EditorBuffer.h"

#include <QString>
#include <QStringView>
#include <vector>

class TSynEditSpellCheck;

namespace SpellWords {

// Characters of a word: letters, digits and the underscore (the editor's
// identifier characters, the Latin-1 letters included).
bool IsWordChar(QChar c);

struct TWord {
    int Start = 0; // UTF-16 offset in the line, from 0
    int Length = 0;
};
std::vector<TWord> Words(QStringView line);

} // namespace SpellWords

// Finds and marks the misspelled words of a document. In an HTML document
// only the text between tags is checked (the highlighter's text styles);
// in a text document every word. Only the lines on screen are marked, so
// typing never checks the whole document.
class TSpellMarker {
public:
    // `html`: the buffer's styles are the HTML highlighter's.
    TSpellMarker(TEditorBuffer& buffer, TSynEditSpellCheck& checker, bool html);

    // Marks the lines on screen anew (all marks gone when checking is off);
    // nothing when neither they, their text nor the checker changed since.
    // Of a line too long to be shown at once only the part on screen.
    void MarkVisible();
    // The text changed: the next MarkVisible checks again.
    void TextChanged() { FDirty = true; }
    void MarkLines(int fromLine, int toLine);
    // The misspelled words of a line as marks.
    std::vector<TEditorBuffer::TSpellMark> Misspelled(int line) const;

    // The word at (or just before) a position, "" when there is none; its
    // first column in `start`.
    QString WordAt(TBufferCoord pos, TBufferCoord* start = nullptr) const;
    // Whether the word at a position is one that is checked (text, not markup).
    bool IsChecked(TBufferCoord pos) const;
    // The next misspelled word from `from` on (a word the position lies in
    // counts from its start); false when there is none up to the end.
    bool FindNext(TBufferCoord from, TBufferCoord& start, int& length) const;

    bool Html() const { return FHtml; }

private:
    // Marks the words of `line` that reach into its columns `shown`.
    void MarkLine(int line, std::pair<int, int> shown);
    // The misspelled words of `text`, the part of `line` from column
    // `textFrom` on, that reach into columns `from` .. `to` (before it);
    // those two are widened to the words over them. A word at an edge of
    // `text` that is not an edge of the line is left out: it may go on.
    std::vector<TEditorBuffer::TSpellMark> MisspelledIn(int line, int textFrom, const QString& text,
                                                        bool textEndsLine, int& from,
                                                        int& to) const;
    bool CheckedStyle(const std::vector<uint8_t>& styles, int offset) const;
    // Whether text at `offset` of `text` (the part of a line from column
    // `textFrom` on, with its styles) is the content of a <style> element.
    bool InStyleElement(int line, int offset, int textFrom, QString text,
                        std::vector<uint8_t> styles) const;

    TEditorBuffer& FBuffer;
    TSynEditSpellCheck& FChecker;
    bool FHtml;
    std::vector<int> FTextStyles;
    std::vector<int> FEntityStyles;
    bool FDirty = true;
    std::pair<int, int> FMarked{0, 0};
    std::vector<std::pair<int, int>> FMarkedColumns;
    unsigned FMarkedGeneration = 0;
};
