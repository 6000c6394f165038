#include "tools/FileSearch.h"

#include "common/MsgDialogs.h"
#include "document/TextFile.h"
#include "foundation/AppPaths.h"
#include "foundation/AppVersion.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"
#include "foundation/Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace FileSearch {

namespace {

// How much text is searched between two looks at the stop flag.
constexpr qsizetype ChunkSize = qsizetype(1) << 20;

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c.unicode() == 0x2028;
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// Lower case of every character, keeping every position: case-insensitive
// matching compares both sides in lower case.
QString LowerSameLength(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            dst[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            if (QChar::requiresSurrogates(lower)) {
                dst[i] = QChar(QChar::highSurrogate(lower));
                dst[i + 1] = QChar(QChar::lowSurrogate(lower));
            } else {
                dst[i] = text[i];
                dst[i + 1] = text[i + 1];
            }
            ++i;
        } else {
            dst[i] = QChar(c).toLower();
        }
    }
    return out;
}

bool HasUnpairedSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

bool CanHold(const QString& text, TSynEncoding encoding) {
    return encoding == seAnsi ? Win1252::CanEncode(text) : !HasUnpairedSurrogate(text);
}

// ASCII letters in lower case, every other byte as it is.
constexpr std::array<unsigned char, 256> AsciiLowerTable = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<size_t>(i)] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return t;
}();

bool SameBytes(const unsigned char* hay, const unsigned char* needle, qsizetype m, bool fold) {
    if (!fold) return std::memcmp(hay, needle, static_cast<size_t>(m)) == 0;
    for (qsizetype j = 0; j < m; ++j)
        if (AsciiLowerTable[hay[j]] != needle[j]) return false;
    return true;
}

struct TEnds {
    unsigned char First, Last;         // the needle's first and last byte
    unsigned char FirstFold, LastFold; // 0x20 where that byte is a letter to fold
};

#if defined(__x86_64__) || defined(__i386__)
// Thirty-two places at once; returns the match or -1, and in `i` where it
// stopped (the rest is left to the narrower loops).
__attribute__((target("avx2"))) qsizetype FindBytesAvx2(const unsigned char* hay, qsizetype n,
                                                        qsizetype& i, const unsigned char* needle,
                                                        qsizetype m, bool fold, TEnds ends) {
    const __m256i firstWanted = _mm256_set1_epi8(static_cast<char>(ends.First));
    const __m256i lastWanted = _mm256_set1_epi8(static_cast<char>(ends.Last));
    const __m256i firstFold = _mm256_set1_epi8(static_cast<char>(ends.FirstFold));
    const __m256i lastFold = _mm256_set1_epi8(static_cast<char>(ends.LastFold));
    for (; i + m - 1 + 32 <= n; i += 32) {
        const __m256i a = _mm256_or_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i)), firstFold);
        const __m256i b = _mm256_or_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i + m - 1)), lastFold);
        unsigned bits = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, firstWanted), _mm256_cmpeq_epi8(b, lastWanted))));
        while (bits != 0) {
            const qsizetype at = i + __builtin_ctz(bits);
            if (SameBytes(hay + at, needle, m, fold)) return at;
            bits &= bits - 1;
        }
    }
    return -1;
}

const bool HaveAvx2 = [] {
    __builtin_cpu_init(); // this may run before the runtime's own start-up code
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// The first place at or after `from` where `needle` (in lower case when
// `fold`) is in `hay`, or -1. With `fold` ASCII letters match in either case.
// Many places are tried at once by their first and last byte; only those
// whose both ends match are compared in full.
qsizetype FindBytes(const char* hayChars, qsizetype n, qsizetype from,
                    const QByteArray& needleChars, bool fold) {
    const auto* hay = reinterpret_cast<const unsigned char*>(hayChars);
    const auto* needle = reinterpret_cast<const unsigned char*>(needleChars.constData());
    const qsizetype m = needleChars.size();
    if (m == 0 || n - from < m) return -1;
    // Setting 0x20 makes 'A'-'Z' read as 'a'-'z' and leaves the lower case
    // letter as it is; it is applied only where the needle has a letter.
    auto foldMask = [fold](unsigned char c) -> unsigned char {
        return fold && c >= 'a' && c <= 'z' ? 0x20 : 0;
    };
    const TEnds ends{needle[0], needle[m - 1], foldMask(needle[0]), foldMask(needle[m - 1])};
    qsizetype i = from;
#if defined(__x86_64__) || defined(__i386__)
    if (HaveAvx2) {
        const qsizetype at = FindBytesAvx2(hay, n, i, needle, m, fold, ends);
        if (at >= 0) return at;
    }
#endif
#if defined(__SSE2__)
    const __m128i firstWanted = _mm_set1_epi8(static_cast<char>(ends.First));
    const __m128i lastWanted = _mm_set1_epi8(static_cast<char>(ends.Last));
    const __m128i firstFold = _mm_set1_epi8(static_cast<char>(ends.FirstFold));
    const __m128i lastFold = _mm_set1_epi8(static_cast<char>(ends.LastFold));
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i a =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i)), firstFold);
        const __m128i b = _mm_or_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1)), lastFold);
        unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(a, firstWanted), _mm_cmpeq_epi8(b, lastWanted))));
        while (bits != 0) {
            const qsizetype at = i + __builtin_ctz(bits);
            if (SameBytes(hay + at, needle, m, fold)) return at;
            bits &= bits - 1;
        }
    }
#endif
    for (; i + m <= n; ++i)
        if ((hay[i] | ends.FirstFold) == ends.First &&
            (hay[i + m - 1] | ends.LastFold) == ends.Last && SameBytes(hay + i, needle, m, fold))
            return i;
    return -1;
}

// The next byte at or after `from` (before `to`) that may end a line: '\n',
// '\r', and in UTF-8 the first byte of a line separator (E2 80 A8) or of
// any other character starting with E2. Returns `to` when there is none.
qsizetype NextBreakByte(const char* d, qsizetype from, qsizetype to, bool utf8) {
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i e2 = _mm_set1_epi8(utf8 ? '\xE2' : '\n');
    for (; i + 16 <= to; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, e2))));
        if (bits != 0) return i + __builtin_ctz(bits);
    }
#endif
    for (; i < to; ++i)
        if (d[i] == '\n' || d[i] == '\r' || (utf8 && d[i] == '\xE2')) return i;
    return to;
}

bool IsAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

QByteArray AsciiLower(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out += static_cast<char>(AsciiLowerTable[static_cast<unsigned char>(c.unicode())]);
    return out;
}

// Only the Kelvin sign (U+212A) lowers to an ASCII letter ('k') from outside
// ASCII; Windows-1252 has no such character.
constexpr char KelvinSign[] = "\xE2\x84\xAA";

bool MayHoldKelvinSign(const char* data, qsizetype size, TSynEncoding encoding,
                       const QByteArray& lowNeedle) {
    return encoding == seUTF8 && lowNeedle.contains('k') &&
           ::memmem(data, static_cast<size_t>(size), KelvinSign, 3) != nullptr;
}

// Searching for ASCII text without regard to case in UTF-8 or Windows-1252 bytes.
bool MayContainIgnoringCase(const QByteArray& bytes, const TextFile::TDetection& detection,
                            const QString& needle) {
    if (detection.Encoding == seUTF16LE || detection.Encoding == seUTF16BE) return true;
    if (!IsAscii(needle)) return true;
    const QByteArray lowNeedle = AsciiLower(needle);
    const qsizetype skip = std::min<qsizetype>(detection.BomLength, bytes.size());
    const char* data = bytes.constData() + skip;
    const qsizetype size = bytes.size() - skip;
    return MayHoldKelvinSign(data, size, detection.Encoding, lowNeedle) ||
           FindBytes(data, size, 0, lowNeedle, true) >= 0;
}

// False only when the bytes certainly hold no match, so that most files of a
// search never need decoding: a case-sensitive search text must then appear
// as the bytes of its encoding.
bool MayContain(const QByteArray& bytes, const TextFile::TDetection& detection,
                const TSearchOptions& options) {
    const QString& needle = options.SearchText;
    for (QChar c : needle)
        if (c.isSurrogate() || c.unicode() == 0xFFFD) return true; // decoding may make these
    if (options.IgnoreCase) return MayContainIgnoringCase(bytes, detection, needle);
    qsizetype unmappable = 0;
    const QByteArray encoded = TextFile::Encode(needle, detection.Encoding, false, &unmappable);
    if (unmappable > 0) return false;
    const qsizetype skip = std::min<qsizetype>(detection.BomLength, bytes.size());
    return FindBytes(bytes.constData() + skip, bytes.size() - skip, 0, encoded, false) >= 0;
}

// How a search text is looked for in the bytes of a UTF-8 or Windows-1252
// file without decoding it: every byte of such a file is a whole character
// or part of one character, so the bytes of the search text in the file's
// encoding are at exactly the places where the decoded text holds it.
struct TBytePattern {
    enum TKind {
        bpDecode, // only the decoded text can tell
        bpNone,   // the encoding cannot hold the search text: no match
        bpBytes,
    } Kind = bpDecode;
    QByteArray Bytes; // in lower case with Fold
    bool Fold = false;
};

TBytePattern BytePatternFor(const TSearchOptions& options, TSynEncoding encoding) {
    TBytePattern pattern;
    const QString& needle = options.SearchText;
    if (encoding != seUTF8 && encoding != seAnsi) return pattern;
    for (QChar c : needle)
        if (c.isSurrogate() || c.unicode() == 0xFFFD || IsLineBreak(c)) return pattern;
    if (options.IgnoreCase) {
        // Case folding beyond ASCII is not a matter of single bytes.
        if (!IsAscii(needle)) return pattern;
        pattern.Bytes = AsciiLower(needle);
        pattern.Fold = true;
    } else if (encoding == seUTF8) {
        pattern.Bytes = needle.toUtf8();
    } else {
        qsizetype unmappable = 0;
        pattern.Bytes = Win1252::Encode(needle, &unmappable);
        if (unmappable > 0) {
            pattern.Kind = TBytePattern::bpNone;
            return pattern;
        }
        if (Win1252::Decode(pattern.Bytes) != needle) return pattern;
    }
    pattern.Kind = TBytePattern::bpBytes;
    return pattern;
}

// The search text's bytes for each encoding, made once per search text on
// each thread rather than once per file.
const TBytePattern& CachedBytePattern(const TSearchOptions& options, TSynEncoding encoding) {
    struct TCache {
        QString Needle;
        bool IgnoreCase = false;
        TBytePattern Utf8, Ansi;
    };
    thread_local TCache cache;
    if (cache.Needle != options.SearchText || cache.IgnoreCase != options.IgnoreCase ||
        cache.Needle.isNull()) {
        cache.Needle = options.SearchText;
        cache.IgnoreCase = options.IgnoreCase;
        cache.Utf8 = BytePatternFor(options, seUTF8);
        cache.Ansi = BytePatternFor(options, seAnsi);
    }
    return encoding == seUTF8 ? cache.Utf8 : cache.Ansi;
}

// The entries of a search (no replacing) in the bytes of a well-formed
// UTF-8 or a Windows-1252 text, the same as SearchText gives for the decoded
// text: lines are counted in the bytes, and only lines with a match are
// decoded. `first` is where the first match candidate is.
void EntriesFromBytes(const char* d, qsizetype n, qsizetype first, TSynEncoding encoding,
                      const TBytePattern& pattern, const TSearchOptions& options,
                      const std::atomic<bool>* stop, TBytesResult& result) {
    const qsizetype m = pattern.Bytes.size();
    const qsizetype len = options.SearchText.size();
    const bool utf8 = encoding == seUTF8;
    auto decode = [&](qsizetype from, qsizetype size) {
        return TextFile::Decode(QByteArray::fromRawData(d + from, size), encoding);
    };
    auto isSeparator = [&](qsizetype i) {
        return utf8 && d[i] == '\xE2' && i + 2 < n && d[i + 1] == '\x80' && d[i + 2] == '\xA8';
    };
    int line = 1;
    qsizetype lineStart = 0;
    qsizetype lineEnd = -1; // end of the current line, once known
    qsizetype counted = 0;  // line breaks before this index are counted
    QString lineText;       // the current line, decoded once it has a match
    qsizetype at = first;
    while (at >= 0) {
        if (Stopped(stop)) {
            result.Entries.clear();
            result.Cancelled = true;
            return;
        }
        for (qsizetype i = NextBreakByte(d, counted, at, utf8); i < at;
             i = NextBreakByte(d, i + 1, at, utf8)) {
            const char c = d[i];
            if (c == '\n' || (c == '\r' && !(i + 1 < n && d[i + 1] == '\n'))) {
                ++line;
                lineStart = i + 1;
                lineEnd = -1;
            } else if (isSeparator(i)) {
                ++line;
                lineStart = i + 3;
                lineEnd = -1;
            }
        }
        counted = at;
        if (lineEnd < at) {
            lineEnd = NextBreakByte(d, at + m, n, utf8);
            while (lineEnd < n && d[lineEnd] == '\xE2' && !isSeparator(lineEnd))
                lineEnd = NextBreakByte(d, lineEnd + 1, n, utf8);
            lineText = decode(lineStart, lineEnd - lineStart);
        }
        const qsizetype column = utf8 ? decode(lineStart, at - lineStart).size() : at - lineStart;
        // At the start or end of a line the neighbour is a line break or
        // nothing: a word ends there either way.
        const bool wordOk =
            !options.WholeWords ||
            ((column == 0 || IsWordDelimiter(lineText[column - 1])) &&
             (column + len >= lineText.size() || IsWordDelimiter(lineText[column + len])));
        qsizetype next = at + 1;
        if (wordOk) {
            TTextBlockPos block;
            const QString entry = EntryText(line, lineText, column, len, &block.Blanks);
            block.BBegin = {static_cast<int>(column + 1), line};
            block.BEnd = {static_cast<int>(column + 1 + len), line};
            result.Entries.append({entry, block});
            next = at + m;
        }
        // The stop flag is looked at between slices of a long text.
        at = -1;
        while (next <= n - m) {
            const qsizetype end = std::min(n, next + ChunkSize + m - 1);
            at = FindBytes(d, end, next, pattern.Bytes, pattern.Fold);
            if (at >= 0 || end == n) break;
            next = end - m + 1;
            if (Stopped(stop)) {
                result.Entries.clear();
                result.Cancelled = true;
                return;
            }
        }
    }
}

} // namespace

bool IsWordDelimiter(QChar c) {
    const char16_t u = c.unicode();
    return u <= 47 || (u >= 58 && u <= 64) || (u >= 91 && u <= 94) || u == 96 ||
           (u >= 123 && u <= 126) || u == 167 || u == 176 || u == 180 || u == 0x2028;
}

QString EntryText(int line, QStringView lineText, qsizetype matchStart, qsizetype matchLength,
                  int* blanks) {
    QString marked;
    marked.reserve(lineText.size() + 2);
    marked += lineText.first(matchStart);
    marked += u'|';
    marked += lineText.sliced(matchStart, matchLength);
    marked += u'|';
    marked += lineText.sliced(matchStart + matchLength);
    qsizetype begin = 0;
    qsizetype end = marked.size();
    while (begin < end && marked[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && marked[end - 1].unicode() <= 0x20)
        --end;
    if (blanks) *blanks = static_cast<int>(begin);
    QString entry = QString::number(line) + QStringLiteral(": ");
    entry += QStringView(marked).sliced(begin, end - begin);
    return entry;
}

TTextResult SearchText(const QString& text, const TSearchOptions& options, const QString& fileName,
                       const TConfirmFunc& confirm, const std::atomic<bool>* stop) {
    TTextResult result;
    const QString& pattern = options.SearchText;
    const qsizetype len = pattern.size();
    if (len == 0) return result;
    // Lines are searched one by one: a line break never matches.
    for (QChar c : pattern)
        if (IsLineBreak(c)) return result;

    const QString lowered = options.IgnoreCase ? LowerSameLength(text) : QString();
    const QStringView hay = options.IgnoreCase ? QStringView(lowered) : QStringView(text);
    const QStringMatcher matcher(options.IgnoreCase ? LowerSameLength(pattern) : pattern,
                                 Qt::CaseSensitive);
    const QString& replacement = options.ReplaceText;
    const bool replacing = options.Replace;
    const bool asking = replacing && options.Confirm && confirm;
    const qsizetype n = text.size();

    bool allInFile = false;
    QString out;                // replacing: the new text up to `copied`
    qsizetype copied = 0;       // text[0, copied) is in `out`
    qsizetype outLineStart = 0; // where the current line starts in `out`
    qsizetype replacedEnd = -1; // where the last replaced match ended in `text`
    int line = 1;
    qsizetype lineStart = 0;
    qsizetype lineEnd = -1; // end of the current line, once known
    qsizetype counted = 0;  // line breaks before this index are counted
    qsizetype pos = 0;

    auto cancel = [&result] {
        result.Cancelled = true;
        result.Text.clear();
        result.Replaced = 0;
        return result;
    };

    while (pos <= n - len) {
        qsizetype at = -1;
        while (pos <= n - len) {
            const qsizetype end = std::min(n, pos + ChunkSize + len - 1);
            at = matcher.indexIn(hay.first(end), pos);
            if (at >= 0) break;
            pos = end - len + 1;
            if (Stopped(stop)) return cancel();
        }
        if (at < 0) break;
        if (Stopped(stop)) return cancel();

        if (options.WholeWords) {
            bool startOk = at == 0;
            if (!startOk) {
                // After a replacement the text before the match is the replacement's.
                const bool behindReplacement = replacing && at == replacedEnd;
                startOk = behindReplacement ? out.isEmpty() || IsWordDelimiter(out.back())
                                            : IsWordDelimiter(text[at - 1]);
            }
            const bool endOk = at + len >= n || IsWordDelimiter(text[at + len]);
            if (!startOk || !endOk) {
                pos = at + 1;
                continue;
            }
        }

        for (qsizetype i = counted; i < at; ++i) {
            const QChar c = text[i];
            if (c == u'\n' || c.unicode() == 0x2028 ||
                (c == u'\r' && !(i + 1 < n && text[i + 1] == u'\n'))) {
                ++line;
                lineStart = i + 1;
                lineEnd = -1;
            }
        }
        counted = at;
        if (lineEnd < at) {
            lineEnd = at + len;
            while (lineEnd < n && !IsLineBreak(text[lineEnd]))
                ++lineEnd;
        }
        if (replacing) {
            if (lineStart >= copied) outLineStart = out.size() + (lineStart - copied);
            out += QStringView(text).sliced(copied, at - copied);
            copied = at;
        }

        TReplaceAnswer answer = raYes;
        if (asking && !allInFile) {
            const qsizetype column = out.size() - outLineStart;
            TConfirmRequest request;
            request.FileName = fileName;
            request.LineText = out.mid(outLineStart);
            request.LineText += QStringView(text).sliced(at, lineEnd - at);
            request.SearchText = pattern;
            request.ReplaceText = replacement;
            request.Match = {{static_cast<int>(column + 1), line},
                             {static_cast<int>(column + 1 + len), line},
                             0};
            answer = confirm(request);
            if (answer == raCancel) return cancel();
            if (answer == raAll) {
                allInFile = true;
                answer = raYes;
            }
        }
        if (answer == raNo) {
            pos = at + len;
            continue;
        }

        TTextBlockPos block;
        QString entry;
        if (replacing) {
            const qsizetype column = out.size() - outLineStart;
            out += replacement;
            copied = at + len;
            replacedEnd = copied;
            ++result.Replaced;
            QString lineNow = out.mid(outLineStart);
            lineNow += QStringView(text).sliced(copied, lineEnd - copied);
            entry = EntryText(line, lineNow, column, replacement.size(), &block.Blanks);
            block.BBegin = {static_cast<int>(column + 1), line};
            block.BEnd = {static_cast<int>(column + 1 + replacement.size()), line};
        } else {
            const qsizetype column = at - lineStart;
            entry = EntryText(line, QStringView(text).sliced(lineStart, lineEnd - lineStart),
                              column, len, &block.Blanks);
            block.BBegin = {static_cast<int>(column + 1), line};
            block.BEnd = {static_cast<int>(column + 1 + len), line};
        }
        result.Entries.append({entry, block});
        pos = at + len;
    }
    if (replacing && result.Replaced > 0) {
        out += QStringView(text).sliced(copied);
        result.Text = std::move(out);
    }
    return result;
}

TBytesResult SearchBytes(const QByteArray& bytes, const TSearchOptions& options,
                         const QString& fileName, const TConfirmFunc& confirm,
                         const std::atomic<bool>* stop) {
    TBytesResult result;
    const TextFile::TDetection detection = TextFile::DetectEncoding(bytes);
    result.Encoding = detection.Encoding;
    result.HadBom = detection.BomLength > 0;
    if (options.SearchText.isEmpty()) return result;
    if (!options.Replace && (detection.Encoding == seUTF8 || detection.Encoding == seAnsi)) {
        const TBytePattern& pattern = CachedBytePattern(options, detection.Encoding);
        if (pattern.Kind == TBytePattern::bpNone) return result;
        if (pattern.Kind == TBytePattern::bpBytes) {
            const qsizetype skip = std::min<qsizetype>(detection.BomLength, bytes.size());
            const char* data = bytes.constData() + skip;
            const qsizetype size = bytes.size() - skip;
            const bool kelvin =
                pattern.Fold && MayHoldKelvinSign(data, size, detection.Encoding, pattern.Bytes);
            qsizetype first = -1;
            if (!kelvin) {
                for (qsizetype from = 0; from <= size - pattern.Bytes.size();) {
                    const qsizetype end =
                        std::min(size, from + ChunkSize + pattern.Bytes.size() - 1);
                    first = FindBytes(data, end, from, pattern.Bytes, pattern.Fold);
                    if (first >= 0 || end == size) break;
                    from = end - pattern.Bytes.size() + 1;
                    if (Stopped(stop)) {
                        result.Cancelled = true;
                        return result;
                    }
                }
                if (first < 0) return result;
            }
            // Bytes that decode to replacement characters move what follows
            // them in the decoded text: such a file is searched decoded.
            if (!kelvin &&
                (detection.Encoding == seAnsi || TextFile::IsWellFormedUtf8(data, size))) {
                EntriesFromBytes(data, size, first, detection.Encoding, pattern, options, stop,
                                 result);
                return result;
            }
        }
    }
    if (!MayContain(bytes, detection, options)) return result;

    bool invalid = false;
    const QString text = TextFile::Decode(bytes, detection.Encoding, detection.BomLength, &invalid);
    if (options.Replace && (invalid || !CanHold(options.ReplaceText, detection.Encoding))) {
        // Writing this file would change more than the matches: leave it alone,
        // but say so when it has any.
        TSearchOptions probe = options;
        probe.Replace = false;
        const TTextResult found = SearchText(text, probe, fileName, {}, stop);
        if (found.Cancelled)
            result.Cancelled = true;
        else if (!found.Entries.isEmpty())
            result.Skipped = invalid ? skInvalidBytes : skUnmappable;
        return result;
    }
    TTextResult found = SearchText(text, options, fileName, confirm, stop);
    if (found.Cancelled) {
        result.Cancelled = true;
        return result;
    }
    result.Entries = std::move(found.Entries);
    if (found.Replaced > 0) {
        result.Bytes = TextFile::Encode(found.Text, detection.Encoding, result.HadBom);
        result.Changed = true;
    }
    return result;
}

QString ExtensionOf(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > slash ? fileName.mid(dot + 1) : QString();
}

namespace {

// A name from the folder listing; most names are ASCII, which needs no decoding.
QString NameOf(const char* name) {
    const size_t size = std::strlen(name);
    for (size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(name[i]) >= 0x80) return QFile::decodeName(name);
    return QString::fromLatin1(name, static_cast<qsizetype>(size));
}

// A folder kept open while its files are read: opening a file relative to it
// spares the kernel looking up the whole path again for every file. Only a
// limited number are open at once (the walk may run far ahead of the
// readers); files of other folders are opened by their whole path.
class TOpenFolder {
public:
    static std::shared_ptr<TOpenFolder> Open(int fd) {
        if (OpenCount.fetch_add(1) >= MaxOpen) {
            OpenCount.fetch_sub(1);
            return nullptr;
        }
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            OpenCount.fetch_sub(1);
            return nullptr;
        }
        return std::shared_ptr<TOpenFolder>(new TOpenFolder(copy));
    }
    ~TOpenFolder() {
        ::close(FFd);
        OpenCount.fetch_sub(1);
    }
    TOpenFolder(const TOpenFolder&) = delete;
    TOpenFolder& operator=(const TOpenFolder&) = delete;
    int Fd() const { return FFd; }

private:
    explicit TOpenFolder(int fd) : FFd(fd) {}
    static constexpr int MaxOpen = 64;
    static inline std::atomic<int> OpenCount{0};
    int FFd;
};

struct TFolderEntry {
    QString Name;
    QByteArray NativeName;
    friend bool operator<(const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; }
};

// The entries of a folder in name order (as QDir sorts them: by UTF-16
// code units), read with the type the folder listing gives so that only
// links and file systems that do not tell need a stat. Folders are real
// folders (a link to a folder may lead out of the tree or round in a
// circle); files are regular files and links to them (reading a pipe or
// device would never end). With `openFolder` the folder is kept open for
// reading its files.
void ListFolder(const QString& folder, bool wantFolders, QStringList& folders,
                std::vector<TFolderEntry>& files, std::shared_ptr<TOpenFolder>* openFolder) {
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st {};
            if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISLNK(st.st_mode)) {
                if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
                type = DT_REG;
            } else {
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
        }
        if (type == DT_DIR) {
            if (wantFolders) folders.append(NameOf(name));
        } else if (type == DT_REG) {
            files.push_back({NameOf(name), QByteArray(name)});
        }
    }
    if (openFolder && !files.empty()) *openFolder = TOpenFolder::Open(dirFd);
    ::closedir(dir);
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
}

// A file found by the walk: its name, and the open folder with its name
// there when the folder is kept open.
struct TFoundFile {
    QString FileName;
    std::shared_ptr<TOpenFolder> Folder;
    QByteArray NativeName;
};
using TFileSink = std::function<void(TFoundFile&& file)>;

// Hands the files to `sink` in search order as they are found.
void WalkFiles(const QString& base, const QString& subPath, bool subFolders,
               const TTextFilter& filter, const std::atomic<bool>* stop, bool keepOpen,
               const TFileSink& sink) {
    const QString prefix = subPath.isEmpty() ? QString() : IncludeTrailingDelimiter(subPath);
    const QString folder = IncludeTrailingDelimiter(base) + prefix;
    QStringList folders;
    std::vector<TFolderEntry> files;
    std::shared_ptr<TOpenFolder> open;
    ListFolder(folder, subFolders, folders, files, keepOpen ? &open : nullptr);
    for (const QString& name : folders) {
        if (Stopped(stop)) return;
        WalkFiles(base, prefix + name, true, filter, stop, keepOpen, sink);
    }
    for (TFolderEntry& entry : files) {
        const QString& name = entry.Name;
        if (name.startsWith(u'~')) continue;
        if (name.startsWith(u'.') && SafeFile::IsTemporaryName(name)) continue;
        if (!filter.MatchesFilter(ExtensionOf(name))) continue;
        TFoundFile found;
        found.FileName = folder;
        found.FileName += name;
        if (open) {
            found.Folder = open;
            found.NativeName = std::move(entry.NativeName);
        }
        sink(std::move(found));
    }
}

// The files a request covers, handed to `sink` in search order.
void WalkSearchFiles(const TSearchRequest& request, const std::atomic<bool>* stop,
                     bool* folderMissing, bool keepOpen, const TFileSink& sink) {
    if (folderMissing) *folderMissing = false;
    const TTextFilter filter = FilterForTypes(request.FileTypes);
    if (request.Scope == ssOpenFiles) {
        for (const QString& name : request.OpenFiles)
            if (filter.MatchesFilter(ExtensionOf(name))) sink({name, nullptr, {}});
        return;
    }
    const bool subFolders = request.Scope == ssProject || request.SubFolders;
    if (request.Folder.isEmpty() || !QFileInfo(request.Folder).isDir()) {
        if (request.Scope == ssFolder && folderMissing) *folderMissing = true;
        return;
    }
    WalkFiles(request.Folder, QString(), subFolders, filter, stop, keepOpen, sink);
}

} // namespace

void CollectFiles(const QString& base, const QString& subPath, QList<TTextInfo>& list,
                  bool subFolders, const TTextFilter& filter, const std::atomic<bool>* stop) {
    WalkFiles(base, subPath, subFolders, filter, stop, false, [&list](TFoundFile&& file) {
        TTextInfo info;
        info.FText = std::move(file.FileName);
        list.append(info);
    });
}

TTextFilter FilterForTypes(const QString& fileTypes) {
    TTextFilter filter(false, true);
    filter.SetMode(fmInclude);
    QString masks = fileTypes;
    masks.replace(u',', u'|');
    try {
        filter.SetFilter(masks);
    } catch (const EFilterError&) {
        // The filter has fallen back to "*": every file is searched.
    }
    return filter;
}

QStringList CollectSearchFiles(const TSearchRequest& request, const std::atomic<bool>* stop,
                               bool* folderMissing) {
    QStringList files;
    WalkSearchFiles(request, stop, folderMissing, false,
                    [&files](TFoundFile&& file) { files.append(std::move(file.FileName)); });
    return files;
}

namespace {

// One file read and searched (the bytes are dropped once searched).
struct TFileOutcome {
    bool Searched = false; // false: gone, or a folder by now
    QString Error;         // it could not be read
    TBytesResult Found;
};

// Reads a whole file into the caller's buffer, kept from file to file, up to
// the read that returns nothing (files that grow meanwhile are read on to
// their end; a short read is not the end on every file system).
// `regularFile`: the walk saw a regular file, so it need not be asked what
// it is; other files are asked, and their size sizes the buffer.
TFileOutcome ReadAndSearch(const TFoundFile& file, const TSearchOptions& options,
                           const TConfirmFunc& confirm, const std::atomic<bool>* stop,
                           std::vector<char>& buffer, bool regularFile) {
    TFileOutcome outcome;
    const QString& name = file.FileName;
    // Should a pipe have taken a walked file's place, opening it must not wait.
    const int flags = O_RDONLY | O_CLOEXEC | (regularFile ? O_NONBLOCK : 0);
    const int fd = file.Folder ? ::openat(file.Folder->Fd(), file.NativeName.constData(), flags)
                               : ::open(QFile::encodeName(name).constData(), flags);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return outcome;
        // The reader's own wording of the failure (or the file after all).
        QFile file(name);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            outcome.Error = file.errorString();
            return outcome;
        }
        outcome.Searched = true;
        outcome.Found = SearchBytes(bytes, options, name, confirm, stop);
        return outcome;
    }
    size_t size = 256 * 1024;
    if (!regularFile) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            ::close(fd);
            return outcome;
        }
        // One byte more than the size: the read that finds the end needs no new room.
        if (S_ISREG(st.st_mode)) size = static_cast<size_t>(st.st_size) + 1;
    }
    if (buffer.size() < size) buffer.resize(std::max(size, buffer.size() * 2));
    size_t used = 0;
    while (true) {
        if (used == buffer.size()) buffer.resize(buffer.size() * 2);
        const size_t wanted = buffer.size() - used;
        const ssize_t n = ::read(fd, buffer.data() + used, wanted);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EISDIR) { // a folder by now
                ::close(fd);
                return outcome;
            }
            outcome.Error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return outcome;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    outcome.Searched = true;
    // The bytes stay in the buffer: nothing the search returns refers to them.
    const QByteArray bytes = QByteArray::fromRawData(buffer.data(), static_cast<qsizetype>(used));
    outcome.Found = SearchBytes(bytes, options, name, confirm, stop);
    // A large file's buffer is not kept for the many small ones after it.
    if (buffer.size() > (size_t(4) << 20)) std::vector<char>().swap(buffer);
    return outcome;
}

} // namespace

TSearchSummary RunSearch(const TSearchRequest& request, const TSearchCallbacks& callbacks,
                         const std::atomic<bool>* stop) {
    TSearchSummary summary;
    if (request.Options.SearchText.isEmpty()) return summary;

    // A search alone reads and matches on every processor while this thread
    // walks the folders: each file goes to the next free worker as soon as it
    // is found. The results are taken here in file order once the walk is
    // done and the number of files is known. Replacing asks and writes file
    // by file on this thread.
    struct TSlot {
        TFoundFile File;
        TFileOutcome Outcome;
        std::atomic<bool> Ready{false};
    };
    std::deque<TSlot> fileSlots; // grows at the end only: a slot never moves
    const bool parallel = !request.Options.Replace;
    const bool walked = request.Scope != ssOpenFiles; // the walk lists regular files only
    const int workers =
        parallel ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8) : 0;

    std::mutex listMutex; // guards the growing list: fileSlots, published, taken, walkDone
    std::condition_variable moreFiles;
    size_t published = 0;
    size_t taken = 0;
    bool walkDone = false;
    int idleWorkers = 0;
    std::atomic<bool> quit{false};
    std::mutex doneMutex;
    std::condition_variable doneOne;
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            std::vector<char> buffer;
            while (true) {
                TSlot* slot = nullptr;
                {
                    std::unique_lock<std::mutex> lock(listMutex);
                    while (taken == published && !walkDone && !quit && !Stopped(stop)) {
                        ++idleWorkers;
                        moreFiles.wait(lock);
                        --idleWorkers;
                    }
                    if (taken == published || quit || Stopped(stop)) break;
                    slot = &fileSlots[taken++];
                }
                slot->Outcome =
                    ReadAndSearch(slot->File, request.Options, {}, stop, buffer, walked);
                slot->File.Folder.reset(); // done with it: the folder may be closed
                slot->Ready.store(true, std::memory_order_release);
            }
            // Whoever waits for a file that will not come must wake up.
            const std::lock_guard<std::mutex> lock(doneMutex);
            doneOne.notify_all();
        });

    // Files are handed over a few at a time: one lock and at most one
    // wake-up for each handful.
    std::vector<TFoundFile> found;
    auto handOver = [&] {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(listMutex);
            for (TFoundFile& file : found) {
                fileSlots.emplace_back();
                fileSlots.back().File = std::move(file);
            }
            published = fileSlots.size();
            wake = idleWorkers > 0;
        }
        found.clear();
        if (wake) moreFiles.notify_all();
    };
    WalkSearchFiles(request, stop, &summary.FolderMissing, parallel, [&](TFoundFile&& file) {
        found.push_back(std::move(file));
        if (found.size() >= 32) handOver();
    });
    handOver();
    {
        const std::lock_guard<std::mutex> lock(listMutex);
        walkDone = true;
    }
    moreFiles.notify_all();
    const int count = static_cast<int>(fileSlots.size());

    std::vector<char> buffer;
    auto outcomeOf = [&](int i) {
        TSlot& slot = fileSlots[static_cast<size_t>(i)];
        if (!parallel)
            return ReadAndSearch(slot.File, request.Options, callbacks.Confirm, stop, buffer,
                                 walked);
        if (!slot.Ready.load(std::memory_order_acquire)) {
            // Looked at every millisecond rather than woken for each file:
            // a wake-up per file cost more than the waiting it saves.
            std::unique_lock<std::mutex> lock(doneMutex);
            while (!slot.Ready.load() && !Stopped(stop))
                doneOne.wait_for(lock, std::chrono::milliseconds(1));
        }
        if (!slot.Ready.load(std::memory_order_acquire)) {
            TFileOutcome cancelled;
            cancelled.Searched = true;
            cancelled.Found.Cancelled = true;
            return cancelled;
        }
        return std::move(slot.Outcome);
    };

    for (int i = 0; i < count; ++i) {
        if (Stopped(stop)) {
            summary.Cancelled = true;
            break;
        }
        const QString& name = fileSlots[static_cast<size_t>(i)].File.FileName;
        TFileOutcome outcome = outcomeOf(i);
        if (!outcome.Error.isEmpty()) {
            summary.Error = outcome.Error;
            summary.ErrorFile = name;
            break;
        }
        if (outcome.Searched) {
            ++summary.FilesSearched;
            TBytesResult& found = outcome.Found;
            if (found.Cancelled) {
                summary.Cancelled = true;
                break;
            }
            if (found.Skipped != skNone) {
                const TSkippedFile skipped{name, found.Skipped};
                summary.Skipped.append(skipped);
                if (callbacks.Skipped) callbacks.Skipped(skipped);
            }
            if (found.Changed) {
                QString error;
                if (!SafeFile::WriteAtomically(name, found.Bytes, &error)) {
                    summary.Error = error;
                    summary.ErrorFile = name;
                    break;
                }
                summary.Written.append(name);
            }
            if (!found.Entries.isEmpty()) {
                TTextInfo result;
                result.FText = name;
                result.FLines = std::move(found.Entries);
                summary.Matches += static_cast<int>(result.FLines.size());
                ++summary.Files;
                summary.Results.append(result);
                if (callbacks.FileDone) callbacks.FileDone(summary.Results.constLast());
            }
        }
        if (callbacks.Progress) callbacks.Progress(i, count);
    }
    {
        const std::lock_guard<std::mutex> lock(listMutex);
        quit = true;
    }
    moreFiles.notify_all();
    for (std::thread& t : threads)
        t.join();
    return summary;
}

QString SummaryText(const TSearchSummary& summary) {
    if (summary.Cancelled) return Tr("Searching was cancelled!");
    if (summary.Files > 0)
        return FormatSafe(Tr("%u matches found in\r\n%u file(s)!"),
                          {summary.Matches, summary.Files});
    return Tr("Found no matches");
}

QString SkipReasonText(TSkipReason reason) {
    switch (reason) {
    case skInvalidBytes:
        return Tr("Not replaced: the file holds bytes that are not valid in its encoding");
    case skUnmappable:
        return Tr("Not replaced: the file's encoding cannot hold the replacement");
    case skNone:
        break;
    }
    return QString();
}

void ReportMissingFolder(const QString& folder) {
    ErrorDialog(AppVersion::ProgramName(),
                MsgFormat(Tr("Directory:\r\n%s\r\nnot found!"), {folder}));
}

} // namespace FileSearch
