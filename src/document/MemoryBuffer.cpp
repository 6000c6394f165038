/*
 * Keeps the text as a list of lines with a caret and an anchor, and carries out the editor
 * buffer's editing rules on them. Each edit first takes a whole-text snapshot through Remember,
 * then changes the lines through ReplaceRange or SplitToLines. Undo and Redo move snapshots
 * between two stacks. Undo blocks nest, and within the outermost block only the first change is
 * snapshotted, so the whole block undoes as one step.
 */
#include "document/MemoryBuffer.h"

namespace {

// CRLF is replaced before lone CR, so "a\r\nb" gives two lines, not three. The result always has
// at least one line: empty text gives one empty line, and a trailing newline gives an empty last
// line.
QStringList SplitToLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

} // namespace

TMemoryBuffer::TMemoryBuffer(const QString& text) : FLines(SplitToLines(text)) {}

QString TMemoryBuffer::LineText(int line) const {
    if (line < 1 || line > LineCount()) return QString();
    return FLines[line - 1];
}

void TMemoryBuffer::Remember() {
    // Inside a block only the first call takes a snapshot. Every new edit drops the redo history.
    if (FUndoDepth > 0) {
        if (FBlockRemembered) return;
        FBlockRemembered = true;
    }
    FUndo.push_back(TSnapshot{FLines, FCaret, FAnchor});
    FRedo.clear();
}

void TMemoryBuffer::BeginUndoBlock() {
    // Only the outermost BeginUndoBlock resets the flag; EndUndoBlock never takes the depth below
    // zero.
    if (FUndoDepth++ == 0) FBlockRemembered = false;
}

void TMemoryBuffer::EndUndoBlock() {
    if (FUndoDepth > 0) --FUndoDepth;
}

void TMemoryBuffer::Undo() {
    if (FUndo.empty()) return;
    FRedo.push_back(TSnapshot{FLines, FCaret, FAnchor});
    const TSnapshot s = FUndo.back();
    FUndo.pop_back();
    FLines = s.Lines;
    FCaret = s.Caret;
    FAnchor = s.Anchor;
    // The buffer is marked modified even if the restored snapshot matches the text as it was last
    // saved.
    FModified = true;
}

void TMemoryBuffer::Redo() {
    if (FRedo.empty()) return;
    FUndo.push_back(TSnapshot{FLines, FCaret, FAnchor});
    const TSnapshot s = FRedo.back();
    FRedo.pop_back();
    FLines = s.Lines;
    FCaret = s.Caret;
    FAnchor = s.Anchor;
    FModified = true;
}

void TMemoryBuffer::SetText(const QString& text) {
    Remember();
    FLines = SplitToLines(text);
    // The old caret stays where it still fits the new text, and any selection collapses to it.
    FCaret = FAnchor = Clamp(FCaret);
    FModified = true;
}

void TMemoryBuffer::LoadText(const QString& text) {
    FLines = SplitToLines(text);
    FCaret = FAnchor = TBufferCoord{1, 1};
    FUndo.clear();
    FRedo.clear();
    FModified = false;
}

// Lines are 1-based and clamped to the existing ones. Columns below 1 become 1, and only without
// CaretPastEol is the column capped at one past the line end.
TBufferCoord TMemoryBuffer::Clamp(TBufferCoord pos) const {
    pos.Line = std::clamp(pos.Line, 1, LineCount());
    pos.Char = std::max(pos.Char, 1);
    if (!CaretPastEol()) pos.Char = std::min(pos.Char, LineLength(pos.Line) + 1);
    return pos;
}

void TMemoryBuffer::SetCaretXY(TBufferCoord pos) {
    FCaret = FAnchor = Clamp(pos);
}

void TMemoryBuffer::SetSelection(TBufferCoord anchor, TBufferCoord caret) {
    FAnchor = Clamp(anchor);
    FCaret = Clamp(caret);
}

QString TMemoryBuffer::SelText() const {
    const TBufferCoord b = BlockBegin();
    const TBufferCoord e = BlockEnd();
    if (b == e) return QString();
    // TBufferCoord holds the column before the line. A one-line selection runs from b up to, but
    // not including, e; across lines the parts are joined with "\n".
    if (b.Line == e.Line) return LineText(b.Line).mid(b.Char - 1, e.Char - b.Char);
    QString out = LineText(b.Line).mid(b.Char - 1);
    for (int l = b.Line + 1; l < e.Line; ++l)
        out += u'\n' + LineText(l);
    out += u'\n' + LineText(e.Line).left(e.Char - 1);
    return out;
}

void TMemoryBuffer::ReplaceRange(TBufferCoord begin, TBufferCoord end, const QString& text) {
    // Example: for line "ab" and begin.Char 5, two blanks are appended, so head is "ab  " and the
    // inserted text starts at column 5.
    QString& first = FLines[begin.Line - 1];
    // A position past the line end is reached by padding with blanks.
    if (first.size() < begin.Char - 1) first += QString(begin.Char - 1 - first.size(), u' ');
    const QString head = first.left(begin.Char - 1);
    const QString& last = FLines[end.Line - 1];
    const QString tail = end.Char - 1 < last.size() ? last.mid(end.Char - 1) : QString();
    const QStringList inserted = SplitToLines(text);
    QStringList replacement;
    for (int i = 0; i < inserted.size(); ++i) {
        QString line = inserted[i];
        if (i == 0) line.prepend(head);
        if (i == inserted.size() - 1) line += tail;
        replacement << line;
    }
    // Lines begin.Line to end.Line inclusive are replaced. At least one new line goes in, because
    // SplitToLines never returns an empty list.
    FLines.erase(FLines.begin() + (begin.Line - 1), FLines.begin() + end.Line);
    for (int i = 0; i < replacement.size(); ++i)
        FLines.insert(begin.Line - 1 + i, replacement[i]);
    // The caret lands after the inserted text and before the kept tail: inserting "xy" after head
    // "ab" leaves it at column 5. For multi-line text it lands after the last inserted line's own
    // characters.
    const int lastLine = begin.Line + static_cast<int>(inserted.size()) - 1;
    const int lastChar = static_cast<int>(inserted.size() == 1 ? head.size() + inserted[0].size()
                                                               : inserted.back().size()) +
                         1;
    FCaret = FAnchor = TBufferCoord{lastChar, lastLine};
    FModified = true;
}

void TMemoryBuffer::SetSelText(const QString& text) {
    Remember();
    ReplaceRange(BlockBegin(), BlockEnd(), text);
}

void TMemoryBuffer::SelectAll() {
    FAnchor = TBufferCoord{1, 1};
    FCaret = TBufferCoord{LineLength(LineCount()) + 1, LineCount()};
}

void TMemoryBuffer::InsertNewLine() {
    Remember();
    const TBufferCoord b = BlockBegin();
    QString indent;
    // Only the indentation left of the caret is copied, so pressing Enter inside leading blanks
    // does not grow the indent.
    if (AutoIndent()) indent = LeadingWhitespace(b.Line).left(b.Char - 1);
    // Enter past the line end does not pad the line it leaves.
    TBufferCoord at = b;
    TBufferCoord to = BlockEnd();
    const int len = LineLength(b.Line);
    // at, and to when there is no selection, are pulled back to the line end, so the break neither
    // pads the line nor removes anything.
    if (at.Char > len + 1) at.Char = len + 1;
    if (to == b) to = at;
    ReplaceRange(at, to, u'\n' + indent);
}

void TMemoryBuffer::SetSpellMarks(int line, const std::vector<TSpellMark>& marks) {
    // An empty list removes the entry, so the map holds only lines that carry marks.
    if (marks.empty())
        FSpellMarks.erase(line);
    else
        FSpellMarks[line] = marks;
}

std::vector<TEditorBuffer::TSpellMark> TMemoryBuffer::SpellMarks(int line) const {
    const auto it = FSpellMarks.find(line);
    return it == FSpellMarks.end() ? std::vector<TSpellMark>{} : it->second;
}
