#pragma once

#include <QByteArrayView>

// Text in UTF-16 written without a byte order mark: ASCII characters leave a
// zero byte in every other place (the high byte), and no zero in the others.
// Looks at most at the first 4096 bytes; needs at least half of the
// characters there to be ASCII.
bool LooksLikeUtf16WithoutMark(QByteArrayView bytes, bool bigEndian);
