/*
 * Decides from the pattern of zero bytes whether unmarked bytes read as UTF-16 in the given byte
 * order.
 */
#include "foundation/Utf16Sniff.h"

#include <algorithm>

bool LooksLikeUtf16WithoutMark(QByteArrayView bytes, bool bigEndian) {
    const qsizetype n = std::min<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
    if (n < 4) return false;
    const int high = bigEndian ? 0 : 1;
    qsizetype zeros = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        if (bytes[i + 1 - high] == 0) return false;
        if (bytes[i + high] == 0) ++zeros;
    }
    // n bytes hold n/2 units; at least half need a zero high byte: n=8 needs 2.
    return zeros * 2 >= n / 2;
}
