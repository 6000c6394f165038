// The charset declarations of a page or style sheet: whatever the text, the
// declarations found lie inside it and do not overlap; rewriting them to an
// encoding's charset name makes the header read as that encoding and leaves
// the text between them as it was.

#include "FuzzCheck.h"
#include "document/HeaderCharset.h"
#include "document/TextFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<HeaderCharset::TRange> ranges = HeaderCharset::FindDeclarations(text);
    qsizetype previousEnd = -1;
    for (const auto& r : ranges) {
        FUZZ_CHECK(0 <= r.Start && r.Start <= r.End && r.End <= text.size());
        FUZZ_CHECK(r.Start > previousEnd);
        previousEnd = r.End;
    }
    const bool html = HeaderCharset::Find(text) || HeaderCharset::FindMetaCharset(text);
    for (TSynEncoding e : {seUTF8, seUTF16LE, seAnsi}) {
        QString rewritten = text;
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
            rewritten.replace(it->Start, it->End - it->Start, TextFile::EncodingCharsetName(e));
        // Only the values change: what lies between them stays.
        qsizetype at = 0;
        qsizetype shift = 0;
        for (const auto& r : ranges) {
            FUZZ_CHECK(QStringView(rewritten).sliced(at + shift, r.Start - at) ==
                       QStringView(text).sliced(at, r.Start - at));
            shift += TextFile::EncodingCharsetName(e).size() - (r.End - r.Start);
            at = r.End;
        }
        FUZZ_CHECK(QStringView(rewritten).sliced(at + shift) == QStringView(text).sliced(at));
        if (html) FUZZ_CHECK(HeaderCharset::EncodingOf(rewritten) == e);
    }
    return 0;
}
