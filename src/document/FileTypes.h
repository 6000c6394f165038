#pragma once

#include "foundation/Types.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// The seven document types and their per-type editor settings.

struct TFileTypeInfo {
    TFileTypes Type;
    const char* Section;          // configuration section and .hlt suffix
    const char* Description;      // translatable
    const char* DefaultTypes;     // extension list, comma-separated, no dots
    const char* FilterMask;       // open/save dialog mask
    const char* DefaultExtension; // without dot
    bool HighlightDefault;
    bool SpellCheck;
};

const TFileTypeInfo& FileTypeInfo(TFileTypes type);
QString FileTypeSection(TFileTypes type);
QString FileTypeDescription(TFileTypes type); // translated

// Bits of TSynEditProperties::Options. The positions are part of the
// configuration file format; bits the editor cannot apply are still kept.
namespace EditorOption {
enum : uint32_t {
    AltSetsColumnMode = 1u << 0,
    AutoIndent = 1u << 1,
    AutoSizeMaxScrollWidth = 1u << 2,
    DisableScrollArrows = 1u << 3,
    DragDropEditing = 1u << 4,
    DropFiles = 1u << 5,
    EnhanceHomeKey = 1u << 6,
    EnhanceEndKey = 1u << 7,
    GroupUndo = 1u << 8,
    HalfPageScroll = 1u << 9,
    HideShowScrollbars = 1u << 10,
    KeepCaretX = 1u << 11,
    NoCaret = 1u << 12,
    NoSelection = 1u << 13,
    RightMouseMovesCursor = 1u << 14,
    ScrollByOneLess = 1u << 15,
    ScrollHintFollows = 1u << 16,
    ScrollPastEof = 1u << 17,
    ScrollPastEol = 1u << 18,
    ShowScrollHint = 1u << 19,
    ShowSpecialChars = 1u << 20,
    SmartTabDelete = 1u << 21,
    SmartTabs = 1u << 22,
    SpecialLineDefaultFg = 1u << 23,
    TabIndent = 1u << 24,
    TabsToSpaces = 1u << 25,
    TrimTrailingSpaces = 1u << 26,
};
// Tab indents a selection of several lines by default (the bits stored in
// older configuration files are kept as they are).
inline constexpr uint32_t Default = 40632723u | TabIndent; // 0x36C0193
} // namespace EditorOption

struct TFontSettings {
    QString Name = QStringLiteral("Courier New");
    int Size = 10;
    int Style = 0; // 1 bold, 2 italic, 4 underline, 8 strike-out
    friend bool operator==(const TFontSettings&, const TFontSettings&) = default;
};

struct TSynEditProperties {
    uint32_t Options = EditorOption::Default;
    int TabWidth = 2;
    int RightEdge = 80;
    bool Highlight = true;
    TFileTypes FileType = ftHtml;
    QString Types;
    TFontSettings Font;
    TColorInt BgColor = RgbInt(255, 255, 255);
    friend bool operator==(const TSynEditProperties&, const TSynEditProperties&) = default;
};

struct TSynGutterProperties {
    bool Visible = true;
    bool ShowLineNumbers = true;
    bool LeadingZeros = false;
    int DigitCount = 4;
    friend bool operator==(const TSynGutterProperties&, const TSynGutterProperties&) = default;
};

TSynEditProperties DefaultEditProperties(TFileTypes type, TColorInt windowColor);

using TEditPropertiesTable = std::array<TSynEditProperties, FileTypeCount>;

// Type of a file by its extension: the first type (in table order) whose list
// holds the lowered extension; ftText when none does.
TFileTypes FileTypeOfExtension(const QString& fileName, const TEditPropertiesTable& props);

// " HTM , Html " -> "htm,html"
QString NormalizeExtensionList(const QString& list);
