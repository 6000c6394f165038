/*
 * Encrypts project passwords with a pass phrase kept in a private key file, and decrypts them
 * again. EncryptPassword puts a length before the Windows-1252 bytes, pads short passwords with
 * random printable bytes, encrypts with TEncryption and writes Ascii85 text; DecryptPassword
 * reverses those steps. TPassPhraseStore loads the phrase from its file, and Obtain creates the
 * file with a fresh random phrase when none exists. Encrypt goes through Obtain, while Decrypt
 * only uses Load. ProjectPasswordCodec wraps the store in two callbacks that report each key
 * file's trouble at most once per run.
 */
#include "projects/Passwords.h"

#include "common/MsgDialogs.h"
#include "foundation/AppPaths.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/Win1252.h"
#include "projects/ProjectInfo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Passwords shorter than this are padded up to it after the length prefix, so the container does
// not show lengths below 63.
constexpr int PaddedLength = 63;
constexpr int BufferSize = 4096;
constexpr int AutomaticKeyMode = 0;

// A read-only view of secret bytes as a QByteArray, without copying them.
QByteArray RawView(const TSecretBytes& bytes) {
    // The view points into `bytes`, which must outlive it and keep its size meanwhile.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<qsizetype>(bytes.size()));
}

void WipeByteArray(QByteArray& bytes) {
    if (!bytes.isEmpty()) WipeMemory(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

const QByteArray SectionLine = "[Passwords]";
const QByteArray PhraseKey = "PassPhrase";

QString NotOwnedText() {
    return Tr("The file belongs to another user");
}

} // namespace

QString EncryptPassword(QByteArrayView passPhrase, const QString& password, int limit,
                        const TRandomSource& random) {
    if (password.isEmpty()) return QString();
    const TRandomSource source = random ? random : TRandomSource(SystemRandom);

    // At least one character is kept, even when `limit` is zero or negative.
    QByteArray encoded = Win1252::Encode(password.left(std::max(limit, 1)));
    TSecretBytes plain;
    plain.Reserve(static_cast<std::size_t>(encoded.size()) + 2 + PaddedLength);
    const auto length = static_cast<unsigned>(encoded.size());
    // Lengths below 223 take one byte, length + 33, which is always above 32. Longer lengths take
    // two bytes whose first is at most 0x1F, so the first byte tells the forms apart. Example: 5
    // characters give 38; 300 give 0x01, 0x2C.
    if (length < 223) {
        plain.Append(static_cast<unsigned char>(length + 33));
    } else {
        plain.Append(static_cast<unsigned char>((length >> 8) & 0x1F));
        plain.Append(static_cast<unsigned char>(length & 0xFF));
    }
    plain.Append(reinterpret_cast<const unsigned char*>(encoded.constData()), length);
    WipeByteArray(encoded);
    // A 5-byte password gets 58 padding bytes, each in 33..96 from the low six bits of a random
    // byte.
    if (length < PaddedLength) {
        TSecretBytes padding(PaddedLength - length);
        if (!source(padding.data(), padding.size())) return QString();
        for (std::size_t i = 0; i < padding.size(); ++i)
            padding[i] = static_cast<unsigned char>(33 + (padding[i] & 63));
        plain.Append(padding.data(), padding.size());
    }

    QByteArray plainView = RawView(plain);
    QBuffer in(&plainView);
    QByteArray container;
    QBuffer out(&container);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    // The same random source that made the padding is handed to the encryption, so one source
    // drives every random byte of the result.
    TEncryption encryption(passPhrase, BufferSize, AutomaticKeyMode, source);
    if (!encryption.EncryptStream(in, out)) return QString();
    return QString::fromLatin1(Ascii85::Encode(container));
}

QString DecryptPassword(QByteArrayView passPhrase, const QString& stored) {
    if (stored.isEmpty()) return QString();
    QByteArray text;
    text.reserve(stored.size());
    for (QChar c : stored) {
        // Ascii85 output is plain ASCII, so any wider character means the text cannot be a stored
        // password.
        if (c.unicode() > 0x7F) return QString();
        text += static_cast<char>(c.unicode());
    }
    TSecretBytes container;
    if (!Ascii85::Decode(text, container)) return QString();

    QByteArray containerView = RawView(container);
    QBuffer in(&containerView);
    QByteArray plain;
    QBuffer out(&plain);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    TEncryption encryption(passPhrase, BufferSize, AutomaticKeyMode);
    QString password;
    // A wrong phrase fails the verifier or MAC check, and the password stays empty.
    if (encryption.DecryptStream(in, out, containerView.size()) && !plain.isEmpty()) {
        const auto* d = reinterpret_cast<const unsigned char*>(plain.constData());
        qsizetype start = 1;
        qsizetype length = 0;
        // A first byte of 32 or less is the two-byte length form; above 32 it is the length plus
        // 33. A length reaching past the end leaves the password empty.
        if (d[0] <= 32) {
            if (plain.size() >= 2) length = ((d[0] & 0x1F) << 8) | d[1];
            start = 2;
        } else {
            length = d[0] - 33;
        }
        if (start + length <= plain.size())
            password = Win1252::Decode(plain.constData() + start, length);
    }
    out.close();
    // The decrypted bytes are overwritten before the buffer goes away.
    WipeByteArray(plain);
    return password;
}

QString TPassPhraseStore::DefaultFileName(const TAppPaths& paths) {
    return paths.Companion(QStringLiteral("-passphrase"), QStringLiteral("ini"));
}

bool TPassPhraseStore::Load(TSecretBytes& passPhrase, QString* error) const {
    passPhrase.Wipe();
    const QByteArray name = QFile::encodeName(FFileName);
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = SystemError(errno);
        return false;
    }
    struct stat st {};
    // Non-regular files and files over 4096 bytes are refused before anything is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 4096) {
        if (error) *error = SystemError(S_ISREG(st.st_mode) ? EFBIG : EINVAL);
        ::close(fd);
        return false;
    }
    // Only a file owned by the effective user is read.
    if (st.st_uid != ::geteuid()) {
        if (error) *error = NotOwnedText();
        ::close(fd);
        return false;
    }
    // Whoever widened the mode, the phrase stays the user's own.
    if ((st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
    TSecretBytes content(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // The size shrinks to what was actually read, in case the file got shorter in the meantime.
    content.Resize(done);

    // "PassPhrase=<value>" in the section of its own; names compare without case.
    const QByteArrayView text = content.View();
    qsizetype pos = 0;
    // Lines end at CR or LF, and the section line is not checked. The first "PassPhrase" line with
    // a non-empty value wins.
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QByteArrayView line = text.sliced(pos, end - pos).trimmed();
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && line.first(eq).trimmed().compare(PhraseKey, Qt::CaseInsensitive) == 0) {
            const QByteArrayView value = line.sliced(eq + 1).trimmed();
            if (!value.isEmpty()) {
                passPhrase = TSecretBytes(value);
                return true;
            }
        }
        pos = end + 1;
    }
    // A file without such a line reports ENODATA.
    if (error) *error = SystemError(ENODATA);
    return false;
}

bool TPassPhraseStore::Obtain(TSecretBytes& passPhrase, QString* error) const {
    QString loadError;
    if (Load(passPhrase, &loadError)) return true;
    const QByteArray name = QFile::encodeName(FFileName);
    struct stat st {};
    const bool exists = ::stat(name.constData(), &st) == 0;
    // Something other than a regular file at that name, such as a directory, is left alone.
    if (exists && !S_ISREG(st.st_mode)) {
        if (error) *error = loadError;
        return false;
    }
    if (exists && (::access(name.constData(), R_OK) != 0 || st.st_uid != ::geteuid())) {
        // There is a phrase we cannot read, or one that is not ours: making
        // a new one would lose it, or take over someone else's file.
        if (error) *error = loadError;
        return false;
    }

    // Printable characters without the blank, uniformly chosen.
    TSecretBytes phrase;
    // Bytes below 188 are mapped by b % 94 onto '!'..'~'. Since 188 is twice 94, each character
    // comes from exactly two byte values, and bytes 188..255 are dropped.
    while (phrase.size() < static_cast<std::size_t>(PhraseLength)) {
        unsigned char r[32];
        if (!SystemRandom(r, sizeof r)) {
            if (error) *error = SystemError(EIO);
            return false;
        }
        for (unsigned char b : r)
            if (b < 188 && phrase.size() < static_cast<std::size_t>(PhraseLength))
                phrase.Append(static_cast<unsigned char>(33 + b % 94));
        WipeMemory(r, sizeof r);
    }
    TSecretBytes content;
    content.Append(reinterpret_cast<const unsigned char*>(SectionLine.constData()),
                   SectionLine.size());
    content.Append(reinterpret_cast<const unsigned char*>("\r\n"), 2);
    content.Append(reinterpret_cast<const unsigned char*>(PhraseKey.constData()), PhraseKey.size());
    content.Append('=');
    content.Append(phrase.data(), phrase.size());
    content.Append(reinterpret_cast<const unsigned char*>("\r\n"), 2);

    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    // The whole file is written under a private temporary name (mkstemp makes
    // it 0600) and then put in place, so the name never holds a partial phrase.
    QByteArray tmpName = name + ".XXXXXX";
    // mkstemp overwrites the XXXXXX in tmpName, so afterwards tmpName names the real temporary
    // file.
    const int fd = ::mkstemp(tmpName.data());
    if (fd < 0) {
        if (error) *error = SystemError(errno);
        return false;
    }
    auto fail = [&](int code) {
        ::unlink(tmpName.constData());
        if (error) *error = SystemError(code);
        return false;
    };
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            return fail(code);
        }
        done += static_cast<std::size_t>(n);
    }
    // fsync runs before the name appears, so the file never shows up without its phrase on disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) return fail(errno);

    if (!exists) {
        // link() never replaces: when another instance of the program got
        // there first, its phrase is the one to use.
        if (::link(tmpName.constData(), name.constData()) == 0) {
            ::unlink(tmpName.constData());
            passPhrase = std::move(phrase);
            return true;
        }
        const int code = errno;
        if (code == EEXIST) {
            ::unlink(tmpName.constData());
            return Load(passPhrase, error);
        }
        // EPERM and ENOTSUP mean no hard links; these fall through to rename, and any other error
        // fails.
        if (code != EPERM && code != ENOTSUP) return fail(code);
    }
    // A file without a phrase (or a file system without hard links).
    if (::rename(tmpName.constData(), name.constData()) != 0) return fail(errno);
    passPhrase = std::move(phrase);
    return true;
}

QString TPassPhraseStore::Encrypt(const QString& password, bool* ok, QString* error) const {
    // An empty password counts as success and is stored as empty text.
    if (ok) *ok = true;
    if (password.isEmpty()) return QString();
    TSecretBytes phrase;
    QString stored;
    if (Obtain(phrase, error)) stored = EncryptPassword(phrase.View(), password);
    // `ok` is false when the phrase could not be obtained or encryption failed; the result is then
    // empty.
    if (ok) *ok = !stored.isEmpty();
    return stored;
}

QString TPassPhraseStore::Decrypt(const QString& stored, QString* error) const {
    if (stored.isEmpty()) return QString();
    TSecretBytes phrase;
    if (!Load(phrase, error)) return QString();
    const QString password = DecryptPassword(phrase.View(), stored);
    // The same text is given when the stored text is malformed, or decrypts to nothing.
    if (password.isEmpty() && error) *error = Tr("The stored password does not match the key file");
    return password;
}

namespace {

// Key files whose trouble was told in this run.
void TellOnce(const QString& keyFile, const QString& reason) {
    static std::mutex mutex;
    static QSet<QString> told;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The set is checked and filled under the mutex. The dialog is shown after the lock is
        // released, so other callers do not wait while it is open.
        if (told.contains(keyFile)) return;
        told.insert(keyFile);
    }
    ErrorDialog(MsgFormat(Tr("The key file of the stored passwords cannot be used:\r\n%s\r\n%s"
                             "\r\n\r\nStored passwords are kept as they are; a password that "
                             "cannot be read is asked for when it is needed."),
                          {keyFile, reason}));
}

} // namespace

TPasswordCodec ProjectPasswordCodec(const QString& keyFileName) {
    TPasswordCodec codec;
    // Each call builds a fresh store, so the key file is read again every time.
    codec.Encrypt = [keyFileName](const QString& password) {
        bool ok = true;
        QString error;
        const QString stored = TPassPhraseStore(keyFileName).Encrypt(password, &ok, &error);
        if (!ok) TellOnce(keyFileName, error);
        return stored;
    };
    codec.Decrypt = [keyFileName](const QString& stored) {
        QString error;
        const QString password = TPassPhraseStore(keyFileName).Decrypt(stored, &error);
        // Empty stored text is not an error; any other empty result is reported once per key file.
        if (password.isEmpty() && !stored.isEmpty()) TellOnce(keyFileName, error);
        return password;
    };
    return codec;
}
