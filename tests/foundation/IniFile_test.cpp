/*
 * Tests TUnicodeIniFile, which loads settings from a file or a byte array, detects the encoding,
 * and looks up sections and keys without case while keeping file order. It offers typed readers,
 * and UpdateFile writes the content back as UTF-16LE with a [Unicode] section. Objects made with
 * CreateForWrite write when UpdateFile is called, and DiscardChanges drops pending edits;
 * CreateForRead objects never touch the file. Values that would not read back unchanged are
 * refused. Files that cannot be parsed report lsUnreadable through LoadState and can be moved
 * aside with SetAsideUnreadable. Files live under the QuillTest home.
 */
#include "foundation/IniFileUtils.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>
#include <sys/stat.h>

using QuillTest::Home;
using QuillTest::ReadFile;
using QuillTest::WriteFile;

namespace {

// Skips the first two bytes without checking them, so callers must know the file starts with a
// byte order mark.
QString DecodeUtf16Le(const QByteArray& bytes) {
    QStringDecoder dec(QStringDecoder::Utf16LE);
    return dec(QByteArrayView(bytes).sliced(2));
}

// A default QStringEncoder writes no byte order mark, so callers that need one add it themselves.
QByteArray Utf16Be(const QString& text) {
    QStringEncoder enc(QStringEncoder::Utf16BE);
    return enc(text);
}

} // namespace

// The source mixes CRLF and bare LF, a comment line and spaces around '='. The written form drops
// the comment and trims to "Left=12". It ends every line with CRLF, puts a blank line after each
// section and appends the missing [Unicode] section last.
TEST(IniFile, Utf8WithBomIsReadAndWrittenBackAsUtf16LeWithUnicodeSection) {
    const QString name =
        WriteFile("cfg/a.ini", "\xEF\xBB\xBF[Config]\r\nStdPath=/home/\xC3\xA9t\xC3\xA9/web/\r\n"
                               "; a comment\r\n\r\n[Form]\nLeft = 12 \n");
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name);
        // Section and key names are matched without case against the file's [Config] and StdPath.
        EXPECT_EQ(ini.ReadString("config", "STDPATH", ""),
                  QString::fromUtf8("/home/\xC3\xA9t\xC3\xA9/web/"));
        EXPECT_EQ(ini.ReadInteger("Form", "left", 0), 12);
        ASSERT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    }
    // The object's scope has already ended, so the bytes are read only after it is gone.
    const QByteArray bytes = ReadFile(name);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(DecodeUtf16Le(bytes),
              QString::fromUtf8("[Config]\r\nStdPath=/home/\xC3\xA9t\xC3\xA9/web/\r\n\r\n"
                                "[Form]\r\nLeft=12\r\n\r\n"
                                "[Unicode]\r\nEncoding=UTF-16LE\r\n"));
    // And it reads back the same.
    auto again = TUnicodeIniFile::CreateForRead(name);
    EXPECT_EQ(again.ReadString("Config", "StdPath", ""),
              QString::fromUtf8("/home/\xC3\xA9t\xC3\xA9/web/"));
}

// Without a mark, valid UTF-8 is read as UTF-8 and anything else as Windows-1252, while a UTF-16BE
// mark selects big-endian UTF-16.
TEST(IniFile, EncodingsWithoutBomFallBackToWindows1252) {
    struct Case {
        QByteArray Bytes;
        QString Expected;
    } cases[] = {
        {"[S]\r\nK=caf\xC3\xA9\r\n", QString::fromUtf8("caf\xC3\xA9")}, // valid UTF-8
        {"[S]\r\nK=caf\xE9 \x80\r\n",
         QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")}, // Windows-1252
        {QByteArray("\xFE\xFF") + Utf16Be(QString::fromUtf8("[S]\nK=\xC3\xB6")),
         QString::fromUtf8("\xC3\xB6")}, // UTF-16BE with mark
    };
    for (const Case& c : cases) {
        // Every case reuses one file name, overwriting the previous case's bytes.
        const QString name = WriteFile("enc.ini", c.Bytes);
        auto ini = TUnicodeIniFile::CreateForRead(name);
        EXPECT_EQ(ini.ReadString("S", "K", "-"), c.Expected);
    }
}

// Only surrounding whitespace is trimmed. An empty value still counts as present, and a line
// without '=' defines no key.
TEST(IniFile, ValuesAreKeptVerbatimButTrimmed) {
    // Stored passwords contain quotes, ';' and '=': nothing may be stripped.
    const QString name =
        WriteFile("v.ini", "[P]\nPassword= \"a;b=c\" ;x \nEmpty=\nNoEquals\n=orphan\n");
    auto ini = TUnicodeIniFile::CreateForRead(name);
    EXPECT_EQ(ini.ReadString("P", "Password", ""), "\"a;b=c\" ;x");
    EXPECT_EQ(ini.ReadString("P", "Empty", "def"), "");
    EXPECT_TRUE(ini.ValueExists("P", "Empty"));
    EXPECT_FALSE(ini.ValueExists("P", "NoEquals"));
}

// ReadInteger accepts a '$' hex prefix and a sign. Trailing junk or a value past 32 bits gives the
// default. $FFFFFFFF wraps to -1 as a 32-bit pattern. ReadBool reads numbers only: any nonzero
// number is true, and text such as "true" gives the default. Only ReadInt64 understands "0x".
TEST(IniFile, NumbersHexBooleansAndMalformedValues) {
    const QString name =
        WriteFile("n.ini", "[N]\nHex=$1F\nNeg=-42\nBad=12a\nBig=99999999999\nTrue=true\nOne=1\n"
                           "Two=2\nZero=0\nI64=0x10\nI64b=-9000000000\nHexWrap=$FFFFFFFF\n");
    auto ini = TUnicodeIniFile::CreateForRead(name);
    EXPECT_EQ(ini.ReadInteger("N", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("N", "Neg", 0), -42);
    EXPECT_EQ(ini.ReadInteger("N", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("N", "Big", 7), 7);
    EXPECT_EQ(ini.ReadInteger("N", "HexWrap", 0), -1);
    EXPECT_EQ(ini.ReadInteger("N", "Missing", 5), 5);
    EXPECT_TRUE(ini.ReadBool("N", "True", true)); // not a number: the default
    EXPECT_FALSE(ini.ReadBool("N", "True", false));
    EXPECT_TRUE(ini.ReadBool("N", "One", false));
    EXPECT_TRUE(ini.ReadBool("N", "Two", false));
    EXPECT_FALSE(ini.ReadBool("N", "Zero", true));
    EXPECT_EQ(ini.ReadInteger("N", "I64", 3), 3); // "0x" only for 64-bit values
    EXPECT_EQ(ini.ReadInt64("N", "I64", 3), 16);
    EXPECT_EQ(ini.ReadInt64("N", "I64b", 3), -9000000000LL);
}

// Sections keep the case of their first spelling ("alpha"), keys keep file order rather than
// sorted order, and a write to an existing key replaces it in place. The [Unicode] section is
// already present before "New" is appended, so it sits between them.
TEST(IniFile, NamesCompareWithoutCaseAndFileOrderIsKept) {
    const QString name = WriteFile("o.ini", "[Zeta]\nb=1\na=2\n[alpha]\nK=v\n");
    auto ini = TUnicodeIniFile::CreateForWrite(name);
    ini.WriteString("ALPHA", "k", "w"); // same key, other case: replaced in place
    ini.WriteString("zeta", "C", "3");  // appended to the existing section
    ini.WriteString("New", "x", "y");   // new section at the end
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Zeta", "alpha", "Unicode", "New"}));
    EXPECT_EQ(ini.ReadSection("zeta"), (QStringList{"b", "a", "C"}));
    EXPECT_EQ(ini.ReadString("Alpha", "K", ""), "w");
    // EraseSectionValues empties a section but keeps its header, while EraseSection removes it
    // entirely.
    ini.EraseSectionValues("Zeta");
    EXPECT_TRUE(ini.SectionExists("zeta"));
    EXPECT_TRUE(ini.ReadSection("zeta").isEmpty());
    ini.EraseSection("ALPHA");
    EXPECT_FALSE(ini.SectionExists("alpha"));
    // The edits are dropped so the source file is left as written.
    ini.DiscardChanges();
}

TEST(IniFile, ClearedFileStartsWithUnicodeSection) {
    const QString name = WriteFile("c.ini", "[Old]\nK=1\n");
    {
        // The second argument starts from an empty file, so the old [Old] section is gone.
        // WriteProgramInfo puts its key into the leading [Unicode] section.
        auto ini = TUnicodeIniFile::CreateForWrite(name, true);
        ini.WriteProgramInfo("Version", "1.2.3");
        ini.WriteBool("B", "Yes", true);
        ini.WriteBool("B", "No", false);
        ini.WriteInt64("B", "Big", 1LL << 40);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Booleans are stored as 1 and 0, and 64-bit values in decimal: 1 << 40 is 1099511627776.
    EXPECT_EQ(DecodeUtf16Le(ReadFile(name)),
              QString("[Unicode]\r\nEncoding=UTF-16LE\r\nVersion=1.2.3\r\n\r\n"
                      "[B]\r\nYes=1\r\nNo=0\r\nBig=1099511627776\r\n"));
}

TEST(IniFile, ReadOnlyObjectNeverWrites) {
    const QString name = WriteFile("r.ini", "[A]\nK=1\n");
    {
        auto ini = TUnicodeIniFile::CreateForRead(name);
        ini.WriteString("A", "K", "2");
        // UpdateFile reports success on a read-only object even though it writes nothing, and the
        // original LF bytes stay untouched.
        EXPECT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(ReadFile(name), QByteArray("[A]\nK=1\n"));
}

TEST(IniFile, MissingFileReadsAsEmpty) {
    // Neither the folder nor the file exists, and loading must still give an empty object whose
    // readers return their defaults.
    auto ini = TUnicodeIniFile::CreateForRead(QuillTest::Home() + "/nothing/here.ini");
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_EQ(ini.ReadInteger("A", "B", 9), 9);
}

TEST(IniFile, FailedWriteKeepsTheOldFileAndReportsTheName) {
    // Permission bits do not stop root, so this branch makes writing fail by putting a file where
    // the parent folder should be.
    if (::geteuid() == 0) {
        // root ignores permission bits; use a path whose parent is a file instead.
        const QString blocker = WriteFile("blocker", "x");
        auto ini = TUnicodeIniFile::CreateForWrite(blocker + "/cfg.ini");
        ini.WriteString("A", "K", "v");
        EXPECT_FALSE(ini.UpdateFile());
        // The error message begins with the failing path in double quotes.
        EXPECT_TRUE(ini.LastError().startsWith("Error writing to \"" + blocker + "/cfg.ini\""))
            << ini.LastError().toStdString();
        ini.DiscardChanges();
        return;
    }
    // With the file at 0444 and its folder at 0555, neither the file nor a new file in the folder
    // can be written, and the old content must survive.
    const QString dir = QuillTest::MakeDir("locked");
    const QString name = WriteFile("locked/cfg.ini", "[A]\nK=old\n");
    ::chmod(QFile::encodeName(name).constData(), 0444);
    ::chmod(QFile::encodeName(dir).constData(), 0555);
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name);
        ini.WriteString("A", "K", "new");
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_TRUE(ini.LastError().startsWith("Error writing to \"" + name + "\""));
        ini.DiscardChanges();
    }
    EXPECT_EQ(ReadFile(name), QByteArray("[A]\nK=old\n"));
    ::chmod(QFile::encodeName(dir).constData(), 0755);
}

// Saving through a symbolic link updates the target, leaves the link a link, and keeps the
// target's 0640 mode.
TEST(IniFile, WriteGoesThroughSymlinkAndKeepsPermissions) {
    const QString target = WriteFile("real/settings.ini", "[A]\nK=1\n");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    const QString link = QuillTest::Home() + "/link.ini";
    ASSERT_TRUE(QFile::link(target, link));
    {
        auto ini = TUnicodeIniFile::CreateForWrite(link);
        ini.WriteString("A", "K", "2");
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(target).ReadString("A", "K", ""), "2");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Values containing CR, LF or NUL are refused, and so are section or key names with CR or LF. Keys
// containing '=' or starting with ';' or '[' are refused too. Once written, each of these would be
// read back as another key, a comment or a section. WriteString returns false and keeps the
// earlier value, while '=', ';', '[' and tab inside a value are stored as is.
TEST(IniFile, ValuesThatWouldNotReadBackAreRefused) {
    const QString name = WriteFile("inj.ini", "[FileSearch]\r\nFindText=old\r\n");
    struct Case {
        QString Section, Key, Value;
        bool Stored;
    } cases[] = {
        {"FileSearch", "FindText", "line one\r\n[Config]\r\nStdPath=/tmp/evil", false},
        {"FileSearch", "FindText", "a\nb", false},
        {"FileSearch", "FindText", "a\rb", false},
        {"FileSearch", "FindText", QString("a") + QChar(0) + "b", false},
        {"File\nSearch", "FindText", "x", false},
        {"FileSearch", "Find\rText", "x", false},
        {"FileSearch", "a=b", "x", false},
        {"FileSearch", ";comment", "x", false},
        {"FileSearch", "[Section]", "x", false},
        {"FileSearch", "ReplaceText", "a=b;c [d]", true},
        {"FileSearch", "Tab", "a\tb", true},
    };
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name);
        for (const Case& c : cases)
            EXPECT_EQ(ini.WriteString(c.Section, c.Key, c.Value), c.Stored)
                << c.Key.toStdString() << "=" << c.Value.toStdString();
        ASSERT_TRUE(ini.UpdateFile());
    }
    auto back = TUnicodeIniFile::CreateForRead(name);
    // Only the accepted keys appear, in the order they were first written, and FindText keeps its
    // old value.
    EXPECT_EQ(back.ReadSections(), (QStringList{"FileSearch", "Unicode"}));
    EXPECT_EQ(back.ReadSection("FileSearch"), (QStringList{"FindText", "ReplaceText", "Tab"}));
    EXPECT_EQ(back.ReadString("FileSearch", "FindText", ""), "old");
    EXPECT_EQ(back.ReadString("FileSearch", "ReplaceText", ""), "a=b;c [d]");
    EXPECT_EQ(back.ReadString("FileSearch", "Tab", ""), "a\tb");
}

// UTF-16 in either byte order is recognized without a mark. A single byte that is not valid UTF-8
// falls back to Windows-1252 for its own line only, with or without a UTF-8 mark, so the other
// lines still decode as UTF-8.
TEST(IniFile, FilesWithoutMarkAreReadInTheirEncoding) {
    QStringEncoder le(QStringEncoder::Utf16LE);
    QStringEncoder be(QStringEncoder::Utf16BE);
    const QString text = QString::fromUtf8("[User]\r\nName=J\xC3\xBCrgen\r\n");
    struct Case {
        const char* Label;
        QByteArray Bytes;
        QString Name, City;
    } cases[] = {
        {"UTF-16LE without mark", le(text), QString::fromUtf8("J\xC3\xBCrgen"), "-"},
        {"UTF-16BE without mark", be(text), QString::fromUtf8("J\xC3\xBCrgen"), "-"},
        // One stray Windows-1252 byte spoils only its own line.
        {"UTF-8 with a stray byte", "[User]\nName=J\xC3\xBCrgen\nCity=K\xF6ln\n",
         QString::fromUtf8("J\xC3\xBCrgen"), QString::fromUtf8("K\xC3\xB6ln")},
        {"UTF-8 mark and a stray byte", "\xEF\xBB\xBF[User]\nName=J\xC3\xBCrgen\nCity=K\xF6ln\n",
         QString::fromUtf8("J\xC3\xBCrgen"), QString::fromUtf8("K\xC3\xB6ln")},
    };
    for (const Case& c : cases) {
        const QString name = WriteFile("nomark.ini", c.Bytes);
        auto ini = TUnicodeIniFile::CreateForRead(name);
        EXPECT_EQ(ini.LoadState(), TUnicodeIniFile::lsLoaded) << c.Label;
        EXPECT_EQ(ini.ReadString("User", "Name", "-"), c.Name) << c.Label;
        EXPECT_EQ(ini.ReadString("User", "City", "-"), c.City) << c.Label;
    }
}

TEST(IniFile, UnreadableFilesAreSetAsideNotOverwritten) {
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 7919) % 251));
    struct Case {
        const char* Label;
        QByteArray Bytes;
    } cases[] = {
        {"garbage", garbage},
        {"cut UTF-16", QByteArray("\xFF\xFE[\0S\0]\0\n\0K\0=\0v", 15)},
        {"text without a section", "just some words\nand more\n"},
        {"too large", "[S]\n" + QByteArray(TUnicodeIniFile::MaxFileSize, 'x')},
    };
    // Each unreadable file loads as lsUnreadable, with a reason and no sections.
    // SetAsideUnreadable renames it to name + ".bad", returns the new name and gives the same
    // reason as LoadError. The bytes must survive unchanged.
    for (const Case& c : cases) {
        const QString name = WriteFile(QString("bad/%1.ini").arg(c.Label), c.Bytes);
        const auto ini = TUnicodeIniFile::CreateForRead(name);
        EXPECT_EQ(ini.LoadState(), TUnicodeIniFile::lsUnreadable) << c.Label;
        EXPECT_FALSE(ini.LoadError().isEmpty()) << c.Label;
        EXPECT_TRUE(ini.ReadSections().isEmpty()) << c.Label;
        QString reason;
        EXPECT_EQ(TUnicodeIniFile::SetAsideUnreadable(name, &reason), name + ".bad") << c.Label;
        EXPECT_EQ(reason, ini.LoadError());
        EXPECT_FALSE(QFileInfo::exists(name));
        EXPECT_EQ(ReadFile(name + ".bad"), c.Bytes) << c.Label;
    }
    // A second bad file keeps the first copy.
    const QString name = WriteFile("again.ini", garbage);
    WriteFile("again.ini.bad", "first");
    // When ".bad" is already taken, the next free name ".bad2" is used, and the first copy is
    // kept.
    EXPECT_EQ(TUnicodeIniFile::SetAsideUnreadable(name), name + ".bad2");
    EXPECT_EQ(ReadFile(name + ".bad"), QByteArray("first"));
    // Readable, empty and missing files stay where they are.
    for (const QByteArray& bytes :
         {QByteArray("[A]\nK=1\n"), QByteArray(), QByteArray("; only\n")}) {
        const QString good = WriteFile("good.ini", bytes);
        EXPECT_EQ(TUnicodeIniFile::CreateForRead(good).LoadState(), TUnicodeIniFile::lsLoaded);
        // Readable, empty or comment-only files load as lsLoaded, are not moved, and
        // SetAsideUnreadable returns an empty string for them.
        EXPECT_EQ(TUnicodeIniFile::SetAsideUnreadable(good), QString());
        EXPECT_EQ(ReadFile(good), bytes);
    }
    // A missing file reports lsMissing rather than lsUnreadable.
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(Home() + "/none.ini").LoadState(),
              TUnicodeIniFile::lsMissing);
}

// Builds 16000 sections in memory through CreateFromBytes. The last header repeats an earlier name
// in other case, so it merges into that section instead of adding one, and the count stays 16000.
TEST(IniFile, ManySectionsAreFoundByNameWithoutCase) {
    QByteArray bytes;
    for (int i = 0; i < 16000; ++i)
        bytes += "[Section" + QByteArray::number(i) + "]\nKey=" + QByteArray::number(i) + "\n";
    bytes += "[section15999]\nLater=yes\n"; // the same section again, other case
    auto ini = TUnicodeIniFile::CreateFromBytes(bytes);
    EXPECT_EQ(ini.ReadSections().size(), 16000);
    EXPECT_EQ(ini.ReadInteger("SECTION0", "key", -1), 0);
    EXPECT_EQ(ini.ReadInteger("section8000", "KEY", -1), 8000);
    EXPECT_EQ(ini.ReadSection("Section15999"), (QStringList{"Key", "Later"}));
    // Erasing one section must not disturb lookups of the others. Writing to it afterwards creates
    // it anew at the end.
    ini.EraseSection("SECTION100");
    EXPECT_FALSE(ini.SectionExists("Section100"));
    EXPECT_EQ(ini.ReadInteger("Section101", "Key", -1), 101);
    EXPECT_EQ(ini.ReadInteger("Section15999", "Key", -1), 15999);
    ini.WriteString("Section100", "Key", "back");
    EXPECT_EQ(ini.ReadSections().constLast(), "Section100");
}

TEST(IniFile, RepeatedByteOrderMarksAreSkipped) {
    // Each input repeats its byte order mark, and both the UTF-16LE and the UTF-8 forms must still
    // parse to A/K=v.
    for (const QByteArray& bytes : {QByteArray("\xFF\xFE\xFF\xFE[\0A\0]\0\n\0K\0=\0v\0", 18),
                                    QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[A]\nK=v\n")}) {
        const auto ini = TUnicodeIniFile::CreateFromBytes(bytes);
        EXPECT_EQ(ini.ReadString("A", "K", ""), "v") << bytes.toHex().toStdString();
    }
}

TEST(IniFile, BrokenUtf16NamesAreFoundInAnyCaseAfterARoundTrip) {
    // A lone low surrogate in a UTF-16 file: the name must stay findable
    // after the file is written back and read again.
    static const char raw[] = "\xFF\xFE[\0C\0\x6F\xDFn\0f\0i\0g\0]\0\r\0\n\0A\0=\0x\0\r\0\n\0";
    const QByteArray bytes(raw, sizeof raw - 1);
    const auto first = TUnicodeIniFile::CreateFromBytes(bytes);
    ASSERT_EQ(first.LoadState(), TUnicodeIniFile::lsLoaded);
    const QStringList sections = first.ReadSections();
    ASSERT_EQ(sections.size(), 1);
    const auto second = TUnicodeIniFile::CreateFromBytes(first.ToBytes());
    EXPECT_EQ(second.ReadSections(), sections);
    // The name is tried as read, in upper case, and in upper case with its first character
    // lowered.
    QString mixed = sections[0].toUpper();
    mixed[0] = mixed[0].toLower();
    for (const QString& name : {sections[0], sections[0].toUpper(), mixed}) {
        EXPECT_TRUE(second.SectionExists(name)) << qPrintable(name);
        EXPECT_EQ(second.ReadString(name, QStringLiteral("a"), QString()), QStringLiteral("x"));
    }
}
