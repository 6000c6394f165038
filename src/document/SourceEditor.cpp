/*
 * Implements the editor behind each document in three layers. TSciEditorBuffer turns the program's
 * 1-based line and column, counted in UTF-16 units, into the component's UTF-8 byte positions and
 * back; on long lines it keeps a few remembered column marks so that counting starts near the
 * place asked for. TSciControl clears the component's key map, runs the layout's editor commands,
 * and keeps ten bookmarks as markers, a squiggle indicator for spelling and optional zero-padded
 * line numbers as margin texts. TSourceEditor wraps the control in a plain widget, passes its
 * signals, shortcut checks and keys on, and prints. Every edit reports itself through SCN_MODIFIED
 * before it happens, so TSciEditorBuffer::TextChanging can move or drop column marks while the old
 * text can still be counted.
 */
#include "document/SourceEditor.h"

#include "document/SciControl.h"

#include "document/FileTypes.h"
#include "document/TextSearch.h"
#include "keyboard/EditorCommands.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciprinter.h>

#include <cstdlib>
#include <memory>

namespace {

// CRLF is replaced before lone CR: the other order would turn each CRLF into two breaks.
// "a\r\nb\rc" becomes "a\nb\nc", which matches the Unix line ends the control is set to.
QString NormalizeBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Only Shift, Ctrl and Alt count, so a key matches the layout whatever keypad or Meta state comes
// with it. Shift+Tab arrives as Backtab and is turned back into Tab plus Shift. The keypad Enter
// is treated as Return.
int KeyCombination(const QKeyEvent* e) {
    int key = e->key();
    Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        mods |= Qt::ShiftModifier;
    }
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    return key | int(mods);
}

// Commands that edit the text (the 500s and 600s of the editor's commands).
bool ChangesText(uint16_t command) {
    // The range tests depend on the numeric order of the EditorCmd constants. A new text-changing
    // command outside these ranges must be added here, or a read-only document would still run it.
    return (command >= EditorCmd::DeleteLastChar && command <= EditorCmd::InsertLine) ||
           command == EditorCmd::Cut || command == EditorCmd::Paste ||
           (command >= EditorCmd::BlockIndent && command <= EditorCmd::ShiftTab) ||
           command == EditorCmd::UpperCase || command == EditorCmd::LowerCase;
}

// True for a key the component should insert as typed text. Control characters and DEL are left to
// the layout. Ctrl alone or Alt alone makes a shortcut, while both together count as typing.
bool IsPlainText(const QKeyEvent* e) {
    const QString text = e->text();
    if (text.isEmpty()) return false;
    if (text[0].unicode() < 0x20 || text[0].unicode() == 0x7F) return false;
    const auto mods = e->modifiers();
    // AltGr arrives as Ctrl+Alt on some systems and still types a character.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) return false;
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) return false;
    return true;
}

// Bookmark slot n uses marker BookmarkMarkerBase + n. The constructor defines these markers and
// SetBookmark adds them.
constexpr int BookmarkMarkerBase = 10; // markers 10..19; 0..9 stay free for other uses
// The first indicator the component leaves to its users.
constexpr int SpellIndicator = 8;

} // namespace

// ---------------------------------------------------------------------------
// TSciEditorBuffer

int TSciEditorBuffer::LineCount() const {
    // The component counts an empty text as one line, so the clamps below to [1, LineCount()]
    // always have a valid range.
    return static_cast<int>(FEditor->SendScintilla(QsciScintilla::SCI_GETLINECOUNT));
}

// `from` and `to` are byte positions and should lie on character boundaries, or the UTF-8 decoding
// sees a cut sequence. The buffer has one extra byte for the terminating NUL the component writes,
// and truncate removes it again.
QString TSciEditorBuffer::TextRange(long from, long to) const {
    if (to <= from) return QString();
    QByteArray buf(to - from + 1, '\0');
    FEditor->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, from, to, buf.data());
    buf.truncate(to - from);
    return QString::fromUtf8(buf);
}

// With wrapping or folding, display lines and document lines differ, so both ends are converted
// with SCI_DOCLINEFROMVISIBLE and then clamped to 1-based document lines. The bottom is the line
// at first + shown, so a partly shown last line is included.
std::pair<int, int> TSciEditorBuffer::VisibleLines() const {
    const long first = FEditor->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    const long shown = FEditor->SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
    const long top = FEditor->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE, first);
    const long bottom =
        FEditor->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE, first + shown);
    const int lines = LineCount();
    return {std::clamp(static_cast<int>(top) + 1, 1, lines),
            std::clamp(static_cast<int>(bottom) + 1, 1, lines)};
}

// Returns one style per UTF-16 unit so that the result lines up with QString indices. UTF-8
// continuation bytes are skipped, and a lead byte of 0xF0 or above starts a character outside the
// basic plane, which takes two units. For "aé😀" the 7 bytes give 4 entries: a, é, 😀, 😀.
std::vector<uint8_t> TSciEditorBuffer::RangeStyles(long start, long end) const {
    std::vector<uint8_t> styles;
    // The lexer styles as the text is shown; text below the styled part is styled now.
    const long styled = FEditor->SendScintilla(QsciScintilla::SCI_GETENDSTYLED);
    // Styling is brought up to `end` before the styles are read. Without it, text below the
    // painted part would report the default style.
    if (styled < end) FEditor->SendScintilla(QsciScintilla::SCI_COLOURISE, styled, end);
    if (end <= start) return styles;
    const auto* bytes = reinterpret_cast<const unsigned char*>(
        FEditor->SendScintilla(QsciScintilla::SCI_GETRANGEPOINTER, start, end - start));
    styles.reserve(static_cast<size_t>(end - start));
    for (long i = 0; i < end - start; ++i) {
        const unsigned char b = bytes[i];
        if ((b & 0xC0) == 0x80) continue; // continuation bytes belong to their character
        const auto style =
            static_cast<uint8_t>(FEditor->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, start + i));
        styles.push_back(style);
        if (b >= 0xF0) styles.push_back(style); // two UTF-16 units
    }
    return styles;
}

// Without a lexer there are no styles to report, so an empty vector comes back, the same as for a
// line out of range.
std::vector<uint8_t> TSciEditorBuffer::LineStyles(int line) const {
    if (!FEditor->lexer() || line < 1 || line > LineCount()) return {};
    return RangeStyles(FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1),
                       FEditor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line - 1));
}

std::vector<uint8_t> TSciEditorBuffer::LinePartStyles(int line, int from, int to) const {
    if (!FEditor->lexer() || line < 1 || line > LineCount()) return {};
    const auto [start, end] = PartRange(line, from, to);
    return RangeStyles(start, end);
}

// Turns the 1-based UTF-16 columns from..to of a line into byte positions, and writes the column
// actually used back into `from`. A column between the two halves of a surrogate pair has no byte
// position, which FromSci shows by not giving the same column back. Then `from` moves left and
// `to` moves right. On "x😀y" (😀 at columns 2 and 3), from=3 becomes 2 and to=3 becomes 4. Columns
// in virtual space are not adjusted. The end is never before the start.
std::pair<long, long> TSciEditorBuffer::PartRange(int line, int& from, int to) const {
    auto position = [&](int& column, int inside) {
        column = std::max(column, 1);
        TSciPos at = ToSci({column, line});
        // Between the halves of a pair there is no position.
        if (column > 1 && at.Virtual == 0 && FromSci(at.Pos) != TBufferCoord{column, line}) {
            column += inside;
            at = ToSci({column, line});
        }
        return at.Pos;
    };
    const long start = position(from, -1);
    return {start, std::max(start, position(to, 1))};
}

void TSciEditorBuffer::ClearSpellMarks(long start, long end) {
    // FillSpellMarks does not choose the indicator itself; it relies on this call having made
    // SpellIndicator the current one.
    FEditor->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, SpellIndicator);
    FEditor->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, start, end - start);
}

// Each mark's Char and Length are UTF-16 columns of `line`. A mark that becomes empty after
// conversion is skipped, for instance one lying wholly past the line end, where ToSci gives the
// line end for both ends.
void TSciEditorBuffer::FillSpellMarks(int line, const std::vector<TSpellMark>& marks) {
    for (const TSpellMark& m : marks) {
        const long from = ToSci({m.Char, line}).Pos;
        const long to = ToSci({m.Char + m.Length, line}).Pos;
        if (to > from)
            FEditor->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, from, to - from);
    }
}

// Replaces all spelling marks of one line: the whole line is cleared first, which also selects the
// indicator for the fill.
void TSciEditorBuffer::SetSpellMarks(int line, const std::vector<TSpellMark>& marks) {
    if (line < 1 || line > LineCount()) return;
    ClearSpellMarks(FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1),
                    FEditor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line - 1));
    FillSpellMarks(line, marks);
}

void TSciEditorBuffer::SetSpellMarksIn(int line, int from, int to,
                                       const std::vector<TSpellMark>& marks) {
    if (line < 1 || line > LineCount()) return;
    // A mark that reaches over the part's edge is cleared in the part only:
    // the part is chosen to end between words, so only a changed text leaves
    // such a rest, and the rest is marked anew once it is in the window.
    const auto [start, end] = PartRange(line, from, to);
    ClearSpellMarks(start, end);
    FillSpellMarks(line, marks);
}

// Walks the indicator's runs from `pos`: SCI_INDICATOREND gives where the current run, set or
// clear, stops. A result that does not move forward or passes `end` is cut to `end`, so the loop
// always finishes. Each set run becomes a 1-based column and a length in UTF-16 units.
std::vector<TEditorBuffer::TSpellMark> TSciEditorBuffer::SpellMarkRuns(long pos, long end) const {
    std::vector<TSpellMark> marks;
    while (pos < end) {
        const bool on =
            FEditor->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, SpellIndicator, pos) != 0;
        long next = FEditor->SendScintilla(QsciScintilla::SCI_INDICATOREND, SpellIndicator, pos);
        if (next <= pos || next > end) next = end;
        if (on) {
            const int from = FromSci(pos).Char;
            marks.push_back({from, FromSci(next).Char - from});
        }
        pos = next;
    }
    return marks;
}

std::vector<TEditorBuffer::TSpellMark> TSciEditorBuffer::SpellMarks(int line) const {
    if (line < 1 || line > LineCount()) return {};
    return SpellMarkRuns(FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1),
                         FEditor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line - 1));
}

std::vector<TEditorBuffer::TSpellMark> TSciEditorBuffer::SpellMarksIn(int line, int from,
                                                                      int to) const {
    // `from` and `to` are 1-based UTF-16 columns, adjusted as in PartRange.
    if (line < 1 || line > LineCount()) return {};
    const auto [start, end] = PartRange(line, from, to);
    // A mark that begins before the part counts from its start.
    long pos = start;
    // Moving back to the run's start, but never before the line's start, means a returned mark can
    // begin left of `from`. Its Char and Length then describe the whole mark, not just the part
    // inside the range.
    if (pos > 0 &&
        FEditor->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, SpellIndicator, pos) != 0)
        pos = std::max(
            FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1),
            FEditor->SendScintilla(QsciScintilla::SCI_INDICATORSTART, SpellIndicator, pos));
    return SpellMarkRuns(pos, end);
}

// Lines up to this many bytes are marked whole; a longer one where it is shown.
constexpr long LongLineBytes = 1L << 14;
// Text either side of the window that is marked along (a short scroll finds it marked).
constexpr long ShownSlackBytes = 1L << 10;

// Gives the 1-based columns of a line worth marking now. Lines up to LongLineBytes, and any line
// while the editor is hidden, come back whole as {1, length + 1}. For a longer line the bytes at
// the left and right edge of its first display row are taken, widened by ShownSlackBytes on each
// side, and moved to character boundaries.
std::pair<int, int> TSciEditorBuffer::ShownColumns(int line) const {
    if (line < 1 || line > LineCount()) return {1, 1};
    const long start = FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1);
    const long end = FEditor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line - 1);
    if (end - start <= LongLineBytes || !FEditor->isVisible()) return {1, LineLength(line) + 1};
    const long y = FEditor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, start);
    const long width = FEditor->viewport()->width();
    long first = FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINT, 0UL, y);
    long last = FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINT,
                                       static_cast<unsigned long>(width), y);
    // The window may show the line wrapped or not at all: then around the caret.
    if (first < start || last > end || last < first) {
        first = last =
            std::clamp(FEditor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS), start, end);
    }
    // Rounds a byte position up to the next character boundary: SCI_POSITIONBEFORE finds the start
    // of the character containing or before `pos`, and SCI_POSITIONAFTER the boundary after it. A
    // position that is already a boundary stays where it is.
    auto boundary = [&](long pos) {
        if (pos <= start) return start;
        if (pos >= end) return end;
        return FEditor->SendScintilla(
            QsciScintilla::SCI_POSITIONAFTER,
            FEditor->SendScintilla(QsciScintilla::SCI_POSITIONBEFORE, pos));
    };
    // For a 20000-byte line showing bytes 5000..5200, the part becomes about 3976..6224 bytes
    // before rounding, then is turned into columns.
    first = boundary(first - ShownSlackBytes);
    last = boundary(last + ShownSlackBytes);
    return {FromSci(first).Char, FromSci(last).Char};
}

// Like PartRange, this may change `from` to the column the text actually starts at.
QString TSciEditorBuffer::LinePart(int line, int& from, int to) const {
    if (line < 1 || line > LineCount()) return QString();
    const auto [start, end] = PartRange(line, from, to);
    return TextRange(start, end);
}

QString TSciEditorBuffer::LineText(int line) const {
    if (line < 1 || line > LineCount()) return QString();
    const long start = FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1);
    const long end = FEditor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line - 1);
    return TextRange(start, end);
}

QString TSciEditorBuffer::Text() const {
    // Read with the length: the text may hold NUL, where a C string would end.
    const long length = FEditor->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    if (length <= 0) return QString();
    const auto* bytes = reinterpret_cast<const char*>(
        FEditor->SendScintilla(QsciScintilla::SCI_GETCHARACTERPOINTER));
    return QString::fromUtf8(bytes, length);
}

// The whole text is replaced in one undo step, unlike LoadText, which resets the undo history. The
// caret goes back to the same line and column. SetCaretXY clamps it when the new text is shorter.
void TSciEditorBuffer::SetText(const QString& text) {
    const QByteArray bytes = NormalizeBreaks(text).toUtf8();
    const TBufferCoord caret = CaretXY();
    FEditor->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    FEditor->SendScintilla(QsciScintilla::SCI_TARGETWHOLEDOCUMENT);
    FEditor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()),
                           bytes.constData());
    FEditor->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
    SetCaretXY(caret);
}

// Goes through the same break normalisation as every other way text enters the buffer.
void TSciEditorBuffer::LoadText(const QString& text) {
    LoadUtf8(NormalizeBreaks(text).toUtf8());
}

// Returns the text of at most about `maxBytes` bytes from the start. A cut inside a character is
// rounded up to the next boundary, so up to three bytes more can come back. An empty text or a
// `maxBytes` of 0 or less gives "".
QString TSciEditorBuffer::TextHead(long maxBytes) const {
    const long length = FEditor->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    long end = std::min(length, maxBytes);
    if (end <= 0) return QString();
    if (end < length)
        end =
            FEditor->SendScintilla(QsciScintilla::SCI_POSITIONAFTER,
                                   FEditor->SendScintilla(QsciScintilla::SCI_POSITIONBEFORE, end));
    const auto* bytes = reinterpret_cast<const char*>(
        FEditor->SendScintilla(QsciScintilla::SCI_GETRANGEPOINTER, 0L, end));
    return QString::fromUtf8(bytes, end);
}

void TSciEditorBuffer::LoadUtf8(const QByteArray& bytes) {
    // Every byte goes in with its length, NUL included. The history is
    // forgotten anyway: it does not keep a copy of the text meanwhile.
    FEditor->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 0L);
    // The component reports an insertion with its text, and QScintilla copies
    // that text twice on the way (the bytes, and UTF-16 for accessibility):
    // for a whole file, four times its size at once. The load goes in
    // unreported and is told afterwards as one change.
    const long events = FEditor->SendScintilla(QsciScintilla::SCI_GETMODEVENTMASK);
    FEditor->SendScintilla(QsciScintilla::SCI_SETMODEVENTMASK, 0L);
    // With the event mask at 0 the SCN_MODIFIED handler in the constructor does not run. So the
    // column marks are adjusted here: marks on the first line fall back to its start and the rest
    // are dropped.
    TextChanging(0);
    // These two flags let the signals below fire only when there was, or is, text or more than one
    // line. Loading empty text into an empty buffer stays silent.
    const bool hadText = FEditor->SendScintilla(QsciScintilla::SCI_GETLENGTH) > 0;
    const bool hadLines = FEditor->SendScintilla(QsciScintilla::SCI_GETLINECOUNT) > 1;
    FEditor->SendScintilla(QsciScintilla::SCI_CLEARALL);
    FEditor->SendScintilla(QsciScintilla::SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()),
                           bytes.constData());
    FEditor->SendScintilla(QsciScintilla::SCI_SETMODEVENTMASK, events);
    // The component did not report the load, so textChanged and linesChanged are emitted by hand
    // for the listeners of the control.
    if (hadText || !bytes.isEmpty()) emit FEditor->textChanged();
    if (hadLines || FEditor->SendScintilla(QsciScintilla::SCI_GETLINECOUNT) > 1)
        emit FEditor->linesChanged();
    FEditor->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 1L);
    // The load cannot be undone and leaves an unmodified document with the caret at the start.
    FEditor->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    FEditor->SendScintilla(QsciScintilla::SCI_SETSAVEPOINT);
    FEditor->SendScintilla(QsciScintilla::SCI_GOTOPOS, 0L);
}

// Marks further apart than this are not worth moving along with an edit
// before them: counting from the line start again is as cheap.
constexpr long MarkReach = 1L << 16;

// `slot` < 0 takes the mark with the smallest Used value, which is the one touched longest ago.
// FClock counts up on each call, so the latest mark always has the largest Used.
void TSciEditorBuffer::Remember(long line0, long pos, long units, int slot) const {
    if (slot < 0) {
        // The mark used least lately makes room.
        slot = 0;
        for (int i = 1; i < static_cast<int>(FMarks.size()); ++i)
            if (FMarks[static_cast<size_t>(i)].Used < FMarks[static_cast<size_t>(slot)].Used)
                slot = i;
    }
    FMarks[static_cast<size_t>(slot)] = TColumnMark{line0, pos, units, ++FClock};
}

// Counts the UTF-16 units from a line's start to byte `pos`, starting from the nearest remembered
// mark on the same line when that is closer than the line start. The count then goes forward or
// backward from it. Positions at least MarkReach bytes into the line are remembered. For a mark at
// byte 70000 with 69000 units, a call for byte 70100 counts only 100 bytes and then moves that
// mark there.
long TSciEditorBuffer::UnitsBefore(long line0, long lineStart, long pos) const {
    // The nearest place of a known count on this line; the line start counts 0.
    long fromPos = lineStart;
    long fromUnits = 0;
    int slot = -1;
    for (int i = 0; i < static_cast<int>(FMarks.size()); ++i) {
        const TColumnMark& m = FMarks[static_cast<size_t>(i)];
        if (m.Line != line0 || std::abs(m.Pos - pos) >= std::abs(fromPos - pos)) continue;
        fromPos = m.Pos;
        fromUnits = m.Units;
        slot = i;
    }
    const long units =
        pos >= fromPos
            ? fromUnits + FEditor->SendScintilla(QsciScintilla::SCI_COUNTCODEUNITS, fromPos, pos)
            : fromUnits - FEditor->SendScintilla(QsciScintilla::SCI_COUNTCODEUNITS, pos, fromPos);
    // A mark close by moves along (the caret as it is typed or moved);
    // a place far from every mark takes a mark of its own.
    if (pos - lineStart >= MarkReach)
        Remember(line0, pos, units, slot >= 0 && std::abs(fromPos - pos) < MarkReach ? slot : -1);
    return units;
}

// The inverse of UnitsBefore: the mark whose count is nearest to `units` is the start, and
// SCI_POSITIONRELATIVECODEUNITS walks the rest. It only reads the marks and never adds one.
long TSciEditorBuffer::PositionOfUnits(long line0, long lineStart, long units) const {
    long fromPos = lineStart;
    long fromUnits = 0;
    for (const TColumnMark& m : FMarks)
        if (m.Line == line0 && std::abs(m.Units - units) < std::abs(fromUnits - units)) {
            fromPos = m.Pos;
            fromUnits = m.Units;
        }
    // An exact hit needs no call to the component, and this covers column 1, which is the line
    // start itself.
    if (fromUnits == units) return fromPos;
    // Both directions end on the same character boundary (or both fail inside
    // a surrogate pair), so the start chosen does not change the result.
    return FEditor->SendScintilla(QsciScintilla::SCI_POSITIONRELATIVECODEUNITS, fromPos,
                                  units - fromUnits);
}

// Must run before the component inserts or deletes at byte `pos`, while the text between `pos` and
// each mark can still be counted as it was. It is called from SCN_MODIFIED's before-insert and
// before-delete, and from LoadUtf8.
void TSciEditorBuffer::TextChanging(long pos) {
    for (TColumnMark& m : FMarks) {
        // Text changed after a mark leaves its line start and count as they are.
        if (m.Line < 0 || pos >= m.Pos) continue;
        const long lineStart = FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, m.Line);
        // A change on an earlier line can shift the mark's line number, so that mark is dropped. A
        // change more than MarkReach bytes before it is not worth following, so it is dropped too.
        if (pos < lineStart || m.Pos - pos >= MarkReach) {
            m.Line = -1;
            continue;
        }
        // The text up to `pos` is not touched by the change, so the mark stays valid when it moves
        // back to `pos` with the units between `pos` and its old place subtracted.
        m.Units -= FEditor->SendScintilla(QsciScintilla::SCI_COUNTCODEUNITS, pos, m.Pos);
        m.Pos = pos;
    }
}

// The line is clamped to the text and the column to at least 1. A column up to the line's length +
// 1 becomes a real position. Anything further is the line end plus virtual space. On "abc", column
// 4 gives the end with virtual 0, and column 6 gives the end with virtual 2.
TSciEditorBuffer::TSciPos TSciEditorBuffer::ToSci(TBufferCoord c) const {
    const int lines = LineCount();
    const int line0 = std::clamp(c.Line, 1, lines) - 1;
    const long start = FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line0);
    const long end = FEditor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line0);
    const long units = UnitsBefore(line0, start, end);
    const long col0 = std::max(0, c.Char - 1);
    if (col0 <= units) return {PositionOfUnits(line0, start, col0), 0};
    return {end, col0 - units};
}

// `virtualSpace` is added as columns past the line end, so ToSci(FromSci(p, v)) gives back p and
// v.
TBufferCoord TSciEditorBuffer::FromSci(long pos, long virtualSpace) const {
    const long line0 = FEditor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, pos);
    const long start = FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line0);
    const long units = UnitsBefore(line0, start, pos);
    return TBufferCoord{static_cast<int>(units + virtualSpace + 1), static_cast<int>(line0 + 1)};
}

// Counted in UTF-16 units; 0 for a line out of range.
int TSciEditorBuffer::LineLength(int line) const {
    if (line < 1 || line > LineCount()) return 0;
    const long start = FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1);
    const long end = FEditor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line - 1);
    return static_cast<int>(UnitsBefore(line - 1, start, end));
}

// Spaces and tabs are single bytes, so a byte walk finds where the indentation ends.
QString TSciEditorBuffer::LeadingWhitespace(int line) const {
    if (line < 1 || line > LineCount()) return QString();
    const long start = FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1);
    const long end = FEditor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line - 1);
    long pos = start;
    while (pos < end) {
        const long ch = FEditor->SendScintilla(QsciScintilla::SCI_GETCHARAT, pos);
        if (ch != ' ' && ch != '\t') break;
        ++pos;
    }
    return TextRange(start, pos);
}

// Column 1 is the minimum. The line end + 1 is the maximum unless the caret may stand past the
// line end; then any column is kept as virtual space.
TBufferCoord TSciEditorBuffer::Clamp(TBufferCoord c) const {
    c.Line = std::clamp(c.Line, 1, LineCount());
    c.Char = std::max(c.Char, 1);
    if (!CaretPastEol()) c.Char = std::min(c.Char, LineLength(c.Line) + 1);
    return c;
}

// The main selection's virtual space is included, so the column can be greater than LineLength +
// 1.
TBufferCoord TSciEditorBuffer::CaretXY() const {
    const long pos = FEditor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const long main = FEditor->SendScintilla(QsciScintilla::SCI_GETMAINSELECTION);
    const long v = FEditor->SendScintilla(QsciScintilla::SCI_GETSELECTIONNCARETVIRTUALSPACE, main);
    return FromSci(pos, v);
}

// Only the main selection's caret and anchor are looked at, so for a column selection these are
// its two corners in text order.
TBufferCoord TSciEditorBuffer::BlockBegin() const {
    const long main = FEditor->SendScintilla(QsciScintilla::SCI_GETMAINSELECTION);
    const TBufferCoord caret = CaretXY();
    const long apos = FEditor->SendScintilla(QsciScintilla::SCI_GETANCHOR);
    const long av =
        FEditor->SendScintilla(QsciScintilla::SCI_GETSELECTIONNANCHORVIRTUALSPACE, main);
    return std::min(caret, FromSci(apos, av));
}

TBufferCoord TSciEditorBuffer::BlockEnd() const {
    const long main = FEditor->SendScintilla(QsciScintilla::SCI_GETMAINSELECTION);
    const TBufferCoord caret = CaretXY();
    const long apos = FEditor->SendScintilla(QsciScintilla::SCI_GETANCHOR);
    const long av =
        FEditor->SendScintilla(QsciScintilla::SCI_GETSELECTIONNANCHORVIRTUALSPACE, main);
    return std::max(caret, FromSci(apos, av));
}

void TSciEditorBuffer::SetCaretXY(TBufferCoord pos) {
    SetSelection(pos, pos);
}

// An anchor or caret outside the text is clamped first. SCI_SETSELECTION takes the caret before
// the anchor. The virtual space goes to selection 0, which is the only one after a clear.
void TSciEditorBuffer::SetSelection(TBufferCoord anchor, TBufferCoord caret) {
    const TSciPos a = ToSci(Clamp(anchor));
    const TSciPos c = ToSci(Clamp(caret));
    // A column selection (or several) would keep its shape: start from one plain selection.
    if (FEditor->SendScintilla(QsciScintilla::SCI_SELECTIONISRECTANGLE) ||
        FEditor->SendScintilla(QsciScintilla::SCI_GETSELECTIONS) > 1)
        FEditor->SendScintilla(QsciScintilla::SCI_CLEARSELECTIONS);
    FEditor->SendScintilla(QsciScintilla::SCI_SETSELECTION, c.Pos, a.Pos);
    FEditor->SendScintilla(QsciScintilla::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, c.Virtual);
    FEditor->SendScintilla(QsciScintilla::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, a.Virtual);
    // Up and Down start from where the program put the caret, not from
    // where the user last moved it.
    FEditor->SendScintilla(QsciScintilla::SCI_CHOOSECARETX);
    FEditor->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
}

// Virtual space at either end adds nothing: only the real text between the two positions is
// returned.
QString TSciEditorBuffer::SelText() const {
    const TSciPos b = ToSci(BlockBegin());
    const TSciPos e = ToSci(BlockEnd());
    return TextRange(b.Pos, e.Pos);
}

// Replaces the bytes between `from` and `to` and leaves an empty selection after the new text.
// `to.Virtual` is not used. Typing at column 6 of "abc" (virtual 2) inserts "  x" for "x". The
// caller opens and closes the undo step around it.
void TSciEditorBuffer::ReplaceRange(TSciPos from, TSciPos to, const QString& text) {
    // The component does not pad virtual space when text replaces a range:
    // pad the way typing there would.
    QString insert = text;
    if (from.Virtual > 0) insert.prepend(QString(from.Virtual, u' '));
    const QByteArray bytes = NormalizeBreaks(insert).toUtf8();
    FEditor->SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, from.Pos, to.Pos);
    FEditor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()),
                           bytes.constData());
    const long caret = from.Pos + bytes.size();
    FEditor->SendScintilla(QsciScintilla::SCI_SETSELECTION, caret, caret);
    FEditor->SendScintilla(QsciScintilla::SCI_CHOOSECARETX);
    FEditor->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
}

void TSciEditorBuffer::SetSelText(const QString& text) {
    const TSciPos b = ToSci(BlockBegin());
    TSciPos e = ToSci(BlockEnd());
    FEditor->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    ReplaceRange(b, e, text);
    FEditor->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
}

void TSciEditorBuffer::SelectAll() {
    const int last = LineCount();
    SetSelection(TBufferCoord{1, 1}, TBufferCoord{LineLength(last) + 1, last});
}

// With auto-indent, the new line copies the leading blanks up to the caret column: on "    foo"
// with the caret at column 3 the new line starts with two blanks. A selection is replaced by the
// line break.
void TSciEditorBuffer::InsertNewLine() {
    const TBufferCoord b = BlockBegin();
    QString indent;
    if (AutoIndent()) indent = LeadingWhitespace(b.Line).left(b.Char - 1);
    TSciPos from = ToSci(b);
    TSciPos to = ToSci(BlockEnd());
    from.Virtual = 0; // Enter past the line end does not pad the line it leaves
    if (to.Pos == from.Pos) to.Virtual = 0;
    FEditor->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    ReplaceRange(from, to, u'\n' + indent);
    FEditor->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
}

// Options, tab width and right edge live in the control; these buffer methods pass through to it,
// so both ways of setting them share one state.
uint32_t TSciEditorBuffer::Options() const {
    return FEditor->EditorOptions();
}
void TSciEditorBuffer::SetOptions(uint32_t options) {
    FEditor->ApplyOptions(options);
}
int TSciEditorBuffer::TabWidth() const {
    return FEditor->EditorTabWidth();
}
void TSciEditorBuffer::SetTabWidth(int width) {
    FEditor->SetEditorTabWidth(width);
}
int TSciEditorBuffer::RightEdge() const {
    return FEditor->EditorRightEdge();
}
void TSciEditorBuffer::SetRightEdge(int column) {
    FEditor->SetEditorRightEdge(column);
}

// Each BeginUndoBlock needs its EndUndoBlock, or later edits keep joining the open step.
void TSciEditorBuffer::BeginUndoBlock() {
    FEditor->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
}
void TSciEditorBuffer::EndUndoBlock() {
    FEditor->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
}
bool TSciEditorBuffer::CanUndo() const {
    return FEditor->SendScintilla(QsciScintilla::SCI_CANUNDO) != 0;
}
bool TSciEditorBuffer::CanRedo() const {
    return FEditor->SendScintilla(QsciScintilla::SCI_CANREDO) != 0;
}
void TSciEditorBuffer::Undo() {
    FEditor->SendScintilla(QsciScintilla::SCI_UNDO);
}
void TSciEditorBuffer::Redo() {
    FEditor->SendScintilla(QsciScintilla::SCI_REDO);
}

// True once the text differs from the save point, which LoadUtf8, SetModified(false) and saving
// set.
bool TSciEditorBuffer::Modified() const {
    return FEditor->SendScintilla(QsciScintilla::SCI_GETMODIFY) != 0;
}

// Making a document modified without changing its text records an empty container step with token
// 0. The SCN_MODIFIED handler ignores token 0 when that step is undone or redone.
void TSciEditorBuffer::SetModified(bool modified) {
    if (modified)
        RecordUndoStep(0);
    else
        FEditor->SendScintilla(QsciScintilla::SCI_SETSAVEPOINT);
}

// A non-zero token comes back through RecordedStep when this step is undone or redone. That lets a
// change kept outside the text follow the undo history.
void TSciEditorBuffer::RecordUndoStep(int token) {
    // The component leaves its save point with the step and tells so.
    FEditor->SendScintilla(QsciScintilla::SCI_ADDUNDOACTION, static_cast<long>(token), 0L);
}

// ---------------------------------------------------------------------------
// TSciControl

TSciControl::TSciControl(QWidget* parent) : QsciScintilla(parent), FBuffer(this) {
    // Every position conversion and the byte checks in RangeStyles assume that the component
    // stores UTF-8.
    setUtf8(true);
    // Unix line ends match NormalizeBreaks, so the text never holds a CR line end.
    setEolMode(QsciScintilla::EolUnix);
    setAutoIndent(false); // Enter runs our own line break with auto-indent
    // Nothing of the component's own key map may stay: keys come from the layout.
    standardCommands()->clearKeys();
    standardCommands()->clearAlternateKeys();
    SendScintilla(SCI_CLEARALLCMDKEYS);
    // markerDefine with a character draws that digit, so bookmark n shows as "n" in the gutter.
    for (int i = 0; i < 10; ++i)
        markerDefine(static_cast<char>('0' + i), BookmarkMarkerBase + i);
    // Misspelled words: a red wave under the word.
    SendScintilla(SCI_INDICSETSTYLE, SpellIndicator, INDIC_SQUIGGLE);
    // 0x0000FF in blue-green-red order is red.
    SendScintilla(SCI_INDICSETFORE, SpellIndicator, 0x0000FFL); // the component's colours are BGR
    // A click into the gutter sets or clears a bookmark, it does not select lines.
    setMarginSensitivity(0, true);
    setMarginSensitivity(1, true);
    // The component counts margin lines from 0, and the signal counts from 1 like the rest of the
    // program.
    connect(this, &QsciScintilla::marginClicked, this,
            [this](int, int line, Qt::KeyboardModifiers) { emit GutterClicked(line + 1); });
    // Pressing the rectangle modifier during a mouse drag turns the selection into a column
    // selection.
    SendScintilla(SCI_SETMOUSESELECTIONRECTANGULARSWITCH, 1L);
    // Options come before the key strokes so that the default layout runs on an editor that is
    // already set up.
    ApplyOptions(EditorOption::Default);
    SetKeyStrokes(DefaultEditorKeyStrokes());

    connect(this, &QsciScintilla::cursorPositionChanged, this, [this](int, int) { PollStatus(); });
    // UI updates cover caret moves without a cursor signal, scrolling, and repaints. Each one
    // checks the status and fills line-number texts that have newly come into view.
    connect(this, &QsciScintilla::SCN_UPDATEUI, this, [this](int updated) {
        PollStatus();
        UpdateLineNumberTexts();
        if (updated & (SC_UPDATE_V_SCROLL | SC_UPDATE_H_SCROLL)) emit ViewChanged();
    });
    connect(this, &QsciScintilla::linesChanged, this, [this] { UpdateLineNumberTexts(); });
    // The component moves its scroll bar as it scrolls, painted or not.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit ViewChanged(); });
    connect(this, &QsciScintilla::modificationChanged, this,
            [this](bool) { emit StatusChanged(true); });
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int, int, int, int, int, int token, int) {
                // The marks must be adjusted before the text changes; doing it after the change
                // would count the new text.
                if (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))
                    FBuffer.TextChanging(position);
                // Only container steps recorded with a non-zero token by RecordUndoStep are
                // reported on undo and redo.
                if (!(type & SC_MOD_CONTAINER) || token == 0) return;
                if (type & SC_PERFORMED_UNDO) emit RecordedStep(token, true);
                if (type & SC_PERFORMED_REDO) emit RecordedStep(token, false);
            });
}

// Called often; it emits StatusChanged only when the caret's line, column or overtype mode differ
// from the last call, which keeps the status bar from being redrawn for nothing.
void TSciControl::PollStatus() {
    const TBufferCoord caret = FBuffer.CaretXY();
    const bool overtype = SendScintilla(SCI_GETOVERTYPE) != 0;
    if (caret != FLastCaret || overtype != FLastOvertype) {
        FLastCaret = caret;
        FLastOvertype = overtype;
        emit StatusChanged(false);
    }
}

void TSciControl::SetLineNumbers(bool show, bool leadingZeros, int digits) {
    FDigits = std::max(1, digits);
    FLeadingZeros = show && leadingZeros;
    // The component counts lines only without zeros: with them the margin
    // shows texts of our own, kept for the lines in view.
    setMarginType(0, FLeadingZeros ? TextMarginRightJustified : NumberMargin);
    // Texts left from an earlier leading-zero mode would otherwise stay attached to their lines.
    if (!FLeadingZeros) SendScintilla(SCI_MARGINTEXTCLEARALL);
    setMarginLineNumbers(0, show && !FLeadingZeros);
    if (show)
        setMarginWidth(0, QString(FDigits + 1, u'9'));
    else
        setMarginWidth(0, 0);
    UpdateLineNumberTexts();
}

void TSciControl::UpdateLineNumberTexts() {
    if (!FLeadingZeros) return;
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    const long first =
        SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE));
    // With a small window, 100 lines are still filled in advance, so a short scroll does not show
    // empty margin lines.
    const long onScreen = std::max(SendScintilla(SCI_LINESONSCREEN), 100L);
    const long last =
        std::min(lines - 1, SendScintilla(SCI_DOCLINEFROMVISIBLE,
                                          SendScintilla(SCI_GETFIRSTVISIBLELINE) + onScreen));
    for (long line = first; line <= last; ++line) {
        const QByteArray text = QByteArray::number(line + 1).rightJustified(FDigits, '0');
        // Setting a text repaints the margin: only what changed.
        if (LineNumberText(static_cast<int>(line + 1)).toLatin1() != text) {
            SendScintilla(SCI_MARGINSETTEXT, static_cast<uintptr_t>(line), text.constData());
            SendScintilla(SCI_MARGINSETSTYLE, static_cast<uintptr_t>(line),
                          static_cast<long>(STYLE_LINENUMBER));
        }
    }
}

// Returns "" while the margin is hidden. Without zeros the number is computed; with zeros it is
// read back from the margin text, so a line not yet filled gives "".
QString TSciControl::LineNumberText(int line) const {
    if (marginWidth(0) == 0) return QString();
    if (!FLeadingZeros) return QString::number(line);
    // A first call with a null buffer returns the length, and the second fills a buffer one byte
    // longer for the NUL.
    const long length = SendScintilla(SCI_MARGINGETTEXT, static_cast<uintptr_t>(line - 1),
                                      static_cast<const char*>(nullptr));
    QByteArray buf(static_cast<qsizetype>(length) + 1, '\0');
    SendScintilla(SCI_MARGINGETTEXT, static_cast<uintptr_t>(line - 1), buf.data());
    buf.truncate(static_cast<qsizetype>(length));
    return QString::fromLatin1(buf);
}

bool TSciControl::InsertMode() const {
    return SendScintilla(SCI_GETOVERTYPE) == 0;
}

// FLayoutKeys collects every bound combination, editor commands or not, so keyPressEvent can tell
// whether F6 and F7 are free. FKeys takes only editor commands, and the first stroke in list order
// wins for a combination.
void TSciControl::SetKeyStrokes(const TKeyStrokes& strokes) {
    FKeys.clear();
    FLayoutKeys.clear();
    for (const TKeyStroke& k : strokes) {
        if (k.Key == 0) continue;
        const int combination = KeyCodes::QtCombination(k.Key, k.Shift);
        FLayoutKeys.insert(combination);
        if (!IsEditorCommand(k.Command)) continue;
        // The first stroke in list order answers a key.
        if (combination && !FKeys.contains(combination)) FKeys.insert(combination, k.Command);
    }
}

uint16_t TSciControl::CommandForKey(int qtCombination) const {
    return FKeys.value(qtCombination, 0);
}

// FOptions is stored first, so code that reads the options during this call sees the new set.
// Virtual space is always allowed in column selections, and for the caret only with ScrollPastEol.
// Alt or else Super starts a column selection with the mouse.
void TSciControl::ApplyOptions(uint32_t options) {
    using namespace EditorOption;
    FOptions = options;
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS,
                  (options & ScrollPastEol) ? long(SCVS_RECTANGULARSELECTION | SCVS_USERACCESSIBLE)
                                            : long(SCVS_RECTANGULARSELECTION));
    SendScintilla(SCI_SETRECTANGULARSELECTIONMODIFIER,
                  (options & AltSetsColumnMode) ? long(SCMOD_ALT) : long(SCMOD_SUPER));
    setWhitespaceVisibility((options & ShowSpecialChars) ? WsVisible : WsInvisible);
    setEolVisibility(options & ShowSpecialChars);
    setIndentationsUseTabs(!(options & TabsToSpaces));
    setBackspaceUnindents(options & SmartTabDelete);
    // The value 1 stops scrolling at the last line; ScrollPastEof turns it off.
    SendScintilla(SCI_SETENDATLASTLINE, (options & ScrollPastEof) ? 0L : 1L);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, (options & AutoSizeMaxScrollWidth) ? 1L : 0L);
    SendScintilla(SCI_SETCARETSTYLE,
                  (options & NoCaret) ? long(CARETSTYLE_INVISIBLE) : long(CARETSTYLE_LINE));
    const Qt::ScrollBarPolicy policy =
        (options & HideShowScrollbars) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    setVerticalScrollBarPolicy(policy);
    // Setting the caret again clamps it: with the caret at column 10 on a three-character line, it
    // moves to column 4.
    if (!(options & ScrollPastEol)) {
        // Leave virtual space when it is no longer allowed.
        const TBufferCoord c = FBuffer.CaretXY();
        if (c.Char > FBuffer.LineLength(c.Line) + 1) FBuffer.SetCaretXY(c);
    }
}

// A width below 1 becomes 1; indentation steps follow the tab width.
void TSciControl::SetEditorTabWidth(int width) {
    FTabWidth = std::max(1, width);
    setTabWidth(FTabWidth);
    setIndentationWidth(FTabWidth);
}

// A column of 0 or less hides the edge line; the value is kept as given.
void TSciControl::SetEditorRightEdge(int column) {
    FRightEdge = column;
    if (column > 0) {
        setEdgeMode(EdgeLine);
        setEdgeColumn(column);
    } else {
        setEdgeMode(EdgeNone);
    }
}

// A slot is set only while its handle still finds a marker; once the marker is gone, markerLine
// gives -1.
bool TSciControl::BookmarkSet(int slot) const {
    const TMark& m = FBookmarks[static_cast<size_t>(slot)];
    return m.Handle >= 0 && markerLine(m.Handle) >= 0;
}

// Setting a slot again on the line where it already is clears it. On another line the old marker
// is removed and the slot moves. The caret column is kept, so GotoBookmark returns to it.
void TSciControl::SetBookmark(int slot) {
    TMark& m = FBookmarks[static_cast<size_t>(slot)];
    const TBufferCoord caret = FBuffer.CaretXY();
    if (m.Handle >= 0) {
        const bool sameLine = markerLine(m.Handle) == caret.Line - 1;
        markerDeleteHandle(m.Handle);
        m.Handle = -1;
        if (sameLine) return; // setting it again on its line removes it
    }
    m.Handle = markerAdd(caret.Line - 1, BookmarkMarkerBase + slot);
    m.Char = caret.Char;
}

// Always leaves the slot set, on the line clamped into the text and at a column of at least 1.
void TSciControl::SetBookmarkAt(int slot, TBufferCoord at) {
    ClearBookmark(slot);
    TMark& m = FBookmarks[static_cast<size_t>(slot)];
    m.Handle =
        markerAdd(std::clamp(at.Line, 1, FBuffer.LineCount()) - 1, BookmarkMarkerBase + slot);
    m.Char = std::max(1, at.Char);
}

void TSciControl::ClearBookmark(int slot) {
    TMark& m = FBookmarks[static_cast<size_t>(slot)];
    if (m.Handle >= 0) markerDeleteHandle(m.Handle);
    m.Handle = -1;
}

// Returns the lowest slot whose marker is on the 1-based `line`, or -1.
int TSciControl::BookmarkOnLine(int line) const {
    for (int slot = 0; slot < 10; ++slot)
        if (BookmarkSet(slot) &&
            markerLine(FBookmarks[static_cast<size_t>(slot)].Handle) == line - 1)
            return slot;
    return -1;
}

// {0, 0} tells a free slot, since real coordinates start at 1.
TBufferCoord TSciControl::BookmarkPos(int slot) const {
    if (!BookmarkSet(slot)) return TBufferCoord{0, 0};
    const TMark& m = FBookmarks[static_cast<size_t>(slot)];
    return TBufferCoord{m.Char, markerLine(m.Handle) + 1};
}

void TSciControl::GotoBookmark(int slot) {
    const TMark& m = FBookmarks[static_cast<size_t>(slot)];
    if (m.Handle < 0) return;
    const int line = markerLine(m.Handle);
    if (line < 0) return;
    // The remembered column may no longer fit the line; SetCaretXY clamps it unless virtual space
    // is allowed.
    FBuffer.SetCaretXY(TBufferCoord{m.Char, line + 1});
}

void TSciControl::SelectWordAtCaret() {
    // The program's word characters, the same as whole-word searches use.
    const TBufferCoord caret = FBuffer.CaretXY();
    // WordBounds is given a 0-based index, and its bounds are turned back into 1-based columns.
    // Nothing is selected when the caret is not on a word.
    const auto [begin, end] = TextSearch::WordBounds(FBuffer.LineText(caret.Line), caret.Char - 1);
    if (end > begin)
        FBuffer.SetSelection(TBufferCoord{begin + 1, caret.Line},
                             TBufferCoord{end + 1, caret.Line});
}

void TSciControl::ChangeCase(bool upper) {
    // Without a selection the word at the caret is used; with no word there, nothing changes.
    if (!FBuffer.SelAvail()) SelectWordAtCaret();
    if (!FBuffer.SelAvail()) return;
    const TBufferCoord anchor = FBuffer.BlockBegin();
    const QString text = FBuffer.SelText();
    // The whole text at once: "ß" becomes "SS", letters outside the basic
    // plane change too. The selection then covers the changed text.
    const QString changed = upper ? text.toUpper() : text.toLower();
    // When the case is already right, the text, the undo history and the modified flag stay as
    // they are.
    if (changed == text) return;
    FBuffer.SetSelText(changed);
    // After SetSelText the caret stands after the new text, so selecting from the old start covers
    // it even when its length changed.
    FBuffer.SetSelection(anchor, FBuffer.CaretXY());
}

// End goes to the last non-blank character, or, when the caret is already there, to the true line
// end past the trailing blanks. On "ab  " a caret at column 1 goes to column 3, and from column 3
// to column 5. With `extend`, the anchor and its virtual space stay where they are.
void TSciControl::EnhancedEnd(bool extend) {
    const TBufferCoord caret = FBuffer.CaretXY();
    // The trailing blanks are looked for from the line's end: a long line is not read whole.
    const long start = SendScintilla(SCI_POSITIONFROMLINE, caret.Line - 1);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, caret.Line - 1);
    long pos = end;
    while (pos > start) {
        const long ch = SendScintilla(SCI_GETCHARAT, pos - 1);
        if (ch != ' ' && ch != '\t') break;
        --pos;
    }
    const int lastNonBlank = FBuffer.FromSci(pos).Char - 1;
    const int length = lastNonBlank + static_cast<int>(end - pos); // the blanks are one byte each
    const int target = (caret.Char == lastNonBlank + 1) ? length + 1 : lastNonBlank + 1;
    if (extend) {
        const long main = SendScintilla(SCI_GETMAINSELECTION);
        const long apos = SendScintilla(SCI_GETANCHOR);
        const long av = SendScintilla(SCI_GETSELECTIONNANCHORVIRTUALSPACE, main);
        FBuffer.SetSelection(FBuffer.FromSci(apos, av), TBufferCoord{target, caret.Line});
    } else {
        FBuffer.SetCaretXY(TBufferCoord{target, caret.Line});
    }
}

// With SmartTabs, Tab moves to the next word start on the nearest non-empty line above: from the
// caret's column the rest of a word there is skipped, then the blanks. On "int  value" with the
// caret at column 1 that is column 6, so 5 spaces go in. A line above that ends before the caret
// column stops the search.
void TSciControl::SmartTab() {
    const TBufferCoord caret = FBuffer.CaretXY();
    int target = 0;
    if (FOptions & EditorOption::SmartTabs) {
        // The next word start of the nearest non-empty line above.
        for (int l = caret.Line - 1; l >= 1 && target == 0; --l) {
            const QString above = FBuffer.LineText(l);
            if (above.trimmed().isEmpty()) continue;
            int i = caret.Char - 1;
            if (i >= above.size()) break;
            while (i < above.size() && above[i] != u' ' && above[i] != u'\t')
                ++i;
            while (i < above.size() && (above[i] == u' ' || above[i] == u'\t'))
                ++i;
            if (i < above.size()) target = i + 1;
            break;
        }
    }
    QString insert;
    // Without a smart target, TabsToSpaces fills up to the next tab stop: width 2 at column 4
    // inserts one space, and column 5 inserts two. Otherwise a tab character goes in.
    if (target > caret.Char) {
        insert = QString(target - caret.Char, u' ');
    } else if (FOptions & EditorOption::TabsToSpaces) {
        const int col0 = caret.Char - 1;
        insert = QString(FTabWidth - (col0 % FTabWidth), u' ');
    } else {
        insert = QStringLiteral("\t");
    }
    FBuffer.SetSelText(insert);
}

// A selection that ends at column 1 of a later line leaves that line out. All lines change in one
// undo step. A selection then covers the changed lines whole.
void TSciControl::BlockIndent(bool indentLines) {
    const TBufferCoord b = FBuffer.BlockBegin();
    TBufferCoord e = FBuffer.BlockEnd();
    int lastLine = e.Line;
    if (e.Line > b.Line && e.Char == 1) --lastLine;
    const bool hadSelection = FBuffer.SelAvail();
    SendScintilla(SCI_BEGINUNDOACTION);
    for (int l = b.Line; l <= lastLine; ++l) {
        if (indentLines)
            indent(l - 1);
        else
            unindent(l - 1);
    }
    SendScintilla(SCI_ENDUNDOACTION);
    if (hadSelection) {
        const int lastLen = FBuffer.LineLength(lastLine);
        FBuffer.SetSelection(TBufferCoord{1, b.Line}, TBufferCoord{lastLen + 1, lastLine});
    }
}

// Returns true when `command` is an editor command, even one refused because the text is
// read-only, so the key counts as handled. Commands that are unknown return false.
bool TSciControl::ExecuteCommand(uint16_t command) {
    using namespace EditorCmd;
    using namespace EditorOption;
    const bool enhancedHome = FOptions & EnhanceHomeKey;
    const bool enhancedEnd = FOptions & EnhanceEndKey;
    auto send = [this](unsigned int msg) { SendScintilla(msg); };
    // In column mode, a move with a rectangular form uses it; `rect` 0 means the move has none. In
    // line mode each move turns the selection back into whole lines.
    auto extend = [this, &send](unsigned int stream, unsigned int rect) {
        send(FColumnMode && rect ? rect : stream);
        if (FLineMode) SendScintilla(SCI_SETSELECTIONMODE, long(SC_SEL_LINES));
    };
    // The component remembers the column over short lines by itself; without
    // "Keep cursor position" a line that is too short sets the new column.
    const bool forgetColumn = !(FOptions & KeepCaretX) && !(FOptions & ScrollPastEol);
    auto vertical = [&](unsigned int msg) {
        send(msg);
        if (forgetColumn) send(SCI_CHOOSECARETX);
    };
    auto extendVertical = [&](unsigned int stream, unsigned int rect) {
        extend(stream, rect);
        if (forgetColumn) send(SCI_CHOOSECARETX);
    };
    // A read-only text takes no edit, and the caret does not move as if it had.
    if (isReadOnly() && ChangesText(command)) return true;
    // The ten goto-bookmark and set-bookmark commands are consecutive numbers, slot 0 first.
    if (command >= GotoMarker0 && command < GotoMarker0 + 10) {
        GotoBookmark(command - GotoMarker0);
        return true;
    }
    if (command >= SetMarker0 && command < SetMarker0 + 10) {
        SetBookmark(command - SetMarker0);
        return true;
    }
    switch (command) {
    case Left:
        send(SCI_CHARLEFT);
        break;
    case Right:
        send(SCI_CHARRIGHT);
        break;
    case Up:
        vertical(SCI_LINEUP);
        break;
    case Down:
        vertical(SCI_LINEDOWN);
        break;
    case WordLeft:
        send(SCI_WORDLEFT);
        break;
    case WordRight:
        send(SCI_WORDRIGHT);
        break;
    case LineStart:
        send(enhancedHome ? SCI_VCHOME : SCI_HOME);
        break;
    case LineEnd:
        if (enhancedEnd)
            EnhancedEnd(false);
        else
            send(SCI_LINEEND);
        break;
    case PageUp:
        vertical(SCI_PAGEUP);
        break;
    case PageDown:
        vertical(SCI_PAGEDOWN);
        break;
    case PageTop:
        send(SCI_STUTTEREDPAGEUP);
        break;
    case PageBottom:
        send(SCI_STUTTEREDPAGEDOWN);
        break;
    case EditorTop:
        send(SCI_DOCUMENTSTART);
        break;
    case EditorBottom:
        send(SCI_DOCUMENTEND);
        break;
    case SelLeft:
        extend(SCI_CHARLEFTEXTEND, SCI_CHARLEFTRECTEXTEND);
        break;
    case SelRight:
        extend(SCI_CHARRIGHTEXTEND, SCI_CHARRIGHTRECTEXTEND);
        break;
    case SelUp:
        extendVertical(SCI_LINEUPEXTEND, SCI_LINEUPRECTEXTEND);
        break;
    case SelDown:
        extendVertical(SCI_LINEDOWNEXTEND, SCI_LINEDOWNRECTEXTEND);
        break;
    case SelWordLeft:
        extend(SCI_WORDLEFTEXTEND, 0);
        break;
    case SelWordRight:
        extend(SCI_WORDRIGHTEXTEND, 0);
        break;
    case SelLineStart:
        extend(enhancedHome ? SCI_VCHOMEEXTEND : SCI_HOMEEXTEND,
               enhancedHome ? SCI_VCHOMERECTEXTEND : SCI_HOMERECTEXTEND);
        break;
    case SelLineEnd:
        if (enhancedEnd && !FColumnMode)
            EnhancedEnd(true);
        else
            extend(SCI_LINEENDEXTEND, SCI_LINEENDRECTEXTEND);
        break;
    case SelPageUp:
        extendVertical(SCI_PAGEUPEXTEND, SCI_PAGEUPRECTEXTEND);
        break;
    case SelPageDown:
        extendVertical(SCI_PAGEDOWNEXTEND, SCI_PAGEDOWNRECTEXTEND);
        break;
    case SelEditorTop:
        extend(SCI_DOCUMENTSTARTEXTEND, 0);
        break;
    case SelEditorBottom:
        extend(SCI_DOCUMENTENDEXTEND, 0);
        break;
    case SelWord:
        SelectWordAtCaret();
        break;
    case SelectAll:
        send(SCI_SELECTALL);
        break;
    case Copy:
        copy();
        break;
    case Cut:
        cut();
        break;
    case Paste:
        paste();
        break;
    case ScrollUp:
        send(SCI_LINESCROLLUP);
        break;
    case ScrollDown:
        send(SCI_LINESCROLLDOWN);
        break;
    case ToggleMode:
        send(SCI_EDITTOGGLEOVERTYPE);
        // The status bar shows the new mode at once instead of on the next UI update.
        PollStatus();
        break;
    // SCI_CANCEL drops the selection along with the column or line mode.
    case NormalSelect:
        FColumnMode = FLineMode = false;
        SendScintilla(SCI_SETSELECTIONMODE, long(SC_SEL_STREAM));
        SendScintilla(SCI_CANCEL);
        break;
    // Only the flag changes here: the next selecting move uses the column form.
    case ColumnSelect:
        FColumnMode = true;
        FLineMode = false;
        break;
    case LineSelect:
        FLineMode = true;
        FColumnMode = false;
        break;
    case ContextHelp:
        emit HelpRequested();
        break;
    case DeleteLastChar:
        send(SCI_DELETEBACK);
        break;
    case DeleteChar:
        send(SCI_CLEAR);
        break;
    case DeleteWord:
        send(SCI_DELWORDRIGHT);
        break;
    case DeleteLastWord:
        send(SCI_DELWORDLEFT);
        break;
    case DeleteBOL:
        send(SCI_DELLINELEFT);
        break;
    case DeleteEOL:
        send(SCI_DELLINERIGHT);
        break;
    case DeleteLine:
        send(SCI_LINEDELETE);
        break;
    case ClearAll:
        send(SCI_CLEARALL);
        break;
    case LineBreak:
        FBuffer.InsertNewLine();
        break;
    // Breaks the line at the caret (clamped to the line end) and puts the caret back. The rest of
    // the line moves down while the caret stays.
    case InsertLine: {
        const TBufferCoord caret = FBuffer.CaretXY();
        const TBufferCoord at{std::min(caret.Char, FBuffer.LineLength(caret.Line) + 1), caret.Line};
        FBuffer.SetCaretXY(at);
        FBuffer.SetSelText(QStringLiteral("\n"));
        FBuffer.SetCaretXY(caret);
        break;
    }
    case EditorCmd::BlockIndent:
        this->BlockIndent(true);
        break;
    case EditorCmd::BlockUnindent:
        this->BlockIndent(false);
        break;
    // With TabIndent, a selection that reaches over more than one line is indented as a block;
    // otherwise Tab goes through SmartTab.
    case Tab:
        if ((FOptions & TabIndent) && FBuffer.BlockBegin().Line != FBuffer.BlockEnd().Line)
            this->BlockIndent(true);
        else
            SmartTab();
        break;
    case ShiftTab:
        if ((FOptions & TabIndent) && FBuffer.BlockBegin().Line != FBuffer.BlockEnd().Line)
            this->BlockIndent(false);
        else
            send(SCI_BACKTAB);
        break;
    case UpperCase:
        ChangeCase(true);
        break;
    case LowerCase:
        ChangeCase(false);
        break;
    default:
        return false;
    }
    return true;
}

// Accepting ShortcutOverride keeps a key in the editor, ahead of any action shortcut. This covers
// the layout's editor keys and typed text, including AltGr characters. Other keys are ignored here
// so that an action may take them.
bool TSciControl::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Keys of editor commands and plain typing stay in the editor; any
        // other combination may belong to an action.
        if (FKeys.contains(KeyCombination(ke)) || IsPlainText(ke)) {
            e->accept();
            return true;
        }
        e->ignore();
        return false;
    }
    const bool result = QsciScintilla::event(e);
    // ViewChanged fires after the base class has handled the resize or show, when the new size is
    // in effect.
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show) emit ViewChanged();
    return result;
}

// A layout command comes first, so it also wins over a printable key. Plain typing goes to the
// component. F6 and F7 walk the documents only when the layout does not bind them. Any other key
// is ignored and passed to the parent, so the component's own handling never sees it.
void TSciControl::keyPressEvent(QKeyEvent* e) {
    const uint16_t command = FKeys.value(KeyCombination(e), 0);
    if (command) {
        ExecuteCommand(command);
        e->accept();
        return;
    }
    if (IsPlainText(e)) {
        QsciScintilla::keyPressEvent(e);
        return;
    }
    const int combination = KeyCombination(e);
    if ((combination == Qt::Key_F6 || combination == Qt::Key_F7) &&
        !FLayoutKeys.contains(combination)) {
        emit DocumentWalkRequested(combination == Qt::Key_F6 ? -1 : 1);
        e->accept();
        return;
    }
    // A key the layout does not bind does nothing in the editor.
    e->ignore();
}

// ---------------------------------------------------------------------------
// TSourceEditor

TSourceEditor::TSourceEditor(QWidget* parent) : QWidget(parent), FControl(new TSciControl(this)) {
    // The control fills the widget with no margin, and focus given to the widget goes to the
    // control.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FControl);
    setFocusProxy(FControl);
    connect(FControl, &TSciControl::StatusChanged, this, &TSourceEditor::StatusChanged);
    connect(FControl, &TSciControl::HelpRequested, this, &TSourceEditor::HelpRequested);
    connect(FControl, &TSciControl::DocumentWalkRequested, this,
            &TSourceEditor::DocumentWalkRequested);
    connect(FControl, &QsciScintilla::textChanged, this, &TSourceEditor::TextChanged);
    connect(FControl, &TSciControl::ViewChanged, this, &TSourceEditor::ViewChanged);
    connect(FControl, &TSciControl::RecordedStep, this, &TSourceEditor::RecordedStep);
    connect(FControl, &TSciControl::GutterClicked, this, &TSourceEditor::GutterClicked);
}

TSourceEditor::~TSourceEditor() = default;

// The methods from here on pass straight to the control.
TSciEditorBuffer& TSourceEditor::Buffer() {
    return FControl->Buffer();
}
const TSciEditorBuffer& TSourceEditor::Buffer() const {
    return FControl->Buffer();
}
void TSourceEditor::SetKeyStrokes(const TKeyStrokes& strokes) {
    FControl->SetKeyStrokes(strokes);
}
bool TSourceEditor::ExecuteCommand(uint16_t command) {
    return FControl->ExecuteCommand(command);
}
uint16_t TSourceEditor::CommandForKey(int qtCombination) const {
    return FControl->CommandForKey(qtCombination);
}
uint32_t TSourceEditor::EditorOptions() const {
    return FControl->EditorOptions();
}
void TSourceEditor::ApplyOptions(uint32_t options) {
    FControl->ApplyOptions(options);
}
int TSourceEditor::EditorTabWidth() const {
    return FControl->EditorTabWidth();
}
void TSourceEditor::SetEditorTabWidth(int width) {
    FControl->SetEditorTabWidth(width);
}
int TSourceEditor::EditorRightEdge() const {
    return FControl->EditorRightEdge();
}
void TSourceEditor::SetEditorRightEdge(int column) {
    FControl->SetEditorRightEdge(column);
}
void TSourceEditor::SetBookmark(int slot) {
    FControl->SetBookmark(slot);
}
void TSourceEditor::GotoBookmark(int slot) {
    FControl->GotoBookmark(slot);
}
bool TSourceEditor::BookmarkSet(int slot) const {
    return FControl->BookmarkSet(slot);
}
void TSourceEditor::SetBookmarkAt(int slot, TBufferCoord at) {
    FControl->SetBookmarkAt(slot, at);
}
void TSourceEditor::ClearBookmark(int slot) {
    FControl->ClearBookmark(slot);
}
int TSourceEditor::BookmarkOnLine(int line) const {
    return FControl->BookmarkOnLine(line);
}
TBufferCoord TSourceEditor::BookmarkPos(int slot) const {
    return FControl->BookmarkPos(slot);
}

// Looks for a bracket at the caret, then just before it, as the component's SCI_BRACEMATCH pairs
// them. When a match exists the caret moves to it and true is returned; otherwise nothing moves
// and false comes back.
bool TSourceEditor::MatchBracket() {
    TSciControl& c = *FControl;
    const long caret = c.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    auto isBracket = [&c](long pos) {
        if (pos < 0 || pos >= c.SendScintilla(QsciScintilla::SCI_GETLENGTH)) return false;
        const int ch = static_cast<int>(c.SendScintilla(QsciScintilla::SCI_GETCHARAT, pos));
        return QByteArrayView("()[]{}<>").contains(static_cast<char>(ch));
    };
    const long at = isBracket(caret) ? caret : isBracket(caret - 1) ? caret - 1 : -1;
    if (at < 0) return false;
    const long match = c.SendScintilla(QsciScintilla::SCI_BRACEMATCH, at, 0L);
    if (match < 0) return false;
    c.Buffer().SetCaretXY(c.Buffer().FromSci(match));
    return true;
}

void TSourceEditor::SetColumnMode() {
    FControl->ExecuteCommand(EditorCmd::ColumnSelect);
}

// The global point just below the line holding `at`, at its x position. Virtual space is not
// counted in x.
QPoint TSourceEditor::ScreenPointBelow(TBufferCoord at) const {
    TSciControl& c = *FControl;
    const long pos = c.Buffer().ToSci(at).Pos;
    const long line = c.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, pos);
    const int x =
        static_cast<int>(c.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, pos));
    const int y =
        static_cast<int>(c.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos) +
                         c.SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, line));
    return c.viewport()->mapToGlobal(QPoint(x, y));
}

// The lexer's default font, when there is one, is the font the text is shown in.
QFont TSourceEditor::TextFont() const {
    if (QsciLexer* lexer = FControl->lexer()) return lexer->defaultFont();
    return FControl->font();
}

namespace {

// The pages of lines `fromLine` .. `toLine` (from 1; 0: the first, the last).
// The component prints every line that a range touches, so the range ends at
// the last line's end, not at the start of the line after it (which would
// print one line too many, and nothing of a single line).
bool PrintPages(TSciControl& c, QsciPrinter& printer, int fromLine, int toLine) {
    const long lines = c.SendScintilla(QsciScintilla::SCI_GETLINECOUNT);
    const long first = fromLine > 0 ? std::min<long>(fromLine, lines) - 1 : 0;
    const long last = toLine > 0 ? std::clamp<long>(toLine, first + 1, lines) - 1 : lines - 1;
    const long start = c.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, first);
    const long stop = c.SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, last);
    c.SendScintilla(QsciScintilla::SCI_SETPRINTWRAPMODE,
                    printer.wrapMode() == QsciScintilla::WrapNone
                        ? long(QsciScintilla::SC_WRAP_NONE)
                        : long(QsciScintilla::SC_WRAP_WORD));
    c.SendScintilla(QsciScintilla::SCI_SETPRINTMAGNIFICATION, long(printer.magnification()));
    QPainter painter(&printer);
    // Returns false only when the painter cannot start on the printer; a page range that draws
    // nothing still returns true.
    if (!painter.isActive()) return false;
    // The page range of the print dialog (0: no limit).
    const int fromPage = printer.fromPage();
    const int toPage = printer.toPage();
    const QRect page(0, 0, printer.width(), printer.height());
    bool anyDrawn = false;
    long pos = start;
    // An empty line still makes a page.
    for (int number = 1; number == 1 || pos < stop; ++number) {
        if (toPage > 0 && number > toPage) break;
        const bool draw = fromPage == 0 || number >= fromPage;
        if (draw && anyDrawn) printer.newPage();
        QRect area = page;
        printer.formatPage(painter, draw, area, number);
        pos = c.SendScintilla(QsciScintilla::SCI_FORMATRANGE, draw ? 1UL : 0UL, &painter, area, pos,
                              stop);
        anyDrawn = anyDrawn || draw;
    }
    return true;
}

} // namespace

// Prints lines `fromLine`..`toLine` with the look asked for. The colour mode, the line-number flag
// and the margin width of `source` are put back afterwards.
bool TSourceEditor::Print(QsciPrinter& printer, int fromLine, int toLine, const TPrintLook& look) {
    // Without highlighting the text is printed from a plain copy in the
    // text's font, so the document keeps its highlighter and styles.
    std::unique_ptr<TSciControl> plain;
    TSciControl* source = FControl;
    // The copy gets the text's font and tab width, and with no lexer it prints unstyled.
    if (!look.Highlight || !FControl->lexer()) {
        plain = std::make_unique<TSciControl>();
        plain->setFont(TextFont());
        plain->setMarginsFont(TextFont());
        plain->SetEditorTabWidth(FControl->EditorTabWidth());
        plain->setMarginType(0, QsciScintilla::NumberMargin);
        plain->Buffer().LoadText(FControl->Buffer().Text());
        source = plain.get();
    }
    // Only the line numbers of the gutter are printed, when asked for.
    const int numbersWidth = source->marginWidth(0);
    const bool numbersShown = source->marginLineNumbers(0);
    const long colourMode = source->SendScintilla(QsciScintilla::SCI_GETPRINTCOLOURMODE);
    source->setMarginType(0, QsciScintilla::NumberMargin);
    source->setMarginLineNumbers(0, look.LineNumbers);
    // With line numbers the margin is wide enough for five digits; without them it is set to zero
    // width.
    source->setMarginWidth(0, look.LineNumbers ? QStringLiteral("99999") : QString());
    if (!look.LineNumbers) source->setMarginWidth(0, 0);
    source->SendScintilla(QsciScintilla::SCI_SETPRINTCOLOURMODE,
                          look.Colors ? long(QsciScintilla::SC_PRINT_COLOURONWHITE)
                                      : long(QsciScintilla::SC_PRINT_BLACKONWHITE));
    const bool printed = PrintPages(*source, printer, fromLine, toLine);
    source->SendScintilla(QsciScintilla::SCI_SETPRINTCOLOURMODE, colourMode);
    source->setMarginLineNumbers(0, numbersShown);
    source->setMarginWidth(0, numbersWidth);
    return printed;
}

bool TSourceEditor::InsertMode() const {
    return FControl->InsertMode();
}
void TSourceEditor::SetReadOnly(bool readOnly) {
    FControl->setReadOnly(readOnly);
}
void TSourceEditor::SetLexer(QsciLexer* lexer) {
    FControl->setLexer(lexer);
}
QsciLexer* TSourceEditor::Lexer() const {
    return FControl->lexer();
}
void TSourceEditor::StyleAll() {
    // The end position -1 styles through to the end of the text.
    FControl->SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
}
int TSourceEditor::StyleAt(TBufferCoord pos) const {
    // A column in virtual space gives the style at the line end.
    return static_cast<int>(
        FControl->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, FControl->Buffer().ToSci(pos).Pos));
}
int TSourceEditor::MarginWidth(int margin) const {
    return FControl->marginWidth(margin);
}
void TSourceEditor::SetLineNumbers(bool show, bool leadingZeros, int digits) {
    FControl->SetLineNumbers(show, leadingZeros, digits);
}
QString TSourceEditor::LineNumberText(int line) const {
    return FControl->LineNumberText(line);
}
// A ShortcutOverride sent to the wrapper goes to the control, and its answer decides. FForwarding
// stops the same event from being sent on again when it comes back up to this widget as the
// control's parent.
bool TSourceEditor::event(QEvent* event) {
    // Whether a key belongs to the editor or to an action is the component's
    // decision, also for keys sent to this widget itself.
    if (event->type() == QEvent::ShortcutOverride && !FForwarding) {
        FForwarding = true;
        QCoreApplication::sendEvent(FControl, event);
        FForwarding = false;
        return event->isAccepted();
    }
    return QWidget::event(event);
}

void TSourceEditor::keyPressEvent(QKeyEvent* event) {
    // A key the component does not take comes back here as its parent.
    if (FForwarding) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The control ignores keys the layout does not bind; while the flag is set, such a key goes to
    // QWidget's handler instead of being sent down again.
    FForwarding = true;
    QCoreApplication::sendEvent(FControl, event);
    FForwarding = false;
}
