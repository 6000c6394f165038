#pragma once

// Row builders of the command catalogue, shared by the files that hold its
// parts. Every row reads as name, caption, hint, tag, category (and default
// key), then how it inserts and what.

#include "authoring/HtStrings.h"

namespace CommandRows {

inline constexpr uint16_t S = 1; // Shift
inline constexpr uint16_t A = 2; // Alt
inline constexpr uint16_t C = 4; // Ctrl

struct TKey {
    uint16_t Key = 0;
    uint16_t Shift = 0;
};

struct THead {
    const char* Name;
    const char* Caption;
    const char* Hint;
    uint16_t Tag;
    const char* Category;
    TKey Key = {};
};

inline TAuthoringCommand Row(const THead& h, TInsertKind kind, const char* open = "",
                             const char* close = "") {
    return {h.Name, nullptr, h.Caption, h.Hint, h.Tag, h.Category, h.Key.Key, h.Key.Shift,
            kind,   open,    close,     0,      "",    atNumber,   "",        0};
}

inline TAuthoringCommand WrapRow(const THead& h, bool inlineMode, const char* open,
                                 const char* close) {
    return Row(h, inlineMode ? ikWrapInline : ikWrapBlock, open, close);
}

inline TAuthoringCommand TextRow(const THead& h, const char* text, int caretShift = 0) {
    TAuthoringCommand c = Row(h, ikText, text);
    c.CaretShift = caretShift;
    return c;
}

inline TAuthoringCommand NumberRow(const THead& h, const char* format, const char* prompt,
                                   TAttrType type, const char* defaultValue,
                                   const char* side = "") {
    TAuthoringCommand c = Row(h, ikNumber, format);
    c.Prompt = prompt;
    c.Side = side;
    c.AttrType = type;
    c.DefaultValue = defaultValue;
    return c;
}

// A value out of a list: a CSS declaration, or (ikChoiceText) an attribute.
inline TAuthoringCommand ListRow(const THead& h, TInsertKind kind, const char* format,
                                 const char* prompt, const char* values, const char* side = "") {
    TAuthoringCommand c = Row(h, kind, format);
    c.Prompt = prompt;
    c.Side = side;
    c.Values = values;
    return c;
}

inline TAuthoringCommand StyleColorRow(const THead& h, const char* format, const char* prompt,
                                       const char* side = "") {
    TAuthoringCommand c = Row(h, ikStyleColor, format);
    c.Prompt = prompt;
    c.Side = side;
    return c;
}

// A file or address chosen in the link dialog: `hint` labels its second
// field; without one a file chooser opens directly.
inline TAuthoringCommand LinkRow(const THead& h, TInsertKind kind, const char* open,
                                 const char* close, const char* title, TLinkFilter filter,
                                 const char* hint = "") {
    TAuthoringCommand c = Row(h, kind, open, close);
    c.Prompt = title;
    c.Label1 = hint;
    c.Filter = filter;
    return c;
}

// The caret ends `lineOffset` lines below the caret's line, at `column`
// (0: one tab step in).
inline TAuthoringCommand SnippetRow(const THead& h, const char* lines, int lineOffset,
                                    int column = 0) {
    TAuthoringCommand c = Row(h, ikSnippet, lines);
    c.CaretShift = lineOffset;
    c.Start1 = column;
    return c;
}

inline TAuthoringCommand TwoNumbersRow(const THead& h, TInsertKind kind, const char* format,
                                       const char* title, const char* label1, int start1,
                                       const char* label2, int start2) {
    TAuthoringCommand c = Row(h, kind, format);
    c.Prompt = title;
    c.Label1 = label1;
    c.Start1 = start1;
    c.Label2 = label2;
    c.Start2 = start2;
    return c;
}

inline TAuthoringCommand SkeletonRow(const THead& h, const char* open, const char* close,
                                     const char* title, const char* label, const char* startText) {
    TAuthoringCommand c = Row(h, ikSkeleton, open, close);
    c.Prompt = title;
    c.Label1 = label;
    c.DefaultValue = startText;
    return c;
}

// Texts asked for and put into the format in place of its "%s".
inline TAuthoringCommand AskRow(const THead& h, TInsertKind kind, const char* format,
                                const char* title, const char* label1, const char* label2 = "",
                                int caretShift = 0) {
    TAuthoringCommand c = Row(h, kind, format);
    c.Prompt = title;
    c.Label1 = label1;
    c.Label2 = label2;
    c.CaretShift = caretShift;
    return c;
}

// The parts of the catalogue, each in action-list order.
std::vector<TAuthoringCommand> EditRows();
std::vector<TAuthoringCommand> MarkupGlobalRows();
std::vector<TAuthoringCommand> StyleRows();
std::vector<TAuthoringCommand> TableRows();
std::vector<TAuthoringCommand> OtherRows();
std::vector<TAuthoringCommand> FrameRows();
std::vector<TAuthoringCommand> FormRows();

} // namespace CommandRows
