#pragma once

#include "authoring/EntityCoding.h"
#include "document/TagMark.h"

#include <QString>
#include <QStringList>

// Work on markup that is already written: the parts of a link or image tag
// for its dialog, the letter case of tags, re-wrapping a block, and the text
// of a document without its tags.

// ---------------------------------------------------------------------------
// The tag editor

// A link or image tag taken apart for its dialog.
struct TTagParts {
    // The attributes written before the address ("<img alt=\"x\" src=..." gives
    // " alt=\"x\""); they go back in front of it unchanged. A tag without an
    // address keeps all its attributes here.
    QString Leading;
    QString Address;    // the value of href (link) or src (image)
    QString Attributes; // the text after the address's closing quote up to ">"
};

// `tag` is the tag's text from "<" to ">".
TTagParts SplitTag(const QString& tag, TTagType type);
// "<img" / "<a" + leading + " src=\"" / " href=\"" + address + "\"" + attributes + ">".
QString BuildTag(TTagType type, const TTagParts& parts);
// The link text as its dialog shows it: line breaks as "|", other controls dropped.
QString LinkTextForDialog(const QString& text);
// And back: every "|" a line break.
QString LinkTextFromDialog(const QString& text);

// ---------------------------------------------------------------------------
// Letter case of tags

// Changes ASCII letters inside tags to lower or upper case. Text between
// tags, attribute values in double quotes and "<!" comments and
// declarations keep their case.
QString ConvertTagCase(const QString& text, bool upper);

// ---------------------------------------------------------------------------
// Re-wrapping a block at the right edge

struct TWrapSettings {
    int StartColumn = 0; // the column counter at the first character
    int Indent = 0;      // blanks before every further line (and the first, see below)
    int RightEdge = 80;
};

// The text re-wrapped: line breaks and runs of blanks become single blanks,
// then lines end at blanks (dropped) or after a ">" before a word, never
// inside a tag or a quoted attribute value. The output starts with the
// indentation unless `text` starts with "<". Lines are joined by '\n'.
QString WrapBlockText(const QString& text, const TWrapSettings& settings);

// ---------------------------------------------------------------------------
// Removing tags

struct TRemoveTagsOptions {
    bool Wrap = true;
    bool UseParagraph = true;
    bool UseNewline = true;
    bool UseHeadLine = true;
    bool UseListLine = true;
    bool UseTableData = true;
    bool ExtraLine = true;
    int LineLength = 80; // 20 .. 250
};

inline constexpr int MinLineLength = 20;
inline constexpr int MaxLineLength = 250;

// The text of a document without its tags, references decoded by `lookup`
// (a no-break space becomes a blank), as lines joined by '\n'. Empty when no
// text is left.
QString RemoveTagsText(const QString& text, const TRemoveTagsOptions& options,
                       const TCodeLookup& lookup);
