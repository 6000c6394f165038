// Search in files over a file's bytes: matching the bytes (and decoding only
// the lines listed) must give the entries a search of the decoded text gives,
// in every encoding the detection picks, with and without case and whole
// words.
//
// Input: one byte of options (bit 0 ignore case, bit 1 whole words), one
// byte with the length of the search text, the search text (UTF-8), then the
// file's bytes.

#include "FuzzCheck.h"
#include "document/TextFile.h"
#include "tools/FileSearch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace FileSearch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto flags = static_cast<unsigned char>(input[0]);
    const qsizetype length = std::min<qsizetype>(static_cast<unsigned char>(input[1]), size - 2);
    TSearchOptions options;
    options.SearchText = QString::fromUtf8(input.sliced(2, length));
    options.IgnoreCase = flags & 1;
    options.WholeWords = flags & 2;
    const QByteArray bytes = input.sliced(2 + length);

    const TextFile::TDetection detection = TextFile::DetectEncoding(bytes);
    const QString text = TextFile::Decode(bytes, detection.Encoding, detection.BomLength);
    const TBytesResult fast = SearchBytes(bytes, options);
    const TTextResult slow = SearchText(text, options);
    FUZZ_CHECK(fast.Entries.size() == slow.Entries.size());
    for (qsizetype i = 0; i < fast.Entries.size(); ++i) {
        FUZZ_CHECK(fast.Entries[i].Text == slow.Entries[i].Text);
        FUZZ_CHECK(fast.Entries[i].Pos == slow.Entries[i].Pos);
    }
    return 0;
}
