// The file mask filter: any mask list either compiles or is refused with
// EFilterError, and matching never fails; a plain name used as its own mask
// matches itself in any case, and its negation does not.

#include "FuzzCheck.h"
#include "tools/TextFilter.h"

#include <cstddef>
#include <cstdint>

namespace {

bool PlainAscii(const QString& s) {
    if (s.isEmpty() || s.size() > 64) return false;
    for (QChar c : s)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E || QStringLiteral("*?[]|!+.").contains(c))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = bytes.indexOf('\n');
    const QString mask = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString text = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));

    for (bool fileFilter : {false, true}) {
        for (bool regExp : {false, true}) {
            TTextFilter filter(fileFilter);
            filter.SetMode(fmInclude);
            filter.SetRegExp(regExp);
            try {
                filter.SetFilter(mask);
            } catch (const EFilterError&) {
                // Refused: a mask list falls back to "*", which takes everything.
                if (!regExp && !fileFilter) FUZZ_CHECK(filter.MatchesFilter(text));
            }
            (void)filter.MatchesFilter(text);
            (void)TTextFilter::MatchesMask(text, mask);
        }
    }

    if (PlainAscii(text)) {
        TTextFilter filter(false);
        filter.SetMode(fmInclude);
        filter.SetFilter(text);
        FUZZ_CHECK(filter.MatchesFilter(text));
        FUZZ_CHECK(filter.MatchesFilter(text.toUpper()));
        FUZZ_CHECK(filter.MatchesFilter(text.toLower()));
        filter.SetFilter(u'!' + text);
        FUZZ_CHECK(!filter.MatchesFilter(text));
        FUZZ_CHECK(TTextFilter::MatchesMask(text, QStringLiteral("*")));
    }
    return 0;
}
