#pragma once

#include "ftp/SecretBytes.h"
#include "projects/AesLib.h"

#include <QByteArrayView>
#include <QString>

struct TAppPaths;

// The stored form of a project's FTP and proxy passwords ("Password" and
// "ProxyPassword" of a project file): empty for an empty password, otherwise
// the Ascii85 text of an AE container (see TEncryption) holding
//   length prefix | password (Windows-1252) | random padding
// The prefix is one byte (length + 33) below 223, else two bytes (bits 8..12,
// then the low byte). Padding bytes are 33 + a random number below 64, added
// until password and padding hold 63 bytes. A longer password is cut to
// `limit` characters first.

inline constexpr int PasswordLengthLimit = 64;

// An empty text when the password is empty (it is never encrypted) and also
// when no random bytes could be had.
QString EncryptPassword(QByteArrayView passPhrase, const QString& password,
                        int limit = PasswordLengthLimit, const TRandomSource& random = {});
// The password, or an empty text when the value does not decode, decrypt or
// authenticate.
QString DecryptPassword(QByteArrayView passPhrase, const QString& stored);

// The pass phrase the passwords of this user's projects are encrypted with.
// A key file that belongs to someone else is refused (whoever owns it could
// have chosen the phrase, or reads it); it is never replaced either.
// It is not part of the program: at first use a random phrase of 31 printable
// characters is made and kept in its own file, readable by the user only, that
// is written before anything encrypted with it can be stored. Below 32
// characters the automatic key mode uses 128-bit keys, so the stored values
// keep the lengths of the format. The phrase is read from the file for each
// use and wiped afterwards.
class TPassPhraseStore {
public:
    static constexpr int PhraseLength = 31;

    explicit TPassPhraseStore(QString keyFileName) : FFileName(std::move(keyFileName)) {}

    // "<configuration name>-passphrase.ini" beside the configuration file.
    static QString DefaultFileName(const TAppPaths& paths);

    const QString& FileName() const { return FFileName; }

    // Reads the phrase; false when the file is missing, unreadable or holds none.
    bool Load(TSecretBytes& passPhrase, QString* error = nullptr) const;
    // Reads the phrase, making and saving one first when there is none yet.
    // False (with the system's message) when it could not be saved.
    bool Obtain(TSecretBytes& passPhrase, QString* error = nullptr) const;

    // Encrypts with the stored phrase. An empty password gives an empty text
    // without touching the file. `ok` is false when there is a password but
    // no phrase could be read or saved; then the result is empty.
    QString Encrypt(const QString& password, bool* ok = nullptr, QString* error = nullptr) const;
    // Empty when there is no phrase yet or the value does not decrypt; then
    // `error` says why.
    QString Decrypt(const QString& stored, QString* error = nullptr) const;

private:
    QString FFileName;
};

struct TPasswordCodec;

// The codec of the project files with the pass phrase in `keyFileName`. When
// the key file cannot be used (a password is then not encrypted, or a stored
// one not read), the user is told once per run and per key file why; the
// project file keeps the stored value and the password is asked for when it
// is needed.
TPasswordCodec ProjectPasswordCodec(const QString& keyFileName);
