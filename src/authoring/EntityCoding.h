#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class THtmlCharTable;

// Conversions between characters and named references, and the mail address
// encoding that writes an address as a list of numbers for a small script.

// Reference ("&auml;") -> character code, 0 when unknown.
using TCodeLookup = std::function<char32_t(const QString&)>;

// Every character of 160 .. 255 that the conversion group names becomes its reference.
QString EncodeHtmlLine(const QString& line, const THtmlCharTable& table);

// Every "&" followed by a ";" within the next nine characters whose
// reference `lookup` knows becomes its character; the rest stays as it is
// (numeric references too). References longer than ten characters are never
// looked up.
QString DecodeEntities(const QString& text, const TCodeLookup& lookup);

// The run of characters around the caret (`caretChar` counted from 1) that
// "HTML entity to character" converts: back to a blank, control or ">",
// forward to a blank, control or "<". Columns from 1, end exclusive.
struct TCharRun {
    int Begin = 1;
    int End = 1;
    bool Empty() const { return End <= Begin; }
};
TCharRun EntityRunAt(const QString& line, int caretChar);

// The number list of a mail address: `key` (128 .. 255) and every UTF-16
// unit of the address XOR the key, all in decimal, joined by ":".
QString EncodeMail(const QString& address, int key);
// Reads such a list back (apostrophes around it are dropped); empty when it
// holds no ":" or the key's low byte is 0. Unreadable numbers count 0.
QString DecodeNumberList(const QString& text);

// The script lines that write the mail link (placeholders "%indent%" and
// "%tab%" still in them). The link text goes into a script string, so its
// backslashes and apostrophes are escaped and its line breaks become blanks.
QStringList MailScriptLines(const QString& linkText, const QString& numberList);
