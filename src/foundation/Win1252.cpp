/*
 * Converts between Windows-1252 bytes and UTF-16 with two lookup tables built once on first use: a
 * 256-entry one for decoding and a reverse one indexed by UTF-16 unit for encoding. Encode and
 * EncodeLines share one loop, and CanEncode uses the same reverse table.
 */
#include "foundation/Win1252.h"

#include <array>
#include <cstdint>

namespace {

// 0x80..0x9F; the undefined bytes keep their C1 control.
constexpr std::array<char16_t, 32> HighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of every character up to U+2122 (the highest one the code page
// holds), -1 for none: encoding is one look-up per character.
constexpr char16_t TableEnd = 0x2123;

// Identity for 0x00–0x7F and 0xA0–0xFF, then HighTable fills 0x80–0x9F; a C1 code point not listed
// in HighTable stays -1 and encodes as '?'.
const std::array<int16_t, TableEnd>& ByteTable() {
    static const std::array<int16_t, TableEnd> table = [] {
        std::array<int16_t, TableEnd> t{};
        t.fill(-1);
        for (int u = 0; u < 0x80; ++u)
            t[u] = static_cast<int16_t>(u);
        for (int u = 0xA0; u < 0x100; ++u)
            t[u] = static_cast<int16_t>(u);
        for (int i = 0; i < 32; ++i)
            t[HighTable[i]] = static_cast<int16_t>(0x80 + i);
        return t;
    }();
    return table;
}

// Units from TableEnd up, surrogates included, have no byte.
int ByteFor(char16_t u) {
    return u < TableEnd ? ByteTable()[u] : -1;
}

// Encodes text; a '\n' becomes `lineBreak` when one is given.
QByteArray EncodeText(const QString& text, QByteArrayView lineBreak, qsizetype* unmappable) {
    const std::array<int16_t, TableEnd>& table = ByteTable();
    const qsizetype size = text.size();
    const bool breaks = !lineBreak.isEmpty();
    qsizetype extra = 0;
    // Each '\n' grows by lineBreak.size() - 1 bytes: "a\nb" with "\r\n" needs 3 + 1 = 4.
    if (breaks && lineBreak.size() > 1) extra = text.count(u'\n') * (lineBreak.size() - 1);
    QByteArray out(size + extra, Qt::Uninitialized);
    qsizetype bad = 0;
    qsizetype n = 0;
    char* dst = out.data();
    const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = src[i];
        // Without a line break, '\n' goes through the table and stays byte 0x0A.
        if (u == u'\n' && breaks) {
            for (char c : lineBreak)
                dst[n++] = c;
            continue;
        }
        int b = u < TableEnd ? table[u] : -1;
        // A lone surrogate also yields one '?', counted in bad.
        if (b < 0) {
            ++bad;
            b = '?';
            // A surrogate pair is one character: one '?' for both halves.
            if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(src[i + 1])) ++i;
        }
        dst[n++] = static_cast<char>(b);
    }
    // Fewer bytes than allocated when surrogate pairs collapse into one '?'.
    out.truncate(n);
    if (unmappable) *unmappable = bad;
    return out;
}

} // namespace

namespace Win1252 {

QString Decode(const char* data, qsizetype size) {
    // One UTF-16 unit per byte, so the output length always equals size.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = (b >= 0x80 && b < 0xA0) ? HighTable[b - 0x80] : char16_t(b);
        return t;
    }();
    QString out(size, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const auto* src = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = table[src[i]];
    return out;
}

QString Decode(const QByteArray& bytes) {
    return Decode(bytes.constData(), bytes.size());
}

QByteArray Encode(const QString& text, qsizetype* unmappable) {
    return EncodeText(text, QByteArrayView(), unmappable);
}

QByteArray EncodeLines(const QString& text, QByteArrayView lineBreak, qsizetype* unmappable) {
    return EncodeText(text, lineBreak, unmappable);
}

bool CanEncode(QChar ch) {
    return ByteFor(ch.unicode()) >= 0;
}

// Checks each UTF-16 unit, so any text with a surrogate pair returns false.
bool CanEncode(const QString& text) {
    for (QChar ch : text)
        if (ByteFor(ch.unicode()) < 0) return false;
    return true;
}

} // namespace Win1252
