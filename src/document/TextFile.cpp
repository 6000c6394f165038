/*
 * Converts between file bytes and the editor's text with '\n' between lines. FromBytes chains
 * DetectEncoding (encoding and mark length from the head), Decode, and NormalizeLineBreaks (CR and
 * CR LF become LF while the dominant style is counted). Going out, EncodeLines writes bytes with
 * the style's breaks and an optional mark, and Write streams it slice by slice into
 * SafeFile::WriteAtomically. ReadUtf8 keeps a well-formed UTF-8 file as bytes and normalizes its
 * breaks at byte level with NormalizeUtf8Breaks instead of decoding. WellFormedLength is the one
 * UTF-8 check shared by detection and IsWellFormedUtf8.
 */
#include "document/TextFile.h"

#include "foundation/SafeFile.h"
#include "foundation/Utf16Sniff.h"
#include "foundation/Win1252.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TextFile {

namespace {

// A UTF-8 continuation byte, 10xxxxxx.
bool IsCont(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

// Length of the well-formed UTF-8 sequence at data[i], or 0 when malformed
// or cut off by the end of the block.
int WellFormedLength(const unsigned char* d, qsizetype i, qsizetype n) {
    const unsigned char b = d[i];
    // Whether the k bytes after the lead lie inside the block; a sequence cut off by `n` is
    // reported as malformed.
    auto have = [&](int k) { return i + k < n; };
    // C0 and C1 are never accepted as leads, because they could only start overlong two-byte
    // forms; C3 A9 gives 2.
    if (b >= 0xC2 && b <= 0xDF) return have(1) && IsCont(d[i + 1]) ? 2 : 0;
    // After E0 the second byte must be A0..BF, which rules out overlong three-byte forms.
    if (b == 0xE0)
        return have(2) && d[i + 1] >= 0xA0 && d[i + 1] <= 0xBF && IsCont(d[i + 2]) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        return have(2) && IsCont(d[i + 1]) && IsCont(d[i + 2]) ? 3 : 0;
    // After ED the second byte must be 80..9F, which rules out the encoded surrogates
    // U+D800..U+DFFF.
    if (b == 0xED)
        return have(2) && d[i + 1] >= 0x80 && d[i + 1] <= 0x9F && IsCont(d[i + 2]) ? 3 : 0;
    // After F0 the second byte must be 90..BF, which rules out overlong four-byte forms.
    if (b == 0xF0)
        return have(3) && d[i + 1] >= 0x90 && d[i + 1] <= 0xBF && IsCont(d[i + 2]) &&
                       IsCont(d[i + 3])
                   ? 4
                   : 0;
    if (b >= 0xF1 && b <= 0xF3)
        return have(3) && IsCont(d[i + 1]) && IsCont(d[i + 2]) && IsCont(d[i + 3]) ? 4 : 0;
    // After F4 the second byte must be 80..8F, which keeps code points at or below U+10FFFF.
    if (b == 0xF4)
        return have(3) && d[i + 1] >= 0x80 && d[i + 1] <= 0x8F && IsCont(d[i + 2]) &&
                       IsCont(d[i + 3])
                   ? 4
                   : 0;
    // Continuation bytes 80..BF and F5..FF are never leads.
    return 0;
}

// Stateless keeps each call independent; ConvertInitialBom keeps a leading U+FEFF in the output
// instead of dropping it.
constexpr auto DecoderFlags =
    QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

} // namespace

TDetection DetectEncoding(const QByteArray& bytes) {
    // Only the head is examined, so a malformed byte past DetectionLimit shows up later through
    // Decode's `invalid` flag.
    const qsizetype n = std::min(bytes.size(), DetectionLimit);
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    // A UTF-8 mark decides before any other test.
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) return {seUTF8, 3};
    qsizetype i = 0;
    // Through the ASCII most pages are made of many bytes at a time, noting
    // zero bytes on the way (a head without them is not UTF-16 without a mark).
    bool zeroSeen = false;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // If any byte of the 64 has its high bit set, the loop stops at the start of that block, so
    // the loops below look at its bytes again.
    for (; i + 64 <= n; i += 64) {
        const auto* p = reinterpret_cast<const __m128i*>(d + i);
        const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1),
                      c = _mm_loadu_si128(p + 2), e = _mm_loadu_si128(p + 3);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, e))) != 0) break;
        const __m128i zeros =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, zero), _mm_cmpeq_epi8(b, zero)),
                         _mm_or_si128(_mm_cmpeq_epi8(c, zero), _mm_cmpeq_epi8(e, zero)));
        // Zeros are recorded only for blocks that are wholly ASCII.
        zeroSeen = zeroSeen || _mm_movemask_epi8(zeros) != 0;
    }
#endif
    // The memchr below starts here, so it also covers the block where the SSE2 loop stopped and
    // everything after it.
    const qsizetype zeroScanned = i; // zero bytes before this are in zeroSeen
    // This loop only looks for a high bit; zero bytes it passes over are found by the memchr.
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, d + i, 8);
        if (word & 0x8080808080808080ULL) break;
    }
    // The first byte at or above 0x80 decides: a well-formed sequence there makes the file UTF-8
    // without a mark, anything else ends the UTF-8 test.
    for (; i < n; ++i) {
        if (d[i] < 0x80) continue;
        if (WellFormedLength(d, i, n) > 0) return {seUTF8, 0};
        break;
    }
    // FF and FE are never UTF-8 leads, so a file starting with either UTF-16 mark always gets here
    // from the break above.
    if (n >= 2 && d[0] == 0xFF && d[1] == 0xFE) return {seUTF16LE, 2};
    if (n >= 2 && d[0] == 0xFE && d[1] == 0xFF) return {seUTF16BE, 2};
    // UTF-16 without a mark has zero bytes in its head; most files have none.
    if (!zeroSeen &&
        std::memchr(d + zeroScanned, 0, static_cast<size_t>(n - zeroScanned)) == nullptr)
        return {seAnsi, 0};
    // Read as ANSI, such a file shows its first letter and a NUL after each.
    const QByteArrayView head(bytes.constData(), n);
    // Little-endian is tried first, so a head that fits both orders is read as little-endian.
    if (LooksLikeUtf16WithoutMark(head, false)) return {seUTF16LE, 0};
    if (LooksLikeUtf16WithoutMark(head, true)) return {seUTF16BE, 0};
    return {seAnsi, 0};
}

QString Decode(const QByteArray& bytes, TSynEncoding encoding, qsizetype skip, bool* invalid) {
    // The skip is capped at the size, so a skip past the end decodes to an empty string.
    const QByteArrayView view = QByteArrayView(bytes).sliced(std::min(skip, bytes.size()));
    bool bad = false;
    QString text;
    switch (encoding) {
    case seAnsi:
        // This path never sets `invalid`.
        text = Win1252::Decode(view.data(), view.size());
        break;
    case seUTF8: {
        // The mark was skipped already: a second one is text and must survive.
        QStringDecoder dec(QStringDecoder::Utf8, DecoderFlags);
        text = dec(view);
        bad = dec.hasError();
        break;
    }
    case seUTF16LE:
    case seUTF16BE: {
        QStringDecoder dec(encoding == seUTF16LE ? QStringDecoder::Utf16LE
                                                 : QStringDecoder::Utf16BE,
                           DecoderFlags);
        text = dec(view);
        // An odd byte count leaves half a code unit at the end, which counts as invalid even when
        // the decoder reported no error.
        bad = dec.hasError() || (view.size() % 2) != 0;
        break;
    }
    }
    if (invalid) *invalid = bad;
    return text;
}

QByteArray Encode(const QString& text, TSynEncoding encoding, bool withBom, qsizetype* unmappable) {
    QByteArray out;
    // Reset first so each path leaves it defined; only the ANSI path can raise it.
    if (unmappable) *unmappable = 0;
    switch (encoding) {
    case seAnsi:
        return Win1252::Encode(text, unmappable);
    case seUTF8:
        if (withBom) out = QByteArray("\xEF\xBB\xBF", 3);
        out += text.toUtf8();
        return out;
    case seUTF16LE:
    case seUTF16BE: {
        const qsizetype bom = withBom ? 2 : 0;
        // Two bytes per UTF-16 unit plus two for the mark: "hi" with a mark takes 6 bytes.
        out.resize(bom + text.size() * 2);
        char* dst = out.data();
        if (withBom) {
            // The mark is FF FE for little-endian and FE FF for big-endian.
            dst[0] = encoding == seUTF16LE ? '\xFF' : '\xFE';
            dst[1] = encoding == seUTF16LE ? '\xFE' : '\xFF';
        }
        // The units are written straight into the buffer after the mark, swapped into the
        // requested byte order where needed.
        if (encoding == seUTF16LE)
            qToLittleEndian<quint16>(text.utf16(), text.size(), dst + bom);
        else
            qToBigEndian<quint16>(text.utf16(), text.size(), dst + bom);
        return out;
    }
    }
    // Reached only for a value outside the enum; gives empty bytes.
    return out;
}

qsizetype CountUnmappable(const QString& text, TSynEncoding encoding) {
    // Only Windows-1252 can lack characters; the encoded bytes are thrown away and only the count
    // is kept.
    if (encoding != seAnsi) return 0;
    qsizetype n = 0;
    Win1252::Encode(text, &n);
    return n;
}

QString NormalizeLineBreaks(QString text, TLineBreak* style) {
    const qsizetype n = text.size();
    // The style most breaks of the file use; a tie goes to the one seen first.
    qsizetype counts[4] = {0, 0, 0, 0};
    // `first` holds each style's first position; n stands for never seen and matters only when
    // counts tie.
    qsizetype first[4] = {n, n, n, n};
    auto seen = [&](int kind, qsizetype at) {
        if (counts[kind]++ == 0) first[kind] = at;
    };
    // Up to the first CR nothing moves, and a text without one is not copied.
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype r = 0;
    for (; r < n; ++r) {
        const char16_t c = s[r];
        // Every character above '\r' except U+2028 cannot be a break, so one comparison skips most
        // characters.
        if (c > u'\r' && c != 0x2028) continue;
        if (c == u'\r') break;
        if (c == u'\n')
            seen(lbLF, r);
        else if (c == 0x2028)
            seen(lbLineSeparator, r);
    }
    // CR and CR LF break lines whatever the style: they become LF as they are
    // counted, in the same pass.
    if (r < n) {
        // `text` is a by-value parameter, so writing through data() leaves the caller's string
        // untouched.
        char16_t* d = reinterpret_cast<char16_t*>(text.data());
        // The write index w never passes the read index r, because a CR LF pair shrinks to one LF.
        qsizetype w = r;
        for (; r < n; ++r) {
            const char16_t c = d[r];
            if (c > u'\r' && c != 0x2028) {
                d[w++] = c;
                continue;
            }
            if (c == u'\r') {
                // A CR LF pair counts once, as CR LF and not also as LF; the LF is skipped.
                const bool crlf = r + 1 < n && d[r + 1] == u'\n';
                seen(crlf ? lbCRLF : lbCR, r);
                if (crlf) ++r;
                d[w++] = u'\n';
                continue;
            }
            if (c == u'\n')
                seen(lbLF, r);
            else if (c == 0x2028)
                seen(lbLineSeparator, r);
            d[w++] = c;
        }
        // Drops the tail left over after compaction; e.g. "a\r\nb\rc\n" gives one CR LF at 1, one
        // CR at 4 and one LF at 6, the tie goes to CR LF, and the text becomes "a\nb\nc\n".
        text.truncate(w);
    }
    // When the text has no breaks, every count is 0 and every first position is n, so CR LF stays
    // the result.
    TLineBreak found = lbCRLF;
    for (int k : {lbCRLF, lbLF, lbCR, lbLineSeparator})
        if (counts[k] > counts[found] || (counts[k] == counts[found] && first[k] < first[found]))
            found = static_cast<TLineBreak>(k);
    if (style) *style = found;
    // U+2028 breaks lines only in a file that breaks its lines with it;
    // elsewhere it is a character of the line.
    if (found == lbLineSeparator && counts[lbLineSeparator] > 0) text.replace(QChar(0x2028), u'\n');
    return text;
}

QString ApplyLineBreaks(const QString& text, TLineBreak style) {
    switch (style) {
    case lbLF:
        // With LF the text already has the right breaks.
        return text;
    case lbCR: {
        QString t = text;
        t.replace(u'\n', u'\r');
        return t;
    }
    case lbLineSeparator: {
        QString t = text;
        t.replace(u'\n', QChar(0x2028));
        return t;
    }
    case lbCRLF:
    default: {
        // Every value outside the enum also gets CR LF.
        QString t = text;
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return t;
    }
    }
}

QByteArray EncodeLines(const QString& text, TSynEncoding encoding, bool withBom, TLineBreak style,
                       qsizetype* unmappable) {
    if (unmappable) *unmappable = 0;
    // With LF the text needs no rewriting, so the plain Encode gives the same bytes.
    if (style == lbLF) return Encode(text, encoding, withBom, unmappable);
    // The unit written for each '\n' in UTF-16; with CR LF an LF is added after the CR.
    const char16_t breakChar = style == lbLineSeparator ? char16_t(0x2028) : u'\r';
    switch (encoding) {
    case seAnsi:
        // U+2028 has no byte: that rare pair takes the long way.
        if (style == lbLineSeparator)
            return Encode(ApplyLineBreaks(text, style), encoding, false, unmappable);
        return Win1252::EncodeLines(
            text, style == lbCRLF ? QByteArrayView("\r\n", 2) : QByteArrayView("\r", 1),
            unmappable);
    case seUTF16LE:
    case seUTF16BE: {
        const bool little = encoding == seUTF16LE;
        const qsizetype bom = withBom ? 2 : 0;
        // Under CR LF each '\n' becomes two units: "a\nb" needs 4 units, i.e. 8 bytes plus 2 for a
        // mark.
        const qsizetype units = text.size() + (style == lbCRLF ? text.count(u'\n') : 0);
        // Left uninitialized because `put` fills exactly the counted units.
        QByteArray out(bom + units * 2, Qt::Uninitialized);
        auto* dst = reinterpret_cast<unsigned char*>(out.data());
        auto put = [&](char16_t u) {
            dst[little ? 0 : 1] = static_cast<unsigned char>(u & 0xFF);
            dst[little ? 1 : 0] = static_cast<unsigned char>(u >> 8);
            dst += 2;
        };
        // U+FEFF written through `put` comes out as FF FE or FE FF, the mark of the chosen order.
        if (withBom) put(0xFEFF);
        const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
        for (qsizetype i = 0, n = text.size(); i < n; ++i) {
            const char16_t u = src[i];
            if (u != u'\n') {
                put(u);
            } else {
                put(breakChar);
                if (style == lbCRLF) put(u'\n');
            }
        }
        return out;
    }
    case seUTF8: {
        // Slice by slice into one growing buffer (a slice never ends inside a
        // surrogate pair); a lone surrogate becomes '?', as QString::toUtf8()
        // writes it.
        const QByteArray breakBytes = style == lbCRLF ? QByteArray("\r\n")
                                      : style == lbCR ? QByteArray("\r")
                                                      : QByteArray("\xE2\x80\xA8");
        QByteArray out;
        // A first guess only; the loop grows the buffer as each slice needs.
        out.reserve(text.size() + text.size() / 8 + 16);
        qsizetype used = 0;
        if (withBom) {
            out.resize(3);
            std::memcpy(out.data(), "\xEF\xBB\xBF", 3);
            used = 3;
        }
        // 65536 UTF-16 units per slice.
        constexpr qsizetype Slice = 1 << 16;
        const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype n = text.size();
        qsizetype at = 0;
        while (at < n) {
            qsizetype end = std::min(n, at + Slice);
            // Takes one more unit when the slice would end between the halves of a surrogate pair,
            // so the pair is not written as two '?'.
            if (end < n && QChar::isHighSurrogate(src[end - 1]) && QChar::isLowSurrogate(src[end]))
                ++end;
            // At most three bytes per UTF-16 unit, breaks included.
            const qsizetype need = used + 3 * (end - at);
            // Grows by at least half the current size, so repeated growth stays cheap.
            if (need > out.size()) out.resize(std::max(need, out.size() + out.size() / 2));
            // Recomputed for each slice because the resize may move the buffer.
            auto* d = reinterpret_cast<unsigned char*>(out.data()) + used;
            for (qsizetype i = at; i < end; ++i) {
                const char16_t u = src[i];
                if (u < 0x80) {
                    if (u == u'\n') {
                        for (char c : breakBytes)
                            *d++ = static_cast<unsigned char>(c);
                    } else {
                        *d++ = static_cast<unsigned char>(u);
                    }
                } else if (u < 0x800) {
                    *d++ = static_cast<unsigned char>(0xC0 | (u >> 6));
                    *d++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
                } else if (!QChar::isSurrogate(u)) {
                    *d++ = static_cast<unsigned char>(0xE0 | (u >> 12));
                    *d++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
                    *d++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
                } else if (QChar::isHighSurrogate(u) && i + 1 < end &&
                           QChar::isLowSurrogate(src[i + 1])) {
                    const char32_t c = QChar::surrogateToUcs4(u, src[++i]);
                    *d++ = static_cast<unsigned char>(0xF0 | (c >> 18));
                    *d++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                    *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                    *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
                } else {
                    *d++ = '?';
                }
            }
            // The number of bytes written so far, carried into the next slice.
            used = reinterpret_cast<char*>(d) - out.constData();
            at = end;
        }
        // Drops the headroom left from the estimates.
        out.truncate(used);
        return out;
    }
    }
    // Reached only for an encoding outside the enum.
    return QByteArray();
}

TContent FromBytes(const QByteArray& bytes) {
    TContent c;
    const TDetection det = DetectEncoding(bytes);
    c.Encoding = det.Encoding;
    c.HadBom = det.BomLength > 0;
    // Decode skips the mark and reports replaced bytes into InvalidBytes; the decoded text then
    // goes through break normalization.
    c.Text = NormalizeLineBreaks(Decode(bytes, det.Encoding, det.BomLength, &c.InvalidBytes),
                                 &c.LineBreak);
    return c;
}

bool IsWellFormedUtf8(const char* data, qsizetype size) {
    const auto* d = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size;) {
        // Near the end fewer than eight bytes remain, so the bytes there are checked one by one.
        if (i + 8 <= size) {
            // Eight bytes at a time through the ASCII most pages are made of.
            quint64 word;
            std::memcpy(&word, d + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (d[i] < 0x80) {
            ++i;
            continue;
        }
        const int k = WellFormedLength(d, i, size);
        // A malformed sequence, or one cut off by the end of the data, makes the whole check fail;
        // an empty input is well-formed.
        if (k == 0) return false;
        i += k;
    }
    return true;
}

namespace {

// NormalizeLineBreaks over UTF-8 bytes in place (U+2028 is E2 80 A8).
void NormalizeUtf8Breaks(QByteArray& bytes, TLineBreak* style) {
    const qsizetype n = bytes.size();
    qsizetype counts[4] = {0, 0, 0, 0};
    qsizetype first[4] = {n, n, n, n};
    auto seen = [&](int kind, qsizetype at) {
        if (counts[kind]++ == 0) first[kind] = at;
    };
    auto isSeparator = [&](const char* d, qsizetype r) {
        // All three bytes of E2 80 A8 must lie before the end.
        return r + 2 < n && d[r] == '\xE2' && d[r + 1] == '\x80' && d[r + 2] == '\xA8';
    };
    const char* s = bytes.constData();
    qsizetype r = 0;
    // Until the first CR nothing moves: the breaks are only counted.
    // False at a CR.
    auto look = [&](qsizetype at) {
        const char c = s[at];
        if (c == '\r') return false;
        if (c == '\n')
            seen(lbLF, at);
        else if (isSeparator(s, at))
            seen(lbLineSeparator, at);
        return true;
    };
#if defined(__SSE2__)
    // Sixteen bytes at a time: LFs are counted from a mask; a block with a
    // CR or a separator's lead byte (also the lead of "€") is looked at byte
    // by byte up to that byte.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'),
                  lead = _mm_set1_epi8(static_cast<char>(0xE2));
    while (r + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + r));
        // Bits of the bytes that are CR or E2; a block without either has only LFs to count.
        const unsigned special = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lead))));
        if (special == 0) {
            if (const unsigned lfs =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) {
                // The lowest set bit is the block's first LF, which is the first LF of the text
                // when none was counted before.
                if (counts[lbLF] == 0) first[lbLF] = r + __builtin_ctz(lfs);
                counts[lbLF] += __builtin_popcount(lfs);
            }
            r += 16;
            continue;
        }
        // Just past the first special byte: the bytes before it, LFs included, are counted by
        // `look`, and scanning then continues from there; e.g. an E2 at offset 5 of a block sends
        // bytes r..r+5 through `look`.
        const qsizetype stop = r + __builtin_ctz(special) + 1;
        bool carriage = false;
        for (; r < stop; ++r)
            if (!look(r)) {
                carriage = true;
                break;
            }
        if (carriage) break;
    }
#endif
    // Counts the remaining bytes one by one; it stops with r at the first CR, or at n.
    for (; r < n && look(r); ++r) {
    }
    // The same compaction as in NormalizeLineBreaks; isSeparator reads ahead of r, where no byte
    // has been written yet.
    if (r < n) {
        char* d = bytes.data();
        qsizetype w = r;
        for (; r < n; ++r) {
            const char c = d[r];
            if (c == '\r') {
                const bool crlf = r + 1 < n && d[r + 1] == '\n';
                seen(crlf ? lbCRLF : lbCR, r);
                if (crlf) ++r;
                d[w++] = '\n';
                continue;
            }
            if (c == '\n')
                seen(lbLF, r);
            else if (isSeparator(d, r))
                seen(lbLineSeparator, r);
            d[w++] = c;
        }
        bytes.truncate(w);
    }
    // Chooses the style exactly as NormalizeLineBreaks does.
    TLineBreak found = lbCRLF;
    for (int k : {lbCRLF, lbLF, lbCR, lbLineSeparator})
        if (counts[k] > counts[found] || (counts[k] == counts[found] && first[k] < first[found]))
            found = static_cast<TLineBreak>(k);
    if (style) *style = found;
    if (found == lbLineSeparator && counts[lbLineSeparator] > 0)
        bytes.replace(QByteArrayView("\xE2\x80\xA8", 3), QByteArrayView("\n", 1));
}

} // namespace

bool ReadUtf8(const QString& fileName, TContent& content, QByteArray& utf8, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // The whole file is read into memory at once.
    QByteArray bytes = file.readAll();
    // readAll() can fail after a successful open; that is reported like a failed open.
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    file.close();
    const TDetection det = DetectEncoding(bytes);
    // Detection looks only at the head and at the first non-ASCII byte, so the whole body is
    // checked before it is kept undecoded. A pure-ASCII file is detected as ANSI and takes the
    // other path.
    if (det.Encoding == seUTF8 &&
        IsWellFormedUtf8(bytes.constData() + det.BomLength, bytes.size() - det.BomLength)) {
        // A fresh TContent leaves Text empty and InvalidBytes false.
        content = TContent{};
        content.Encoding = seUTF8;
        content.HadBom = det.BomLength > 0;
        // The mark is removed so `utf8` holds only text.
        if (det.BomLength > 0) bytes.remove(0, det.BomLength);
        NormalizeUtf8Breaks(bytes, &content.LineBreak);
        utf8 = std::move(bytes);
        return true;
    }
    // Also reached by a file detected as UTF-8 that has malformed bytes; FromBytes then reports
    // the replacements in InvalidBytes.
    content = FromBytes(bytes);
    // Frees the raw bytes before the UTF-8 copy is built.
    bytes = QByteArray();
    // Empties content.Text while taking it, so the text is held only as UTF-8.
    utf8 = std::exchange(content.Text, QString()).toUtf8();
    return true;
}

bool Read(const QString& fileName, TContent& content, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    // The file is closed when `file` is destroyed.
    content = FromBytes(bytes);
    return true;
}

bool Write(const QString& fileName, const QString& text, TSynEncoding encoding, bool withBom,
           TLineBreak style, QString* error) {
    // Encoded and written a slice at a time: no encoded copy of the whole
    // text. Slices end between characters, so each encodes as it would
    // within the whole.
    constexpr qsizetype Slice = 1 << 18;
    // An ANSI file never gets a mark.
    const bool bom = withBom && encoding != seAnsi;
    return SafeFile::WriteAtomically(
        fileName,
        [&](const SafeFile::TBlockSink& sink) {
            const qsizetype n = text.size();
            qsizetype at = 0;
            // A do-while, so an empty text still sends one block, which holds the mark when one is
            // wanted.
            do {
                qsizetype end = std::min(n, at + Slice);
                // As in EncodeLines: a slice does not end between the halves of a surrogate pair.
                if (end < n && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()) ++end;
                // Refers to the text's own storage without copying it; it lives only inside this
                // call.
                const QString slice = QString::fromRawData(text.constData() + at, end - at);
                // Only the first slice carries the mark; a block the sink rejects ends the writer
                // with false.
                if (!sink(EncodeLines(slice, encoding, bom && at == 0, style))) return false;
                at = end;
            } while (at < n);
            return true;
        },
        error);
}

QString EncodingDisplayName(TSynEncoding encoding) {
    switch (encoding) {
    case seUTF8:
        return QStringLiteral("UTF-8");
    case seUTF16LE:
        return QStringLiteral("UTF-16LE");
    case seUTF16BE:
        return QStringLiteral("UTF-16BE");
    case seAnsi:
        return QStringLiteral("ANSI Latin 1");
    }
    // An encoding outside the enum has no name.
    return QString();
}

QString EncodingCharsetName(TSynEncoding encoding) {
    switch (encoding) {
    case seUTF8:
        return QStringLiteral("UTF-8");
    case seUTF16LE:
    case seUTF16BE:
        // Both byte orders share one charset name.
        return QStringLiteral("UTF-16");
    case seAnsi:
        return QStringLiteral("ISO-8859-1");
    }
    return QString();
}

} // namespace TextFile
