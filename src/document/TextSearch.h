#pragma once

// Finding and replacing text in a document, over TEditorBuffer's text and
// coordinates, without any window: the find and replace steps of the
// document window and their tests run on it.

#include "foundation/Types.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <utility>

class TEditorBuffer;

// The option byte of the find and replace dialog.
namespace SearchOption {
enum : uint8_t {
    MatchCase = 1,
    WholeWord = 2,
    Backwards = 4,
    EntireScope = 8,   // from the start of the scope (its end when backwards)
    SelectedOnly = 16, // only inside the selection
    Replace = 32,
    ReplaceAll = 64,
    Prompt = 128, // ask before each replacement
};
} // namespace SearchOption

// The answer to "Replace this match?".
enum TReplaceAction { raCancel = 0, raSkip = 1, raReplace = 2, raReplaceAll = 3 };

struct TSearchRequest {
    QString Find;
    QString Replace;
    uint8_t Options = SearchOption::Prompt;
    // `Find` is a regular expression; `Replace` may then hold \1 .. \9
    // (the groups), \n (a line break) and \\ (a backslash).
    bool RegularExpression = false;
};

struct TSearchResult {
    int Found = 0;    // matches found (and selected or handled)
    int Replaced = 0; // of those, replaced
    int Skipped = 0;  // of those, declined with "No"
    bool Cancelled = false;
    // A single replacement step ended at a declined match: the step runs
    // again to offer the next one. A replace-all never sets it, whatever it counted.
    bool StoppedAtSkip = false;
    QString Error; // the regular expression is invalid (nothing was searched)

    // The count of the design's search-and-replace call: a declined match counts twice.
    int Count() const { return Found + Skipped; }
};

namespace TextSearch {

// Word characters: letters and digits (any script, also outside the basic
// plane), combining marks and "_". The Latin-1 letters that HTML documents
// add to their identifiers are letters here too; "×" and "÷" are not.
bool IsWordChar(char32_t c);
// The word at or just before a 0-based index of a line: [begin, end), empty when none.
std::pair<int, int> WordBounds(const QString& line, int index);
// The word at the caret, or the selected text when there is a selection.
QString WordOrSelection(const TEditorBuffer& buffer);

// Why the pattern cannot be used ("" when it can).
QString PatternError(const TSearchRequest& request);

// Finds the next match in the request's direction and scope and selects it
// (the caret at its end, or at its start when searching backwards).
TSearchResult Find(TEditorBuffer& buffer, const TSearchRequest& request);

using TConfirm = std::function<TReplaceAction(TBufferCoord begin, TBufferCoord end)>;
// Replaces the next match, or with SearchOption::ReplaceAll every match of the
// scope from the start position on, as one undo step. With SearchOption::Prompt
// `confirm` is asked for each match while it is selected; "all" replaces it and
// every further one without asking.
TSearchResult Replace(TEditorBuffer& buffer, const TSearchRequest& request,
                      const TConfirm& confirm = {});

// The replacement text of a regular expression match: \1 .. \9, \n and \\.
QString ExpandReplacement(const QString& replacement, const QStringList& groups);

// Adds an entry at the top of a search history unless it is already in it
// (where it keeps its place); when the history is full the last one drops off.
void AddToHistory(QStringList& history, const QString& entry, int maxCount = 20);

// Where the confirmation box goes: at `below` (the match's column on the line
// under the match); when it would reach past the screen's right edge − 20, its
// right edge goes 20 pixels inside the main window's client area; when it would
// reach past the screen's bottom − 20, it goes its height + 20 above `below`.
QPoint ConfirmPlacement(QPoint below, QSize box, QRect screen, int mainLeft, int mainClientWidth);

} // namespace TextSearch
