#pragma once

#include <QString>
#include <optional>

// File sizes as the file size command writes them: below the base in bytes
// ("999 B"), else with a decimal (kB, MB, GB; base 1000) or binary (KiB, MiB,
// GiB; base 1024) prefix and two, one or no decimals by the size of the number.
QString FormatFileSize(qint64 size, bool decimal, bool comma);
// A size as typed: a number (point or comma before the decimals), an optional
// prefix K, M, G or T, an optional "i" for base 1024, and an optional "B".
std::optional<qint64> ParseFileSize(const QString& text);

// Columns [Begin, End) of a line, counted from 1.
struct TColumnSpan {
    int Begin = 1;
    int End = 1;
    bool Empty() const { return End <= Begin; }
};

// A size written earlier that ends at or next to the caret ("12.3 kB|"):
// the span from its first digit to its "B", when that is 4 to 11 characters
// long. Empty when there is none.
TColumnSpan OldSizeValue(const QString& line, int caretColumn);

// Where a file chooser starts: a folder and, when known, a file.
struct TFileStart {
    QString Folder;
    QString File;
};

// The file size command starts at the link dialogs' last local file (taken
// relative to the document's folder) when it exists, else in the folder of
// the file chosen last, else in the document's folder.
TFileStart SizeFileStart(const QString& lastLocalFile, const QString& lastSizeFile,
                         const QString& textPath);
// The hash commands start in the folder of the file chosen last, else in the document's.
TFileStart HashFileStart(const QString& lastSizeFile, const QString& textPath);
