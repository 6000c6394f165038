/*
 * Tests project password encryption: the Ascii85 text form, encrypting and decrypting with a pass
 * phrase, the key mode chosen from the phrase length, the pass-phrase key file that
 * TPassPhraseStore creates and guards, and the codec and project-file helpers built on them.
 * Encryption output is compared exactly against fixed vectors by scripting the random source, so
 * the padding and salt EncryptPassword draws are known in advance. DecryptPassword reports every
 * failure (wrong phrase, altered text, malformed block) as an empty string, and the tests rely on
 * that single signal. Several tests work on files under the test home and check Unix permission
 * bits with stat.
 */
#include "foundation/AppPaths.h"
#include "projects/AesLib.h"
#include "projects/Passwords.h"
#include "projects/ProjectFiles.h"
#include "projects/ProjectInfo.h"

#include "support/QtPrint.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the permission and setuid, setgid and sticky bits only; a file that cannot be stat'ed
// gives 0, so it fails any expected mode.
mode_t ModeOf(const QString& fileName) {
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Turns stored Ascii85 text back into the raw container so sizes can be checked; the "<invalid>"
// marker lets a decode failure be compared like any other value.
QByteArray Decoded(const QString& text) {
    TSecretBytes bytes;
    if (!Ascii85::Decode(text.toLatin1(), bytes)) return "<invalid>";
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Exactly 31 bytes, one below the 32 at which ModeForPassPhrase moves to mode 2, so containers
// made with it keep 128-bit keys.
const QByteArray Phrase = "a test pass phrase of 31 chars!";

// Values built by tests/projects/fixtures/make_password_vectors.py with
// Python's hashlib/hmac and the 'cryptography' package's AES, not with the
// program's code.
struct TVector {
    const char* Name;
    const char* PassPhrase;
    const char* Password; // UTF-8
    const char* Salt;
    // Empty when the password fills the whole block, as in Full64; then no padding is drawn and
    // only the salt is queued.
    const char* Padding; // the random bytes the padding was made from
    const char* Stored;
};

// clang-format off
const TVector Vectors[] = {
    // Euro128: 128-bit key, 64-byte block
    {"Euro128", "Tr0ub4dor&3-quill-test-phrase!", "s3cr\xE2""\x82""\xAC"" t pass", "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7", "\x03\x0A\x11\x18\x1F\x26\x2D\x34\x3B\x42\x49\x50\x57\x5E\x65\x6C\x73\x7A\x81\x88\x8F\x96\x9D\xA4\xAB\xB2\xB9\xC0\xC7\xCE\xD5\xDC\xE3\xEA\xF1\xF8\xFF\x06\x0D\x14\x1B\x22\x29\x30\x37\x3E\x45\x4C\x53\x5A\x61", "TV8*TUnsrd='EZtHH<]l&3h/nmen@qOSUb!Z\"n,OE\\lAm<\\<\"=AV5hc&KK+b4S:=*]/[iW_L%%B3:I=8(BOs#ES2h_d[bHjE6<WI/';D'"},
    // Full64: 128-bit key, 65-byte block
    {"Full64", "Tr0ub4dor&3-quill-test-phrase!", "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/", "\x01\x02\x03\x04\x05\x06\x07\x08", "", "!<N?+\"U52;fmeYUNrkDp;G0_p\"S[NO<D\\lPd=rRN]EDp#Y:/.CZ?nBt(Hbbp5%3MaDrKIm^k-%*gd#FB@hNrSYk8ftDDs(@SYATR=-A+J=9"},
    // Key192: 192-bit key, 64-byte block
    {"Key192", "forty characters of pass phrase, exactly", "ftp-user-pw", "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B", "\x64\x65\x66\x67\x68\x69\x6A\x6B\x6C\x6D\x6E\x6F\x70\x71\x72\x73\x74\x75\x76\x77\x78\x79\x7A\x7B\x7C\x7D\x7E\x7F\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x91\x92\x93\x94\x95\x96\x97", "&.oNg'GVB\"(`=52]14#H1=Il74ZACAJZ3Ooe/ClPnMZh3UOra+ZlVkU'.AJ8n'*:XCS_IoI[fY:/?:E;pmI'ZGCamo,T<d]bX\"/)W$cXt<qf^S"},
    // Key256: 256-bit key, 64-byte block
    {"Key256", "a pass phrase of fifty characters makes 256-bit key", "proxy \xC3""\xA9""t\xC3""\xA9""", "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F", "\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD", "0JP==1c70M3&s#]4?YkmBW$_f:T2bHYYgj_5\\?-)\"kBh-V6u\"DCnQh!MEWln&+aK?L1nFQXT3:#'hC1nnJ=jcTMagNBC5U$9<E0G%39.Q.M)T!'I-hq"},
};
// clang-format on

// Hands out the given byte strings in turn (the padding first, then the salt).
TRandomSource Scripted(std::vector<QByteArray> chunks) {
    // The list is shared so every copy of the returned function consumes from the same queue; a
    // request after the queue is exhausted, or of a size differing from the next chunk, returns
    // false, so any unexpected draw order makes the encryption fail.
    auto queue = std::make_shared<std::vector<QByteArray>>(std::move(chunks));
    return [queue](unsigned char* out, std::size_t size) {
        if (queue->empty() || static_cast<std::size_t>(queue->front().size()) != size) return false;
        std::memcpy(out, queue->front().constData(), size);
        queue->erase(queue->begin());
        return true;
    };
}

// Encrypts a plain block of our own making in the container.
QString StoredBlock(const QByteArray& plain) {
    // Goes straight through TEncryption, bypassing EncryptPassword's own length prefix and
    // padding, so the tests can hand DecryptPassword blocks EncryptPassword would never write.
    QByteArray data = plain;
    QBuffer in(&data);
    QByteArray container;
    QBuffer out(&container);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    TEncryption encryption(Phrase);
    if (!encryption.EncryptStream(in, out)) return QString();
    return QString::fromLatin1(Ascii85::Encode(container));
}

} // namespace

TEST(Ascii85, EncodesAndDecodesPublishedForm) {
    const struct {
        QByteArray Bytes;
        QByteArray Text;
    } cases[] = {
        {"", ""},
        {QByteArray(4, '\0'), "z"},
        {QByteArray(8, '\0'), "zz"},
        {QByteArray("\0\0\0\0\x01", 5), "z!<"},
        {"Man ", "9jqo^"},
        {"M", "9`"},
        {"Ma", "9jn"},
        {"Man", "9jqo"},
        {"\xFF\xFF\xFF\xFF", "s8W-!"},
        {QByteArray(1, '\0'), "!!"},
    };
    // Each case is checked in both directions; four zero bytes shrink to 'z', and a final group of
    // n bytes becomes n+1 characters, so "M" gives two and "Man" four.
    for (const auto& c : cases) {
        EXPECT_EQ(Ascii85::Encode(c.Bytes), c.Text) << c.Text.constData();
        EXPECT_EQ(Decoded(QString::fromLatin1(c.Text)), c.Bytes) << c.Text.constData();
    }
    // Outside the alphabet, 'z' inside a group, a group above 2^32-1, a lone final character.
    for (const char* bad : {"9jqo^v", "9j qo^", "!!z!!", "s8W-\"", "9jqo^9", "~>"})
        EXPECT_EQ(Decoded(QString::fromLatin1(bad)), "<invalid>") << bad;
}

TEST(Passwords, VectorsMadeIndependentlyDecryptAndAreReproduced) {
    for (const TVector& v : Vectors) {
        SCOPED_TRACE(v.Name);
        const QString password = QString::fromUtf8(v.Password);
        EXPECT_EQ(DecryptPassword(v.PassPhrase, QString::fromLatin1(v.Stored)), password);
        // With the same random bytes our encryption writes the very same text.
        std::vector<QByteArray> random;
        // The padding is queued before the salt; Full64 has none.
        if (*v.Padding) random.emplace_back(v.Padding);
        random.emplace_back(v.Salt);
        EXPECT_EQ(EncryptPassword(v.PassPhrase, password, PasswordLengthLimit, Scripted(random)),
                  QString::fromLatin1(v.Stored));
        // A phrase differing only in its last character must give an empty result, never garbled
        // text.
        EXPECT_EQ(DecryptPassword("Tr0ub4dor&3-quill-test-phrase?", QString::fromLatin1(v.Stored)),
                  QString());
    }
}

TEST(Passwords, RoundTripsAndStoredSizes) {
    const struct {
        int Length;
        int Kept;
        int ContainerBytes;
    } cases[] = {{1, 1, 84}, {62, 62, 84}, {63, 63, 84}, {64, 64, 85}, {65, 64, 85}, {300, 64, 85}};
    // Kept passwords are cut to 64 characters; up to 63 kept characters the container is 84 bytes
    // and at 64 it is 85, and this follows the character count even though the text contains 'é'
    // and '€'.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Length);
        QString password;
        for (int i = 0; i < c.Length; ++i)
            password += QChar(u"ab\u00e9\u20ac;\"=xyz"[i % 10]);
        const QString stored = EncryptPassword(Phrase, password);
        EXPECT_EQ(Decoded(stored).size(), c.ContainerBytes);
        EXPECT_EQ(DecryptPassword(Phrase, stored), password.left(c.Kept));
    }
}

TEST(Passwords, EmptyIsNeverEncryptedAndEqualPasswordsGiveDifferentTexts) {
    // Blank stays blank in both directions: an empty password stores as an empty string and an
    // empty stored text reads back as empty.
    EXPECT_EQ(EncryptPassword(Phrase, QString()), QString());
    EXPECT_EQ(DecryptPassword(Phrase, QString()), QString());

    const QString first = EncryptPassword(Phrase, "secret");
    const QString second = EncryptPassword(Phrase, "secret");
    // Fresh salt and padding on each call make equal passwords store differently, while both still
    // decrypt.
    EXPECT_NE(first, second);
    EXPECT_EQ(DecryptPassword(Phrase, first), "secret");
    EXPECT_EQ(DecryptPassword(Phrase, second), "secret");
}

TEST(Passwords, AnyChangedCharacterGivesAnEmptyPassword) {
    const QString stored = EncryptPassword(Phrase, "pa55word");
    ASSERT_EQ(DecryptPassword(Phrase, stored), "pa55word");
    for (qsizetype i = 0; i < stored.size(); ++i) {
        QString changed = stored;
        // Every position gets a different Ascii85 character ('A' becomes 'B', anything else 'A'),
        // so each single-character change must be rejected.
        changed[i] = QChar(changed[i] == u'A' ? u'B' : u'A');
        EXPECT_EQ(DecryptPassword(Phrase, changed), QString()) << "position " << i;
    }
    // Dropping the last character, appending one, or putting a character outside the alphabet
    // first each yields an empty password.
    EXPECT_EQ(DecryptPassword(Phrase, stored.left(stored.size() - 1)), QString());
    EXPECT_EQ(DecryptPassword(Phrase, stored + u'!'), QString());
    EXPECT_EQ(DecryptPassword(Phrase, QString(stored).replace(0, 1, QChar(0xE9))), QString());
}

TEST(Passwords, LengthPrefixForms) {
    // A long password in the two-byte form decodes; a prefix longer than the block fails.
    QByteArray longBlock("\x01\x00", 2);
    longBlock += QByteArray(256, 'k');
    EXPECT_EQ(DecryptPassword(Phrase, StoredBlock(longBlock)), QString(256, u'k'));
    // This one-byte prefix claims 100 characters while only 63 follow, so decryption fails.
    QByteArray tooLong(1, static_cast<char>(33 + 100));
    tooLong += QByteArray(63, 'p');
    EXPECT_EQ(DecryptPassword(Phrase, StoredBlock(tooLong)), QString());
    // A block holding nothing but a one-byte prefix is refused as well.
    EXPECT_EQ(DecryptPassword(Phrase, StoredBlock(QByteArray(1, '\x05'))), QString());
}

TEST(Passwords, KeyModeFollowsPassPhraseLength) {
    const struct {
        std::size_t Length;
        int Mode;
    } cases[] = {{0, 1}, {11, 1}, {31, 1}, {32, 2}, {47, 2}, {48, 3}, {128, 3}};
    // Phrases under 32 bytes, the empty one included, give mode 1, 32 to 47 give mode 2, and 48 or
    // more give mode 3.
    for (const auto& c : cases)
        EXPECT_EQ(TCrypt::ModeForPassPhrase(c.Length), c.Mode) << c.Length;
    // Constructed with explicit settings, the key is fixed at 16 bytes with an 8-byte salt,
    // although a 60-byte phrase alone would select mode 3.
    TCrypt fixed(QByteArray(60, 'x'), 4096, 1);
    EXPECT_TRUE(fixed.FixedKey());
    EXPECT_EQ(fixed.KeyLength(), 16);
    EXPECT_EQ(fixed.SaltLength(), 8);
}

TEST(PassPhraseStore, KeyFileSitsBesideTheConfiguration) {
    TAppPaths paths;
    // The key file sits in the configuration file's folder and is named after it with
    // "-passphrase" added before the extension.
    paths.IniName = QStringLiteral("/home/u/.config/Brightfold/quill.ini");
    EXPECT_EQ(TPassPhraseStore::DefaultFileName(paths),
              "/home/u/.config/Brightfold/quill-passphrase.ini");
}

TEST(PassPhraseStore, MadeAtFirstUsePrivateAndKept) {
    const QString name = QuillTest::Home() + QStringLiteral("/cfg/quill-passphrase.ini");
    const TPassPhraseStore store(name);

    // Nothing to read yet, and reading makes no file.
    EXPECT_EQ(store.Decrypt(EncryptPassword(Phrase, "x")), QString());
    EXPECT_FALSE(QFileInfo::exists(name));
    bool ok = false;
    EXPECT_EQ(store.Encrypt(QString(), &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_FALSE(QFileInfo::exists(name)) << "an empty password needs no pass phrase";

    const QString stored = store.Encrypt("ftp-pass", &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(QFileInfo::exists(name));
    // The new key file is readable and writable by its owner only.
    EXPECT_EQ(ModeOf(name), 0600u);
    EXPECT_EQ(Decoded(stored).size(), 84) << "a phrase below 32 characters keeps 128-bit keys";

    TSecretBytes phrase;
    ASSERT_TRUE(store.Load(phrase));
    // The generated phrase is 31 printable ASCII characters without spaces, keeping it below 32
    // bytes and in mode 1, which gives the 84-byte container.
    ASSERT_EQ(phrase.size(), 31u);
    for (std::size_t i = 0; i < phrase.size(); ++i) {
        EXPECT_GT(phrase[i], 32);
        EXPECT_LT(phrase[i], 127);
    }
    const QByteArray file = QuillTest::ReadFile(name);
    EXPECT_TRUE(file.startsWith("[Passwords]\r\nPassPhrase=")) << file.constData();
    EXPECT_EQ(DecryptPassword(phrase.View(), stored), "ftp-pass");

    // Another store on the same file (the next run of the program) reads it back.
    EXPECT_EQ(TPassPhraseStore(name).Decrypt(stored), "ftp-pass");
    TSecretBytes again;
    ASSERT_TRUE(TPassPhraseStore(name).Obtain(again));
    EXPECT_EQ(again.View(), phrase.View());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(name).absolutePath()).entryList(QDir::Files),
              QStringList{"quill-passphrase.ini"});
}

TEST(PassPhraseStore, WidenedModeIsNarrowedAndUnreadableFileIsNotReplaced) {
    const QString name =
        QuillTest::WriteFile("keys/p.ini", "[Passwords]\r\npassphrase = abcdefghij\r\n");
    // Widens the mode to 0604; Obtain still reads the lowercase key with spaces around '=' and
    // narrows the file back to 0600.
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadOther);
    const TPassPhraseStore store(name);
    TSecretBytes phrase;
    ASSERT_TRUE(store.Obtain(phrase));
    EXPECT_EQ(phrase.View(), QByteArrayView("abcdefghij"));
    EXPECT_EQ(ModeOf(name), 0600u);

    // A key file without a phrase gets a new one.
    const QString empty = QuillTest::WriteFile("keys/e.ini", "[Passwords]\r\n");
    TSecretBytes made;
    // A section without the key gets a newly made 31-character phrase written into it.
    ASSERT_TRUE(TPassPhraseStore(empty).Obtain(made));
    EXPECT_EQ(made.size(), 31u);
    EXPECT_EQ(ModeOf(empty), 0600u);

    // A folder in the way: an error, nothing made.
    const QString folder = QuillTest::MakeDir("keys/dir.ini");
    QString error;
    // A folder at the key file's path makes Obtain fail and fill in a non-empty error message.
    EXPECT_FALSE(TPassPhraseStore(folder).Obtain(made, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PassPhraseStore, KeyFileOfAnotherUserIsRefusedAndKept) {
    // Changing a file's owner needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const QString name =
        QuillTest::WriteFile("keys/theirs.ini", "[Passwords]\r\nPassPhrase=chosen-by-them\r\n");
    ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);
    const TPassPhraseStore store(name);
    TSecretBytes phrase;
    QString error;
    // Every path refuses a key file owned by someone else (Load, Obtain, Encrypt with ok set
    // false, and Decrypt), even though its phrase would decrypt the text.
    EXPECT_FALSE(store.Load(phrase, &error));
    EXPECT_EQ(error, "The file belongs to another user");
    EXPECT_FALSE(store.Obtain(phrase));
    bool ok = true;
    EXPECT_EQ(store.Encrypt("secret", &ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(store.Decrypt(EncryptPassword("chosen-by-them", "x")), QString());
    // Neither taken over nor replaced.
    EXPECT_EQ(QuillTest::ReadFile(name), "[Passwords]\r\nPassPhrase=chosen-by-them\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
}

// ProjectPasswordCodec shows one message box about an unusable key file however many calls fail,
// and an empty password never needs the key.
TEST_F(TQuillTest, KeyFileTroubleIsToldOnce) {
    // A folder where the key file should be: nothing can be encrypted or read.
    const QString keyFile = QuillTest::MakeDir("cfg/quill-passphrase.ini");
    const TPasswordCodec codec = ProjectPasswordCodec(keyFile);
    QuillTest::Prompt().ExpectMessage(
        "The key file of the stored passwords cannot be used:\r\n" + keyFile, mbOk);
    EXPECT_EQ(codec.Encrypt("secret"), QString());
    EXPECT_EQ(codec.Encrypt("other"), QString());
    EXPECT_EQ(codec.Decrypt(EncryptPassword(Phrase, "x")), QString());
    EXPECT_EQ(codec.Encrypt(QString()), QString()); // nothing to encrypt: no trouble
    EXPECT_EQ(QuillTest::Prompt().Messages().size(), 1u);
}

TEST(ProjectFiles, NewProjectFileIsPrivateExistingOneKeepsItsMode) {
    const QString name = QuillTest::Home() + QStringLiteral("/Quill-Projects/site.prj");
    QDir().mkpath(QFileInfo(name).absolutePath());
    {
        // A newly created project file gets mode 0600.
        TUnicodeIniFile ini = CreateProjectFileForWrite(name);
        ini.WriteString("Project", "Password", EncryptPassword(Phrase, "x"));
        ASSERT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    }
    EXPECT_EQ(ModeOf(name), 0600u);

    const QString shared = QuillTest::WriteFile("Quill-Projects/shared.prj", "[Project]\r\n");
    ::chmod(QFile::encodeName(shared).constData(), 0640);
    // An existing file keeps its mode, here 0640, when it is rewritten.
    TUnicodeIniFile ini = CreateProjectFileForWrite(shared);
    ini.WriteString("Project", "Name", "Shared");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ModeOf(shared), 0640u);
}
