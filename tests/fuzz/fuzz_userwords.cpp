// The personal word list reader: whatever it reads is a sorted list of
// distinct words without blanks around them or line breaks in them, and
// what the writer makes of it reads back as the same list.

#include "FuzzCheck.h"
#include "spell/UserWords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList words = UserWords::Parse(bytes);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        FUZZ_CHECK(!w.isEmpty());
        FUZZ_CHECK(!w.contains(u'\n'));
        FUZZ_CHECK(!w.front().isSpace() && !w.back().isSpace());
        FUZZ_CHECK(w.front() != QChar(0xFEFF));
        if (i > 0) FUZZ_CHECK(words[i - 1] < w);
    }
    const QByteArray written = UserWords::Format(words);
    FUZZ_CHECK(!written.startsWith("\xEF\xBB\xBF"));
    FUZZ_CHECK(written.isEmpty() || written.endsWith('\n'));
    FUZZ_CHECK(UserWords::Parse(written) == words);
    FUZZ_CHECK(UserWords::Format(UserWords::Parse(written)) == written);
    return 0;
}
