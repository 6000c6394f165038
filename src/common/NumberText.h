#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <stdexcept>

// Reading and writing the texts of the number edits (NumberEd.h) without a
// widget: integers in decimal, hexadecimal ("$"), octal ("%") and binary
// ("!") notation, grouped digits and byte-wise texts, and floating-point
// numbers in a locale's notation.

enum TNumMode { nmDecimal, nmHex, nmOctal, nmBin, nmZeroDec };

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// A failed range check of a TRangeEdit.
class EUserRangeError : public std::runtime_error {
public:
    explicit EUserRangeError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// A text that is no floating-point number.
class EFloatConvertError : public std::runtime_error {
public:
    explicit EFloatConvertError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

namespace NumberText {

struct TIntFormat {
    TNumMode Mode = nmDecimal;
    int Digits = 0;      // minimum digit count
    int Bits = 0;        // value width 1 .. 32; 0: 32 bits, and no padding to that width
    bool Prefix = true;  // "$", "%", "!" select and show the notation
    int GroupDigits = 0; // a blank after every n digits from the right
    bool Bytes = false;  // byte by byte, joined by "_"
};

// The notation a prefix character selects; nmDecimal for any other character.
TNumMode ModeOfPrefix(QChar c);
QChar PrefixOf(TNumMode mode); // '\0' for the decimal modes

// The notation typing works in: with prefixes it follows the text's first
// character, or the typed character when the text is empty or fully selected.
TNumMode InputMode(const QString& text, bool allSelected, QChar typed, const TIntFormat& format);
// Whether a typed character is accepted in a notation (control characters always are).
bool AcceptIntChar(QChar c, TNumMode mode);

struct TIntRead {
    int64_t Value = 0;
    TNumMode Mode = nmDecimal; // the notation found
    bool ConvertError = false; // a group could not be read (it counted 0)
};
// Reads a text; `remembered` is the notation used when the text has no prefix.
TIntRead ReadInt(const QString& text, TNumMode remembered, const TIntFormat& format);
// Writes a value in a notation (the format's mode is not used).
QString WriteInt(int64_t value, TNumMode mode, const TIntFormat& format);

// "Range check error (1 .. 32767)" with both bounds in the notation.
QString RangeErrorText(int64_t minValue, int64_t maxValue, TNumMode mode);
// Clamps into [minValue, maxValue]; equal bounds mean no range.
int64_t Clamp(int64_t value, int64_t minValue, int64_t maxValue);

// Floating point
bool AcceptFloatChar(QChar c, const QLocale& locale);
// Reads a text: an empty text or a lone sign or separator keeps `previous`;
// anything else that is no number throws EFloatConvertError.
double ReadFloat(const QString& text, double previous, const QLocale& locale);
QString WriteFloat(double value, TFloatFormat format, int digits, int decimals,
                   QChar thousandsSeparator, const QLocale& locale);

} // namespace NumberText
