// The message a later start sends to the running instance: whatever arrives,
// a complete message holds at most MaxFiles names and encodes back to the
// bytes it was read from, and every shorter piece of it is incomplete.

#include "FuzzCheck.h"
#include "shell/SingleInstance.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList files;
    qint64 length = -1;
    const auto result = InstanceMessage::Decode(bytes, files, &length);
    if (result != InstanceMessage::mdComplete) {
        FUZZ_CHECK(files.isEmpty());
        return 0;
    }
    FUZZ_CHECK(files.size() <= qsizetype(InstanceMessage::MaxFiles));
    FUZZ_CHECK(length > 0 && length <= bytes.size());
    const QByteArray again = InstanceMessage::Encode(files);
    QStringList decoded;
    FUZZ_CHECK(InstanceMessage::Decode(again, decoded) == InstanceMessage::mdComplete);
    FUZZ_CHECK(decoded == files);
    // Null and empty names may be written differently; all else is byte for byte.
    bool plain = true;
    for (const QString& f : files)
        plain = plain && !f.isEmpty();
    if (plain) FUZZ_CHECK(again == bytes.left(length));
    if (length < 4096)
        for (qint64 cut = 0; cut < length; ++cut) {
            QStringList part;
            FUZZ_CHECK(InstanceMessage::Decode(bytes.left(cut), part) ==
                       InstanceMessage::mdIncomplete);
        }
    return 0;
}
