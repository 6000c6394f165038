// The character reference table (its file format, encodings and the files
// we ship), the conversions between characters and references, and the mail
// address encoding.
#include "authoring/EntityCoding.h"
#include "authoring/HtmlCharTable.h"
#include "foundation/Win1252.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

// gtest uses this overload when it prints a QString in a failure message, so a mismatch shows the
// text in quotes and not as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A single "#" line opens a group and "##" opens the conversion group; the tests below show its
// name read as "Latin-1". "$A9" is hexadecimal for 169, so 169 has two names in that group,
// "&copy;" first. The two long names differ in length: "&abcdefgh;" is 10 characters from & to ;,
// and "&abcdefghijk;" is 13. The decoding test uses them for the length limit.
const char* const SmallTable = "#Letters\n"
                               "Capital A with ring|&Aring;|197\n"
                               "##Latin-1\n"
                               "No-break space|&nbsp;|160\n"
                               "Small a with diaeresis|&auml;|228\n"
                               "Copyright|&copy;|$A9\n"
                               "Copyright again|&COPY;|169\n"
                               "#Symbols\n"
                               "Euro|&euro;|8364\n"
                               "Fraktur A|&Afr;|120068\n"
                               "A very long name|&abcdefghijk;|65\n"
                               "Nine letters|&abcdefgh;|66\n";

// Parses the text as if it had been read from a file, so these tests need no file on disk; by
// default it parses SmallTable.
THtmlCharTable Table(const char* text = SmallTable) {
    THtmlCharTable t;
    t.ParseCharList(QString::fromUtf8(text));
    return t;
}

QString DataFolder() {
    // QUILL_TEST_SOURCE_DIR is a string literal that is pasted in front of the path, so this
    // points at the data files in the source tree and not at a copy in the build folder.
    return QStringLiteral(QUILL_TEST_SOURCE_DIR "/../resources/data/");
}

// Each lookup lambda captures the table by reference, so the table must outlive the lookup it is
// passed to. Iso looks only in the conversion group; AllGroups looks in every group.
TCodeLookup Iso(const THtmlCharTable& t) {
    return [&t](const QString& n) { return t.GetIsoChar(n); };
}
TCodeLookup AllGroups(const THtmlCharTable& t) {
    return [&t](const QString& n) { return t.GetUnicodeChar(n); };
}

} // namespace

TEST(CharTable, GroupsEntriesAndTheConversionGroup) {
    const THtmlCharTable t = Table();
    // Three "#" lines give three groups; the "##" line yields "Latin-1" without its extra "#".
    ASSERT_EQ(t.Groups().size(), 3u);
    EXPECT_EQ(t.Groups()[0].GroupName(), QStringLiteral("Letters"));
    EXPECT_EQ(t.Groups()[1].GroupName(), QStringLiteral("Latin-1"));
    EXPECT_EQ(t.IsoName(), QStringLiteral("Latin-1"));
    // The four entries of the conversion group are nbsp, auml, copy and COPY, in file order.
    EXPECT_EQ(t.Groups()[1].Count(), 4);
    const THtmlChar& copy = t.Groups()[1].Chars()[2];
    EXPECT_EQ(copy.Desc, QStringLiteral("Copyright"));
    EXPECT_EQ(copy.Name, QStringLiteral("&copy;"));
    // "$A9" gives 10 * 16 + 9 = 169.
    EXPECT_EQ(copy.Value, 169u) << "a $ number is hexadecimal";

    struct Case {
        const char* Name;
        char32_t Iso;     // GetIsoChar: the conversion group only, exact
        char32_t Unicode; // GetUnicodeChar: every group
    } cases[] = {
        {"&auml;", 228, 228}, {"&AUML;", 0, 0},     {"&Aring;", 0, 197}, {"&COPY;", 169, 169},
        {"&euro;", 0, 8364},  {"&Afr;", 0, 120068}, {"auml", 0, 0},      {"&nbsp;", 160, 160},
    };
    // Names are case sensitive and need both "&" and ";", so "&AUML;" and "auml" give 0. "&Aring;"
    // lies in the Letters group, so only the lookup over every group finds it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(t.GetIsoChar(QString::fromUtf8(c.Name)), c.Iso);
        EXPECT_EQ(t.GetUnicodeChar(QString::fromUtf8(c.Name)), c.Unicode);
    }
    // Several references for one code: the first of the conversion group.
    EXPECT_EQ(t.GetHtmlName(169), QStringLiteral("&copy;"));
    // 197 is named only in Letters, and GetHtmlName looks only in the conversion group.
    EXPECT_EQ(t.GetHtmlName(197), QString()) << "not in the conversion group";
    // Code 0 is the value for "unknown", so it never gets a name.
    EXPECT_EQ(t.GetHtmlName(0), QString());
}

TEST(CharTable, LinesThatAreNoEntries) {
    // Each text holds one group line and a list of lines, of which only
    // `Entries` become entries.
    struct Case {
        const char* Text;
        int Entries;
        const char* Note;
    } cases[] = {
        {"#G\nOnly two|&a;\n", 0, "fewer than three fields"},
        {"#G\nnothing at all\n", 0, "one field"},
        {"#G\n|&a;|5\n", 1, "an empty description is still an entry"},
        {"#G\n  Spaced|&b;|6  \r\n", 1, "lines are trimmed, CR LF works"},
        {"#G\nx\n\n \n", 0, "lines of fewer than two characters"},
        {"#G\nFour|&c;|7|extra\n", 1, "a fourth field is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Note);
        const THtmlCharTable t = Table(c.Text);
        // A group line with no entries after it makes no group at all, so an empty Groups list
        // counts as zero entries.
        const int entries = t.Groups().empty() ? 0 : t.Groups()[0].Count();
        EXPECT_EQ(entries, c.Entries);
    }
}

TEST(CharTable, NumbersThatCannotBeReadCountZero) {
    // Each unreadable value is stored as 0. "x12" is not a number and -5 is negative. $D800 is a
    // surrogate code, and 1114112 is 0x110000, one past the Unicode range. A number with blanks
    // around it still reads.
    const THtmlCharTable t = Table("#G\n"
                                   "a|&a;|x12\n"
                                   "b|&b;|-5\n"
                                   "c|&c;|$D800\n"
                                   "d|&d;|1114112\n"
                                   "e|&e;| 65 \n");
    ASSERT_EQ(t.Groups().size(), 1u);
    std::vector<char32_t> codes;
    for (const THtmlChar& c : t.Groups()[0].Chars())
        codes.push_back(c.Value);
    EXPECT_EQ(codes, (std::vector<char32_t>{0, 0, 0, 0, 65}));
}

TEST(CharTable, GroupLinesWithoutEntriesMakeNoGroup) {
    // So "#" lines before the first real group are comments.
    const THtmlCharTable t = Table("#Made by a script\n#from a list\n#Real\nA|&a;|65\n#Empty\n");
    ASSERT_EQ(t.Groups().size(), 1u);
    EXPECT_EQ(t.Groups()[0].GroupName(), QStringLiteral("Real"));
    EXPECT_EQ(t.IsoName(), QString());
    EXPECT_EQ(t.GetHtmlName(65), QString()) << "no conversion group, no conversion";
}

TEST(CharTable, FileEncodingsAndTheLanguageFile) {
    const QString dir = QuillTest::MakeDir(QStringLiteral("data"));
    const QString group = QStringLiteral("Sonderzeichen äöü");
    const QByteArray body = "Small a with diaeresis|&auml;|228\n";
    struct Case {
        const char* Note;
        QByteArray Bytes;
    } cases[] = {
        {"UTF-8", "#" + group.toUtf8() + "\n" + body},
        {"UTF-8 with byte order mark", "\xEF\xBB\xBF#" + group.toUtf8() + "\n" + body},
        {"Windows-1252", "#" + Win1252::Encode(group) + "\n" + body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Note);
        const QString file = QuillTest::WriteFile(dir + QStringLiteral("/codes.txt"), c.Bytes);
        THtmlCharTable t;
        // LoadCharList takes a list of candidate paths and reports whether it loaded one of them.
        ASSERT_TRUE(t.LoadCharList({file}));
        ASSERT_EQ(t.Groups().size(), 1u);
        EXPECT_EQ(t.Groups()[0].GroupName(), group);
        EXPECT_EQ(t.GetUnicodeChar(QStringLiteral("&auml;")), 228u);
    }

    // An empty or "EN" language gives only the plain file. Any other language puts its own file
    // first and the plain file after it as a fallback.
    EXPECT_EQ(THtmlCharTable::FileNames(QString()), QStringList{"html-codes.txt"});
    EXPECT_EQ(THtmlCharTable::FileNames(QStringLiteral("EN")), QStringList{"html-codes.txt"});
    EXPECT_EQ(THtmlCharTable::FileNames(QStringLiteral("de")),
              (QStringList{"html-codes-de.txt", "html-codes.txt"}));
    // A missing language file falls back to the plain one; none at all leaves the table empty.
    const QString plain =
        QuillTest::WriteFile(dir + QStringLiteral("/html-codes.txt"), "#Plain\n" + body);
    THtmlCharTable t;
    // The Hungarian file does not exist here, so the plain file is read, and FileName records the
    // path that was actually loaded.
    ASSERT_TRUE(t.LoadCharList({dir + QStringLiteral("/html-codes-hu.txt"), plain}));
    EXPECT_EQ(t.Groups()[0].GroupName(), QStringLiteral("Plain"));
    EXPECT_EQ(t.FileName(), plain);
    // No readable file: false, and the table loaded before is cleared.
    EXPECT_FALSE(t.LoadCharList({dir + QStringLiteral("/none.txt")}));
    EXPECT_TRUE(t.IsEmpty());
}

TEST(CharTable, TheShippedTablesHoldEveryNamedReference) {
    THtmlCharTable en;
    ASSERT_TRUE(en.LoadCharList({DataFolder() + QStringLiteral("html-codes.txt")}));
    int entries = 0;
    for (const THtmlCharGroup& g : en.Groups())
        entries += g.Count();
    // The references of HTML that stand for one character (2125 less 93 that stand for two).
    EXPECT_EQ(entries, 2032);
    // The conversion group names every character of 160 .. 255, by its classic name first.
    for (char32_t code = 160; code <= 255; ++code)
        EXPECT_FALSE(en.GetHtmlName(code).isEmpty()) << int(code);
    EXPECT_EQ(en.GetHtmlName(228), QStringLiteral("&auml;"));
    EXPECT_EQ(en.GetHtmlName(160), QStringLiteral("&nbsp;"));
    EXPECT_EQ(en.GetHtmlName(169), QStringLiteral("&copy;"));
    // "&lt;" is in the table but outside the conversion group, so the conversion leaves "<" alone.
    EXPECT_EQ(en.GetIsoChar(QStringLiteral("&lt;")), 0u) << "markup characters are not converted";
    EXPECT_EQ(en.GetUnicodeChar(QStringLiteral("&lt;")), 60u);
    EXPECT_EQ(en.GetUnicodeChar(QStringLiteral("&euro;")), 8364u);
    EXPECT_EQ(en.GetUnicodeChar(QStringLiteral("&rarr;")), 0x2192u);
    EXPECT_EQ(en.GetUnicodeChar(QStringLiteral("&Afr;")), 0x1D504u);

    // The language files hold the same entries under their own group names.
    for (const char* language : {"de", "hu"}) {
        SCOPED_TRACE(language);
        THtmlCharTable t;
        ASSERT_TRUE(t.LoadCharList(
            {DataFolder() + QStringLiteral("html-codes-%1.txt").arg(QLatin1String(language))}));
        // The language files must keep the English group order. Only the group names are
        // translated, which is why each name must differ while every name and value matches, entry
        // by entry.
        ASSERT_EQ(t.Groups().size(), en.Groups().size());
        for (size_t i = 0; i < t.Groups().size(); ++i) {
            EXPECT_NE(t.Groups()[i].GroupName(), en.Groups()[i].GroupName());
            ASSERT_EQ(t.Groups()[i].Count(), en.Groups()[i].Count());
            for (int k = 0; k < t.Groups()[i].Count(); ++k) {
                const THtmlChar& a = t.Groups()[i].Chars()[static_cast<size_t>(k)];
                const THtmlChar& b = en.Groups()[i].Chars()[static_cast<size_t>(k)];
                ASSERT_EQ(a.Name, b.Name);
                ASSERT_EQ(a.Value, b.Value);
            }
        }
        EXPECT_EQ(t.GetHtmlName(228), QStringLiteral("&auml;"));
    }
    THtmlCharTable de;
    de.LoadCharList({DataFolder() + QStringLiteral("html-codes-de.txt")});
    // The conversion group is found by its "##" mark and not by name, so the German file can call
    // it "Latin-1-Zeichen".
    EXPECT_EQ(de.IsoName(), QStringLiteral("Latin-1-Zeichen"));
}

// Runs the generator in check mode; exit code 0 means the shipped files match what it would write,
// and its error output is shown on failure. If python3 cannot start or the run takes more than 60
// s, waitForFinished returns false and the test fails.
TEST(CharTable, TheShippedTablesAreWhatTheScriptMakes) {
    QProcess script;
    script.start(QStringLiteral("python3"),
                 {QStringLiteral(QUILL_TEST_SOURCE_DIR "/../scripts/make-html-codes"),
                  QStringLiteral("--check")});
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
}

// Numeric references such as "&#228;" are left as they stand, because only the named lookup is
// consulted. An unknown or lone "&" stays verbatim, and the scan goes on, so a later reference on
// the same line still decodes.
TEST(EntityCoding, DecodingReferences) {
    const THtmlCharTable t = Table();
    struct Case {
        const char* Text;
        const char* Iso; // with the conversion group
        const char* All; // with every group
    } cases[] = {
        {"a&auml;b", "aäb", "aäb"},
        {"&auml;", "ä", "ä"},
        {"end &auml;", "end ä", "end ä"},
        {"&AUML;", "&AUML;", "&AUML;"},
        {"&#228; &#xE4;", "&#228; &#xE4;", "&#228; &#xE4;"},
        {"&auml;&copy;", "ä©", "ä©"},
        {"&abcdefgh;", "&abcdefgh;", "B"},                   // ten characters from & to ;
        {"&abcdefghijk;", "&abcdefghijk;", "&abcdefghijk;"}, // longer: never
        {"&amp&auml;", "&ampä", "&ampä"},                    // the first ";" is too far for "&amp"
        {"&", "&", "&"},
        {"x&", "x&", "x&"},
        {"&;", "&;", "&;"},
        {"&euro; &Afr;!", "&euro; &Afr;!", "€ \U0001D504!"},
        {"&nbsp;&nbsp;", "\u00A0\u00A0", "\u00A0\u00A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(DecodeEntities(QString::fromUtf8(c.Text), Iso(t)), QString::fromUtf8(c.Iso));
        EXPECT_EQ(DecodeEntities(QString::fromUtf8(c.Text), AllGroups(t)),
                  QString::fromUtf8(c.All));
    }
}

// EncodeHtmlLine replaces each character that the conversion group names with its GetHtmlName
// reference and leaves every other character unchanged.
TEST(EntityCoding, EncodingCharactersOfLatin1) {
    const THtmlCharTable t = Table();
    struct Case {
        const char* Line;
        const char* Encoded;
    } cases[] = {
        {"Ende ä", "Ende &auml;"},          // the last character of a line too
        {"ä©\u00A0", "&auml;&copy;&nbsp;"}, // 169 has two names: the first
        {"Å € x", "Å € x"},                 // outside the conversion group or the range
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(EncodeHtmlLine(QString::fromUtf8(c.Line), t), QString::fromUtf8(c.Encoded));
    }
}

// The run is a stretch of text bounded by blanks, tabs or tags that holds the caret, which may sit
// at its start or just behind it.
TEST(EntityCoding, RunAroundTheCaret) {
    struct Case {
        const char* Line;
        int Caret;
        const char* Run;
    } cases[] = {
        {"x &auml;&ouml; y", 5, "&auml;&ouml;"},
        {"x &auml;&ouml; y", 3, "&auml;&ouml;"},  // at its start
        {"x &auml;&ouml; y", 15, "&auml;&ouml;"}, // right behind it
        {"<b>&auml;</b>", 6, "&auml;"},           // between tags
        {"a  b", 3, ""},                          // between blanks
        {"tab\t&auml;", 9, "&auml;"},
        {"short", 40, "short"}, // a caret past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        const QString line = QString::fromUtf8(c.Line);
        const TCharRun run = EntityRunAt(line, c.Caret);
        // Begin is 1-based and End is one past the last character, so the run has End - Begin
        // characters. For caret 5 in "x &auml;&ouml; y" the run is Begin 3, End 15, which gives
        // mid(2, 12). Between two blanks the run is empty.
        EXPECT_EQ(line.mid(run.Begin - 1, run.End - run.Begin), QString::fromUtf8(c.Run));
    }
}

TEST(EntityCoding, MailAddressNumberLists) {
    // Each character is XORed with the key, and the key leads the list. 'a' is 97, and 97 XOR 200
    // = 169; 'b' is 98, and 98 XOR 200 = 170.
    EXPECT_EQ(EncodeMail(QStringLiteral("ab"), 200), QStringLiteral("200:169:170"));
    EXPECT_EQ(DecodeNumberList(QStringLiteral("200:169:170")), QStringLiteral("ab"));
    struct Case {
        const char* Address;
        int Key;
    } roundTrips[] = {{"info@example.com", 128}, {"Zoë@bücher.de", 255}, {"a", 173}};
    for (const Case& c : roundTrips) {
        SCOPED_TRACE(c.Address);
        const QString list = EncodeMail(QString::fromUtf8(c.Address), c.Key);
        // The list must not show the address verbatim, since hiding it is the point of the
        // encoding.
        EXPECT_FALSE(list.contains(QString::fromUtf8(c.Address)));
        EXPECT_EQ(DecodeNumberList(list), QString::fromUtf8(c.Address));
    }
    struct Decode {
        const char* List;
        const char* Text;
    } decodes[] = {
        {"'200:169:170'", "ab"},  // as it stands in the script
        {"456:169:170", "ab"},    // only the key's low byte counts (456 & 255 = 200)
        {"256:1:2", ""},          // a key whose low byte is 0 decodes nothing
        {"200:x:170", "\u00C8b"}, // an unreadable number is 0: the key's character
        {"no list", ""},          // no ":"
        {"200:", "\u00C8"},
    };
    for (const Decode& d : decodes) {
        SCOPED_TRACE(d.List);
        EXPECT_EQ(DecodeNumberList(QString::fromUtf8(d.List)), QString::fromUtf8(d.Text));
    }
}

TEST(EntityCoding, MailScriptKeepsTheLinkTextAScriptString) {
    // The lines keep the %indent% and %tab% placeholders for whoever writes them out. The link
    // text and the list become two single-quoted script arguments.
    const QStringList plain = MailScriptLines(QStringLiteral("Mail me"), QStringLiteral("200:1"));
    EXPECT_EQ(plain, (QStringList{"<script language=\"JavaScript\" type=\"text/javascript\">",
                                  "%indent%%tab%MailEncode('Mail me',", "%indent%%tab%'200:1');",
                                  "%indent%</script>"}));
    // An apostrophe is escaped and a backslash doubled, so the link text cannot end the script
    // string early. A line break becomes a blank, because a script string cannot span lines.
    EXPECT_EQ(MailScriptLines(QStringLiteral("Anna's \\ page\nhere"), QString())[1],
              QStringLiteral("%indent%%tab%MailEncode('Anna\\'s \\\\ page here',"));
}
