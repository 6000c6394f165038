// The keyboard layout file reader: any input is refused or read; what was
// read is exactly the input again when written, reads back to the same
// strokes, and the file reader agrees with the reader of bytes.

#include "FuzzCheck.h"
#include "keyboard/KeyFile.h"
#include "keyboard/QuillCommands.h"
#include "keyboard/ShKeyCodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TKeyStrokes strokes{{1, 2, 3, 4, 5}};
    const bool read = KeyCodes::Deserialize(bytes, strokes);
    if (!read) {
        FUZZ_CHECK((strokes == TKeyStrokes{{1, 2, 3, 4, 5}}));
    } else {
        FUZZ_CHECK(4 + 10 * qsizetype(strokes.size()) == bytes.size());
        FUZZ_CHECK(KeyCodes::Serialize(strokes) == bytes);
    }

    // The file reader takes the same inputs and reads the same strokes.
    static const struct TScratch {
        QString Name =
            QDir::tempPath() +
            QStringLiteral("/fuzz-keyfile-%1.key").arg(QCoreApplication::applicationPid());
        ~TScratch() { QFile::remove(Name); }
    } scratch;
    const QString& name = scratch.Name;
    {
        QFile file(name);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
    TKeyStrokes fromFile;
    const KeyFile::TReadResult result = KeyFile::Read(name, fromFile);
    FUZZ_CHECK((result == KeyFile::TReadResult::Read) == read);
    if (read) FUZZ_CHECK(fromFile == strokes);

    // Completed as at start, it writes and reads back unchanged.
    if (read) {
        KeyLayout::Complete(strokes, {{4712, 'B', KeyCodes::ssCtrl}, {2001, 0x70, 0}});
        TKeyStrokes back;
        FUZZ_CHECK(KeyCodes::Deserialize(KeyCodes::Serialize(strokes), back));
        FUZZ_CHECK(back == strokes);
    }
    return 0;
}
