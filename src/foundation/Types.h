#pragma once

#include <QString>
#include <cstdint>

// Types shared by all subsystems.

enum TFileTypes { ftHtml, ftCss, ftJs, ftPhp, ftVbs, ftPerl, ftText, ftNone };
constexpr int FileTypeCount = 7; // ftHtml .. ftText

// Stored as this number in project files.
enum TSynEncoding { seUTF8 = 0, seUTF16LE = 1, seUTF16BE = 2, seAnsi = 3 };

enum TTextStatus { tsNew, tsOld, tsChange, tsReadOnly, tsClose };

enum TTextChange { tcNone, tcLower, tcUpper };

// Caret and selection positions: Char counts UTF-16 units of the line from 1
// (a tab counts one) and may lie past the line end; Line counts from 1.
struct TBufferCoord {
    int Char = 1;
    int Line = 1;
    friend bool operator==(const TBufferCoord&, const TBufferCoord&) = default;
    friend auto operator<=>(const TBufferCoord& a, const TBufferCoord& b) {
        if (a.Line != b.Line) return a.Line <=> b.Line;
        return a.Char <=> b.Char;
    }
};

struct TTextProps {
    TBufferCoord CursorPos;
    uint16_t TxtLangId = 0;
    int DateFormat = 0;
};

// Colours are 32-bit integers with red in the lowest byte, then green, then blue.
using TColorInt = int32_t;
constexpr TColorInt clNone = 536870911; // 0x1FFFFFFF: no colour

constexpr int RgbInt(int r, int g, int b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr int RedOf(TColorInt c) {
    return c & 0xFF;
}
constexpr int GreenOf(TColorInt c) {
    return (c >> 8) & 0xFF;
}
constexpr int BlueOf(TColorInt c) {
    return (c >> 16) & 0xFF;
}
