// The stored passwords of project files: decrypting any text gives a value
// or nothing and never reads out of bounds; a password of up to 64
// Windows-1252 characters comes back whole from its encrypted form.

#include "FuzzCheck.h"
#include "foundation/Win1252.h"
#include "projects/Passwords.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray phrase("fuzzing pass phrase of 31 chars");
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // As a stored value: Ascii85 text straight from a project file.
    const QString stored = QString::fromLatin1(bytes);
    const QString decrypted = DecryptPassword(phrase, stored);
    FUZZ_CHECK(decrypted.size() <= 8192);

    // As a password.
    const QString password = Win1252::Decode(bytes.left(PasswordLengthLimit));
    if (password.isEmpty()) return 0;
    const QString encrypted = EncryptPassword(phrase, password);
    FUZZ_CHECK(!encrypted.isEmpty());
    FUZZ_CHECK(DecryptPassword(phrase, encrypted) == password);
    // Another phrase never opens it.
    FUZZ_CHECK(DecryptPassword(QByteArray("another phrase of 31 characters"), encrypted) !=
               password);
    return 0;
}
