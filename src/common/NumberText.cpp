/*
 * Converts between numbers and the edit texts without any widget. Integer texts are read in the
 * notation their prefix chooses, as "_"-separated byte groups. They are written with padding to
 * the bit width, blank grouping or byte-wise parts. Floats are read strictly in a locale and
 * written after rounding to significant digits, with an optional thousands separator, and range
 * messages and clamping follow the same notation rules.
 */
#include "common/NumberText.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"

#include <algorithm>
#include <cmath>

namespace NumberText {

namespace {

int BaseOf(TNumMode mode) {
    switch (mode) {
    case nmHex:
        return 16;
    case nmOctal:
        return 8;
    case nmBin:
        return 2;
    default:
        return 10;
    }
}

bool IsDecimal(TNumMode mode) {
    return mode == nmDecimal || mode == nmZeroDec;
}

// Bits outside 1..32 count as 32.
int EffectiveBits(const TIntFormat& f) {
    return f.Bits <= 0 || f.Bits > 32 ? 32 : f.Bits;
}

// Digits a value of the format's width needs in a notation.
int DigitsForBits(int bits, TNumMode mode) {
    // For 32 bits that is 8 hex, 11 octal or 32 binary digits, and for 8 bits 2, 3 or 8. The
    // decimal modes need no padding, hence 0.
    switch (mode) {
    case nmHex:
        return (bits + 3) / 4;
    case nmOctal:
        return (bits + 2) / 3;
    case nmBin:
        return bits;
    default:
        return 0;
    }
}

// A blank goes before each digit that has a multiple of `every` digits after it, so "1234567" with
// 3 becomes "1 234 567". A text no longer than `every` is returned unchanged.
QString Group(const QString& digits, int every) {
    if (every <= 0 || digits.size() <= every) return digits;
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % every == 0) out += u' ';
        out += digits[i];
    }
    return out;
}

QString Digits(uint64_t magnitude, TNumMode mode, int minDigits) {
    QString s = QString::number(magnitude, BaseOf(mode));
    // Pads with zeros except in nmDecimal, and upper-cases hex letters.
    if (mode != nmDecimal && s.size() < minDigits) s = QString(minDigits - s.size(), u'0') + s;
    return s.toUpper();
}

} // namespace

TNumMode ModeOfPrefix(QChar c) {
    switch (c.unicode()) {
    case u'$':
        return nmHex;
    case u'%':
        return nmOctal;
    case u'!':
        return nmBin;
    default:
        return nmDecimal;
    }
}

QChar PrefixOf(TNumMode mode) {
    switch (mode) {
    case nmHex:
        return u'$';
    case nmOctal:
        return u'%';
    case nmBin:
        return u'!';
    default:
        return QChar();
    }
}

TNumMode InputMode(const QString& text, bool allSelected, QChar typed, const TIntFormat& format) {
    // Without prefixes the format's mode always holds. With prefixes, a first character that is
    // not a prefix means decimal, keeping nmZeroDec when the format has it; a hex format with
    // prefixes therefore reads "12" as decimal twelve.
    if (!format.Prefix) return format.Mode;
    const QChar first = (text.isEmpty() || allSelected) ? typed : text[0];
    const TNumMode m = ModeOfPrefix(first);
    if (m == nmDecimal && IsDecimal(format.Mode)) return format.Mode;
    return m;
}

bool AcceptIntChar(QChar c, TNumMode mode) {
    const char16_t u = c.unicode();
    // Control characters and the blank, all codes below 33, always pass, so editing keys with text
    // and grouping blanks are never refused.
    if (u < 33) return true;
    const bool digit = u >= u'0' && u <= u'9';
    switch (mode) {
    case nmHex:
        return u == u'$' || digit || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
    case nmOctal:
        return u == u'%' || (u >= u'0' && u <= u'7');
    case nmBin:
        return u == u'!' || u == u'0' || u == u'1';
    default:
        return u == u'+' || u == u'-' || digit;
    }
}

TIntRead ReadInt(const QString& text, TNumMode remembered, const TIntFormat& format) {
    TIntRead r;
    r.Mode = remembered;
    QString t = text.trimmed();
    // A lone sign counts as empty text and gives 0 in the remembered notation, with no error.
    if (t == u'+' || t == u'-') t.clear();
    if (t.isEmpty()) return r;
    if (format.Prefix) {
        // With prefixes a text without one is decimal.
        const TNumMode m = ModeOfPrefix(t[0]);
        if (m != nmDecimal) t.remove(0, 1);
        r.Mode = m != nmDecimal ? m : (IsDecimal(format.Mode) ? format.Mode : nmDecimal);
    }
    const int base = BaseOf(r.Mode);
    int64_t value = 0;
    // Each "_" group is one byte of the value, most significant first: "$01_FF" gives 1 * 256 +
    // 255 = 511. A text without "_" is a single group.
    for (QString group : t.split(u'_')) {
        // The text's own grouping blanks are not part of the number.
        group.remove(u' ');
        bool ok = false;
        const int64_t g = group.toLongLong(&ok, base);
        if (!ok) r.ConvertError = true;
        value = value * 256 + (ok ? g : 0);
    }
    r.Value = value;
    return r;
}

QString WriteInt(int64_t value, TNumMode mode, const TIntFormat& f) {
    const int bits = EffectiveBits(f);
    const QString prefix = f.Prefix && !IsDecimal(mode) ? QString(PrefixOf(mode)) : QString();
    if (IsDecimal(mode)) {
        // The magnitude is taken in unsigned arithmetic, so the most negative int64_t needs no
        // signed negation, which would overflow.
        const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
        QString digits = QString::number(magnitude);
        if (mode == nmZeroDec && digits.size() < f.Digits)
            digits = QString(f.Digits - digits.size(), u'0') + digits;
        if (f.Bytes) {
            // Decimal bytes: each byte on its own.
            const int count = (bits - 1) / 8 + 1;
            QStringList parts;
            for (int i = count - 1; i >= 0; --i)
                parts << QString::number((uint64_t(value) >> (8 * i)) & 0xFF);
            return parts.join(u'_');
        }
        return (value < 0 ? QStringLiteral("-") : QString()) + Group(digits, f.GroupDigits);
    }
    const uint64_t mask = bits >= 64 ? ~uint64_t(0) : ((uint64_t(1) << bits) - 1);
    // Non-decimal notations show the low `bits` bits as unsigned, so -1 with 16 bits is written
    // "$FFFF".
    const uint64_t v = uint64_t(value) & mask;
    if (f.Bytes) {
        const int count = (bits - 1) / 8 + 1;
        // Each byte is padded to its full width in the notation: 500 in hex with 16 bits gives
        // "$01_F4".
        const int byteDigits = DigitsForBits(8, mode);
        QStringList parts;
        for (int i = count - 1; i >= 0; --i)
            parts << Digits((v >> (8 * i)) & 0xFF, mode, byteDigits);
        return prefix + parts.join(u'_');
    }
    // An explicit digit count wins. Otherwise a set bit width pads to its digit count, so Bits 12
    // in hex writes 5 as "$005", and Bits 0 gives no padding.
    const int minDigits = f.Digits > 0 ? f.Digits : (f.Bits > 0 ? DigitsForBits(bits, mode) : 0);
    return prefix + Group(Digits(v, mode, minDigits), f.GroupDigits);
}

QString RangeErrorText(int64_t minValue, int64_t maxValue, TNumMode mode) {
    // Bounds without padding: "$7FFF", not "$00007FFF".
    auto bound = [&](int64_t v) {
        if (IsDecimal(mode)) return QString::number(v);
        return QString(PrefixOf(mode)) + QString::number(uint64_t(v), BaseOf(mode)).toUpper();
    };
    return FormatSafe(QStringLiteral("%s (%s .. %s)"),
                      {Tr("Range check error"), bound(minValue), bound(maxValue)});
}

// Clamp(150, 100, 1) gives 100, and Clamp(150, 5, 5) gives 150.
int64_t Clamp(int64_t value, int64_t minValue, int64_t maxValue) {
    if (minValue == maxValue) return value;
    return std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

bool AcceptFloatChar(QChar c, const QLocale& locale) {
    const char16_t u = c.unicode();
    if (u < 33) return true;
    if (u >= u'0' && u <= u'9') return true;
    if (u == u'+' || u == u'-' || u == u'E' || u == u'e') return true;
    return locale.decimalPoint() == QString(c);
}

double ReadFloat(const QString& text, double previous, const QLocale& locale) {
    QString t = text;
    t.remove(u' ');
    if (t.isEmpty()) return previous;
    // A lone sign or decimal point is an unfinished entry, not an error.
    if (t.size() == 1 && (t == u'+' || t == u'-' || t == locale.decimalPoint())) return previous;
    QLocale strict = locale;
    // Group separators make the conversion fail, so "1,000" is refused in a locale that groups
    // with ","; infinities and NaN are refused below as well.
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = strict.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        throw EFloatConvertError(
            FormatSafe(Tr("'%s' is not a valid floating point value"), {text}));
    return v;
}

QString WriteFloat(double value, TFloatFormat format, int digits, int decimals,
                   QChar thousandsSeparator, const QLocale& locale) {
    QLocale plain = locale;
    // The locale's own group separator is left out, so only the chosen thousands separator
    // appears.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const int precision = std::clamp(digits, 1, 18);
    // Round to the significant digits first, as the notation asks.
    const double rounded = QString::number(value, 'g', precision).toDouble();
    QString text;
    switch (format) {
    case ffExponent:
        // With precision - 1 decimals after the point, exponent form shows `precision` significant
        // digits.
        text = plain.toString(rounded, 'e', std::max(0, precision - 1));
        break;
    case ffGeneral:
        text = plain.toString(rounded, 'g', precision);
        break;
    case ffFixed:
    case ffNumber:
        text = plain.toString(rounded, 'f', std::clamp(decimals, 0, 18));
        break;
    }
    if (thousandsSeparator.isNull() || format == ffExponent) return text;
    // Thousands separators go into the integer part only.
    const QString point = locale.decimalPoint();
    qsizetype end = text.indexOf(point);
    if (end < 0) end = text.size();
    qsizetype start = (text.startsWith(u'-') || text.startsWith(u'+')) ? 1 : 0;
    // Steps back three digits at a time from the point and stops before a sign: "-1234567.50" with
    // "," becomes "-1,234,567.50".
    for (qsizetype i = end - 3; i > start; i -= 3)
        text.insert(i, thousandsSeparator);
    return text;
}

} // namespace NumberText
