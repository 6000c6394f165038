/*
 * Exercises the file search and replace module at four levels: SearchText on decoded strings,
 * SearchBytes on raw file contents with encoding detection, CollectFiles and FilterForTypes for
 * walking folders, and RunSearch for whole runs with callbacks, stop flags and writing back. Small
 * helpers build TSearchOptions, reduce result entries to their display strings, hand-encode UTF-16
 * and script confirmation answers. Entries are checked as "line: text" strings with the match
 * between bars, and through TTextBlockPos values. Those hold 1-based begin and end columns and
 * lines, plus a count of leading whitespace trimmed from the shown line. Several tests cross-check
 * one path against another: byte matching against decoded-text matching, the folder walk against
 * QDir, and run results against grep.
 */
#include "tools/FileSearch.h"

#include "support/QtPrint.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include "document/TextFile.h"
#include "foundation/Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using namespace FileSearch;
using QuillTest::ReadFile;
using QuillTest::WriteFile;

namespace {

// Builds plain search options and leaves Replace and Confirm untouched, so results carry only
// entries.
TSearchOptions Find(const QString& text, bool ignoreCase = false, bool wholeWords = false) {
    TSearchOptions o;
    o.SearchText = text;
    o.IgnoreCase = ignoreCase;
    o.WholeWords = wholeWords;
    return o;
}

// Starts from a case-sensitive Find and turns on replacement; with confirm set, the search calls
// the confirmation function for each match until an answer ends the asking.
TSearchOptions Replace(const QString& text, const QString& by, bool confirm = false) {
    TSearchOptions o = Find(text);
    o.Replace = true;
    o.ReplaceText = by;
    o.Confirm = confirm;
    return o;
}

// Reduces entries to their display strings so whole result lists compare in one EXPECT_EQ and
// print readably on failure.
QStringList Texts(const QList<TTextLine>& entries) {
    QStringList out;
    for (const TTextLine& e : entries)
        out << e.Text;
    return out;
}

// Hand-encodes each UTF-16 code unit as two bytes, low byte first when littleEndian, after an
// optional byte order mark; 'A' (0x0041) gives 41 00 little endian and 00 41 big endian. QString
// iterates by QChar, so characters outside the BMP come out as their two surrogate units.
QByteArray Utf16(const QString& text, bool littleEndian, bool bom) {
    QByteArray out;
    if (bom) out = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (QChar c : text) {
        const char lo = static_cast<char>(c.unicode() & 0xFF),
                   hi = static_cast<char>(c.unicode() >> 8);
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    }
    return out;
}

// Answers the confirmation from a list and records what was asked.
struct TAnswers {
    // Answers are handed out in order; once the list is used up every further question gets
    // raCancel, so a test that is asked more than it scripted ends in a cancel.
    QList<TReplaceAnswer> Script;
    // Every request seen, including one answered from an empty script.
    QList<TConfirmRequest> Asked;
    TConfirmFunc Func() {
        // Captures this, so the TAnswers must outlive any search holding the returned function.
        return [this](const TConfirmRequest& r) {
            Asked << r;
            return Script.isEmpty() ? raCancel : Script.takeFirst();
        };
    }
};

} // namespace

TEST(FileSearchText, CaseWholeWordsEntriesAndPositions) {
    const QString text =
        QStringLiteral("  see the index page\r\nIndex_x index2 (index) Index\rline\x2028\tINDEX.");
    const struct {
        const char* Name;
        TSearchOptions Options;
        QStringList Entries;
        QList<TTextBlockPos> Positions;
    } cases[] = {
        {"case-sensitive by default",
         Find("Index"),
         {"2: |Index|_x index2 (index) Index", "2: Index_x index2 (index) |Index|"},
         {{{1, 2}, {6, 2}, 0}, {{24, 2}, {29, 2}, 0}}},
        {"ignore case, whole words",
         Find("index", true, true),
         {"1: see the |index| page", "2: Index_x index2 (|index|) Index",
          "2: Index_x index2 (index) |Index|", "4: |INDEX|."},
         {{{11, 1}, {16, 1}, 2},
          {{17, 2}, {22, 2}, 0},
          {{24, 2}, {29, 2}, 0},
          {{2, 4}, {7, 4}, 1}}},
        {"parts of words with ignore case",
         Find("INDEX_", true),
         {"2: |Index_|x index2 (index) Index"},
         {{{1, 2}, {7, 2}, 0}}},
    };
    for (const auto& c : cases) {
        const TTextResult r = SearchText(text, c.Options);
        EXPECT_EQ(Texts(r.Entries), c.Entries) << c.Name;
        ASSERT_EQ(r.Entries.size(), c.Positions.size()) << c.Name;
        for (qsizetype i = 0; i < r.Entries.size(); ++i)
            EXPECT_EQ(r.Entries[i].Pos, c.Positions[i]) << c.Name << " entry " << i;
        // A pure search reports no replacements and leaves Text empty rather than echoing the
        // input.
        EXPECT_EQ(r.Replaced, 0);
        EXPECT_TRUE(r.Text.isEmpty());
    }
    // Line breaks never match, and an empty search finds nothing.
    EXPECT_TRUE(SearchText(text, Find("page\r\nIndex")).Entries.isEmpty());
    EXPECT_TRUE(SearchText(text, Find("")).Entries.isEmpty());
    // Delimiters include '.', '-', '§' and '°'; '_' and digits are word characters.
    EXPECT_EQ(
        SearchText(QString::fromUtf8("a-b §b° b_ 1b _b"), Find("b", false, true)).Entries.size(),
        2);
}

// Each match is replaced once and the scan resumes after the inserted text, so replacing "a" by
// "aa" in "aa a\na" makes four replacements instead of looping over the new letters.
TEST(FileSearchText, ReplacementsContinueBehindTheInsertedText) {
    const struct {
        const char* Text;
        TSearchOptions Options;
        const char* Expected;
        int Replaced;
    } cases[] = {
        {"aa a\na", Replace("a", "aa"), "aaaa aa\naa", 4},
        {"x\r\nfoo foo\r\n", Replace("foo", "foofoo"), "x\r\nfoofoo foofoo\r\n", 2},
        {"abcabc", Replace("abc", ""), "", 2},
        // The text before a match is the replacement's once it is replaced.
        {"--",
         [] {
             // Whole words looks at the character before a match in the already-changed text: once
             // the first '-' becomes 'x', the second '-' follows a word character and stays,
             // giving "x-" with one replacement.
             auto o = Replace("-", "x");
             o.WholeWords = true;
             return o;
         }(),
         "x-", 1},
        {"Foo fOO",
         [] {
             auto o = Replace("foo", "bar");
             o.IgnoreCase = true;
             return o;
         }(),
         "bar bar", 2},
    };
    for (const auto& c : cases) {
        const TTextResult r = SearchText(QString::fromUtf8(c.Text), c.Options);
        EXPECT_EQ(r.Text, QString::fromUtf8(c.Expected)) << c.Text;
        EXPECT_EQ(r.Replaced, c.Replaced) << c.Text;
        // In replace mode one entry is listed per replaced match.
        EXPECT_EQ(r.Entries.size(), c.Replaced) << c.Text;
    }
    // Entries show the line as it reads after the replacement, marking the new text.
    const TTextResult r = SearchText(QString::fromUtf8("  a b a"), Replace("a", "xyz"));
    // Columns refer to the line after replacement: in "  xyz b xyz" the second xyz spans columns 9
    // to 11, so Pos runs from {9,1} to {12,1}, with the two leading spaces in the last field.
    EXPECT_EQ(Texts(r.Entries), (QStringList{"1: |xyz| b a", "1: xyz b |xyz|"}));
    EXPECT_EQ(r.Entries[1].Pos, (TTextBlockPos{{9, 1}, {12, 1}, 2}));
}

TEST(FileSearchText, ConfirmationAnswersPerMatch) {
    TAnswers answers;
    answers.Script = {raNo, raYes, raAll};
    const TTextResult r = SearchText(QString::fromUtf8("a a\na a a"), Replace("a", "B", true),
                                     "f.html", answers.Func());
    EXPECT_EQ(r.Text, "a B\nB B B");
    EXPECT_EQ(Texts(r.Entries),
              (QStringList{"1: a |B|", "2: |B| a a", "2: B |B| a", "2: B B |B|"}));
    ASSERT_EQ(answers.Asked.size(), 3) << "after All nothing more is asked";
    EXPECT_EQ(answers.Asked[0].LineText, "a a");
    EXPECT_EQ(answers.Asked[1].LineText, "a a");
    // Each question shows the line before the asked match is replaced, together with that match's
    // own columns.
    EXPECT_EQ(answers.Asked[1].Match, (TTextBlockPos{{3, 1}, {4, 1}, 0}));
    EXPECT_EQ(answers.Asked[2].FileName, "f.html");
    EXPECT_EQ(answers.Asked[2].SearchText, "a");
    EXPECT_EQ(answers.Asked[2].ReplaceText, "B");

    TAnswers cancel;
    cancel.Script = {raYes, raCancel};
    const TTextResult cancelled =
        SearchText(QString::fromUtf8("a a a"), Replace("a", "B", true), "f", cancel.Func());
    // A Cancel after a Yes discards the whole run over the text: nothing counts as replaced and
    // Text stays empty, so a caller has nothing to write.
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_EQ(cancelled.Replaced, 0);
    EXPECT_TRUE(cancelled.Text.isEmpty());

    TAnswers no;
    no.Script = {raNo, raNo};
    const TTextResult none =
        SearchText(QString::fromUtf8("a a"), Replace("a", "B", true), "f", no.Func());
    EXPECT_EQ(none.Replaced, 0);
    // With every match declined nothing is replaced, and since entries list replaced matches only,
    // none are listed.
    EXPECT_TRUE(none.Entries.isEmpty());
}

TEST(FileSearchBytes, ReplaceKeepsEncodingBomAndLineBreaksByteForByte) {
    // The replacement holds a non-ASCII character, so each encoding must write it in its own form.
    const QString before = QString::fromUtf8("foo caf\xC3\xA9\r\nFoo\nx foo\ry\r\n\r\nfoo");
    const QString after =
        QString::fromUtf8("b\xC3\xA4r caf\xC3\xA9\r\nFoo\nx b\xC3\xA4r\ry\r\n\r\nb\xC3\xA4r");
    const struct {
        const char* Name;
        QByteArray Bytes;
        QByteArray Expected;
        TSynEncoding Encoding;
        bool Bom;
    } cases[] = {
        {"utf8", before.toUtf8(), after.toUtf8(), seUTF8, false},
        {"utf8 bom, final break", "\xEF\xBB\xBF" + (before + "\n").toUtf8(),
         "\xEF\xBB\xBF" + (after + "\n").toUtf8(), seUTF8, true},
        {"utf16le", Utf16(before, true, true), Utf16(after, true, true), seUTF16LE, true},
        {"utf16be", Utf16(before + "\r", false, true), Utf16(after + "\r", false, true), seUTF16BE,
         true},
        {"ansi", Win1252::Encode(before + QString::fromUtf8("\r\n\xE2\x82\xAC")),
         Win1252::Encode(after + QString::fromUtf8("\r\n\xE2\x82\xAC")), seAnsi, false},
    };
    // Each case is the same text in another encoding, and the expected bytes are the changed text
    // in that same encoding, so BOM, line breaks and untouched characters must come through byte
    // for byte.
    for (const auto& c : cases) {
        const TBytesResult r =
            SearchBytes(c.Bytes, Replace("foo", QString::fromUtf8("b\xC3\xA4r")));
        // Encoding and BOM come from detecting the bytes, not from the options.
        EXPECT_EQ(r.Encoding, c.Encoding) << c.Name;
        EXPECT_EQ(r.HadBom, c.Bom) << c.Name;
        EXPECT_TRUE(r.Changed) << c.Name;
        EXPECT_EQ(r.Bytes, c.Expected) << c.Name;
        EXPECT_EQ(Texts(r.Entries), (QStringList{"1: |b\xC3\xA4r| caf\xC3\xA9", "3: x |b\xC3\xA4r|",
                                                 "6: |b\xC3\xA4r|"}))
            << c.Name;
        // Searching alone finds the same places in every encoding.
        EXPECT_EQ(SearchBytes(c.Bytes, Find("foo")).Entries.size(), 3) << c.Name;
        EXPECT_EQ(SearchBytes(c.Bytes, Find("FOO", true)).Entries.size(), 4) << c.Name;
    }
    // A search text the file's encoding cannot hold is not in it; one it can is found.
    EXPECT_TRUE(SearchBytes("\x80 euro", Find(QString::fromUtf8("\xC5\x91"))).Entries.isEmpty());
    EXPECT_EQ(SearchBytes("\x80 euro", Find(QString::fromUtf8("\xE2\x82\xAC"))).Entries.size(), 1);
}

TEST(FileSearchBytes, IgnoreCaseComparesLowerCaseInEveryEncoding) {
    const struct {
        QByteArray Bytes;
        const char* Needle;
        int Found;
    } cases[] = {
        {"\xE2\x84\xAA"
         "ELVIN and kelvin",
         "kelvin", 2}, // the Kelvin sign lowers to 'k'
        {"caf\xC3\x89 CAF\xC3\xA9", "caf\xC3\xA9", 2},
        {"stra\xC3\x9F"
         "e STRASSE",
         "stra\xC3\x9F"
         "e",
         1},
        {"FOO f\xD6O", "foo", 1},
        {"0123456789 @HELLO[WORLD]`Zz AZ @hello[world]`zz az", "@hello[world]`zz az", 2},
        {"\xC9t\xE9 \xE9T\xC9", "\xC3\xA9t\xC3\xA9", 2}, // Windows-1252
        {Utf16("FoO", true, true), "foo", 1},
        {"bar", "foo", 0},
    };
    // The needle is always given as UTF-8 and must be brought into the file's detected encoding
    // before matching. Lower-casing may touch letters only: a fold that just sets one bit would
    // equate '@' (0x40) with '`' (0x60), which the "@hello[world]`zz" case rules out.
    for (const auto& c : cases)
        EXPECT_EQ(SearchBytes(c.Bytes, Find(QString::fromUtf8(c.Needle), true)).Entries.size(),
                  c.Found)
            << c.Needle;
}

// What the search finds in the bytes must be what it finds in the decoded
// text, whichever way it gets there (matching bytes and decoding only the
// lines it lists, or decoding the whole file).
TEST(FileSearchBytes, MatchingBytesFindsWhatTheDecodedTextHolds) {
    // One mebibyte of 'x', for putting matches across and at the end of large inputs.
    const QByteArray mib(1 << 20, 'x');
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Needle;
        int Found; // with case, not whole words
    } cases[] = {
        {"utf8 bom, crlf",
         "\xEF\xBB\xBF"
         "foo bar\r\nx foo\r\n",
         "foo", 2},
        {"utf8 columns count UTF-16 units",
         "caf\xC3\xA9 \xF0\x9F\x98\x80 foo\n\xE2\x82\xAC"
         "foo",
         "foo", 2},
        {"utf8 needle", "x caf\xC3\xA9 CAF\xC3\x89 caf\xC3\xA9s", "caf\xC3\xA9", 2},
        {"utf16le", Utf16("a foo\r\nFOO b", true, true), "foo", 1},
        {"utf16be", Utf16("foo\nb FOO", false, true), "FOO", 1},
        {"windows-1252",
         "caf\xE9 foo \x80 FOO\r\xE9"
         "foo\xE9",
         "foo", 2},
        {"windows-1252 needle", "x \x80 caf\xE9 CAF\xC9 \x80", "caf\xC3\xA9", 1},
        {"not in the encoding", "x \xE9 foo", "\xC5\x91", 0},
        {"kelvin sign",
         "\xE2\x84\xAA"
         "elvin and kelvin",
         "kelvin", 1},
        {"letters only fold", "@A `a [X {x", "`A", 0},
        {"word edges", "foo\nfoo_x\nxfoo\nfoo", "foo", 4},
        {"word neighbours beyond ASCII",
         "\xC3\xA9"
         "foo \xC2\xB0"
         "foo\xC2\xB4 foo\xC3\xA9",
         "foo", 3},
        {"line separator",
         "a foo\xE2\x80\xA8"
         "foo b\xE2\x80\xA8",
         "foo", 2},
        {"cr lines", "a\rb foo\r\nc\n\rfoo", "foo", 2},
        {"no final line break", "x\nfoo", "foo", 1},
        {"second mark is text",
         "\xEF\xBB\xBF"
         "a\n\xEF\xBB\xBF"
         "foo",
         "foo", 1},
        {"noncharacter",
         "a\xEF\xBF\xBE"
         "foo \xC3\xA9",
         "foo", 1},
        {"invalid utf8 later", "caf\xC3\xA9 foo \xC3 foo\nfoo", "foo", 3},
        {"no overlaps", "aaaaa", "aa", 2},
        {"line break in needle", "a\nb", "a\nb", 0},
        {"across the slice", mib.first((1 << 20) - 2) + "foo " + mib, "foo", 1},
        {"at the very end of a long text", mib + "\nFoo", "Foo", 1},
    };
    // Compares entry text and positions only; other TTextLine fields are not looked at.
    auto same = [](const QList<TTextLine>& a, const QList<TTextLine>& b) {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].Text != b[i].Text || a[i].Pos != b[i].Pos) return false;
        return true;
    };
    for (const auto& c : cases) {
        const TextFile::TDetection detection = TextFile::DetectEncoding(c.Bytes);
        // The reference path decodes the whole file with TextFile's own detection, so both paths
        // start from the same encoding and BOM length.
        const QString decoded = TextFile::Decode(c.Bytes, detection.Encoding, detection.BomLength);
        // Every case runs under all four combinations of case and whole words, while Found is
        // checked only for the plain combination.
        for (const bool ignoreCase : {false, true})
            for (const bool wholeWords : {false, true}) {
                const TSearchOptions options =
                    Find(QString::fromUtf8(c.Needle), ignoreCase, wholeWords);
                const TBytesResult fast = SearchBytes(c.Bytes, options);
                const TTextResult slow = SearchText(decoded, options);
                EXPECT_TRUE(same(fast.Entries, slow.Entries))
                    << c.Name << (ignoreCase ? ", ignoring case" : "")
                    << (wholeWords ? ", whole words" : "") << ": "
                    << Texts(fast.Entries).join(" / ").toStdString() << " against "
                    << Texts(slow.Entries).join(" / ").toStdString();
                if (!ignoreCase && !wholeWords) {
                    EXPECT_EQ(fast.Entries.size(), c.Found) << c.Name;
                }
            }
    }
    // Every place in and around the sixteen bytes tried at once.
    for (int at = 0; at < 40; ++at) {
        // Writes "NeEd" into 48 dots at every offset from 0 to 39, so the needle starts inside,
        // straddles and leaves each 16-byte block. Case-sensitive "need" never matches the mixed
        // case, while ignoring case finds it once at column at + 1.
        QByteArray bytes(48, '.');
        bytes.replace(at, 4, "NeEd");
        for (const bool ignoreCase : {false, true}) {
            const TBytesResult r = SearchBytes(bytes, Find("need", ignoreCase));
            ASSERT_EQ(r.Entries.size(), ignoreCase ? 1 : 0) << at;
            if (ignoreCase) {
                EXPECT_EQ(r.Entries[0].Pos->BBegin.Char, at + 1) << at;
            }
        }
    }
}

TEST(FileSearchBytes, FilesThatWouldNotSurviveAreSkipped) {
    // Invalid UTF-8 after the detection window decides UTF-8.
    const QByteArray invalid = "caf\xC3\xA9 foo \xC3 foo";
    // Replacing in a file whose later bytes are not valid UTF-8 is refused with skInvalidBytes,
    // because the decoded text written back would not give the same bytes. A plain search of the
    // same bytes still lists both matches.
    const TBytesResult bad = SearchBytes(invalid, Replace("foo", "bar"));
    EXPECT_EQ(bad.Skipped, skInvalidBytes);
    EXPECT_FALSE(bad.Changed);
    EXPECT_EQ(SearchBytes(invalid, Find("foo")).Entries.size(), 2) << "searching still works";

    // A replacement the file's single-byte code cannot encode is refused as skUnmappable; the
    // check applies only when something is replaced, so a file without matches reports skNone.
    const TBytesResult ansi =
        SearchBytes("foo \xE9", Replace("foo", QString::fromUtf8("\xC5\x91")));
    EXPECT_EQ(ansi.Skipped, skUnmappable);
    EXPECT_FALSE(ansi.Changed);
    EXPECT_EQ(SearchBytes("nothing \xE9", Replace("foo", QString::fromUtf8("\xC5\x91"))).Skipped,
              skNone);
    // An encodable replacement is written as its single byte, and the untouched byte behind it is
    // kept.
    EXPECT_EQ(SearchBytes("foo \xE9", Replace("foo", QString::fromUtf8("\xE2\x82\xAC"))).Bytes,
              "\x80 \xE9");
}

TEST(FileSearchFiles, CollectFilesOrderMasksAndLinks) {
    // Besides plain files, the tree gets a link to an outside folder, a link back to the root and
    // a named pipe, none of which may be followed or listed.
    const QString root = QuillTest::MakeDir("site");
    for (const char* name : {"index.html", "b/page.htm", "b/deep/x.html", "a/y.HTML",
                             "~backup.html", "script.php", "noext", ".hidden.html", "~dir/z.html"})
        WriteFile(root + u'/' + QString::fromUtf8(name), "x");
    const QString outside = QuillTest::MakeDir("outside");
    WriteFile(outside + QStringLiteral("/secret.html"), "x");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(root + "/link").constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(),
                        QFile::encodeName(root + "/b/loop").constData()),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe.html").constData(), 0600), 0);

    // Returns paths relative to root by cutting the root and its slash off FText.
    auto collect = [&](const QString& types, bool sub) {
        QList<TTextInfo> list;
        CollectFiles(root, QString(), list, sub, FilterForTypes(types), nullptr);
        QStringList names;
        for (const TTextInfo& info : list)
            names << info.FText.mid(root.size() + 1);
        return names;
    };
    // Subfolders come before the files of a folder, in name order with '~' after letters, and
    // "htm*" ignores case, so y.HTML counts. Files whose names start with '~' are dropped, but
    // files inside "~dir" are kept, and neither link nor the pipe shows up.
    EXPECT_EQ(collect("htm*", true), (QStringList{"a/y.HTML", "b/deep/x.html", "b/page.htm",
                                                  "~dir/z.html", ".hidden.html", "index.html"}));
    EXPECT_EQ(collect("htm*", false), (QStringList{".hidden.html", "index.html"}));
    // An empty type list accepts every extension, including none at all, yet still drops
    // ~backup.html and the pipe.
    EXPECT_EQ(collect("", false),
              (QStringList{".hidden.html", "index.html", "noext", "script.php"}));
    // Only a dot in the file name itself counts, and the last one wins; a dot in a folder name
    // gives no extension.
    EXPECT_EQ(ExtensionOf("/x.y/file"), "");
    EXPECT_EQ(ExtensionOf("/x/a.tar.gz"), "gz");
}

// The walk reads folders itself; its order and choice of entries must be
// those of QDir's name-sorted listing (UTF-16 order, upper case first).
TEST(FileSearchFiles, CollectFilesListsWhatQDirLists) {
    const QString root = QuillTest::MakeDir("order");
    const char* names[] = {"B.html",
                           "a.html",
                           "_x.html",
                           "Z1.html",
                           "z10.html",
                           "z2.html",
                           "\xC3\xA9.html",
                           "\xE2\x82\xAC.html",
                           "\xF0\x9F\x98\x80.html",
                           "\xEF\xBC\xA1.html",
                           ".h.html",
                           "A b.html"};
    // The same twelve names go into the root and five subfolders whose names differ only by case
    // or lie outside ASCII, so the walk's sort must agree with QDir's UTF-16 ordering.
    for (const char* folder : {"", "/Sub", "/sub", "/\xF0\x9F\x98\x80", "/\xEF\xBC\xA1", "/_"})
        for (const char* name : names)
            WriteFile(root + QString::fromUtf8(folder) + u'/' + QString::fromUtf8(name), "x");
    // A link to an existing file, a dangling link and a pipe test which special entries the walk
    // keeps.
    ASSERT_EQ(::symlink("a.html", QFile::encodeName(root + "/link.html").constData()), 0);
    ASSERT_EQ(::symlink("gone", QFile::encodeName(root + "/broken.html").constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/sub/pipe.html").constData(), 0600), 0);

    // The listing QDir gives, folders first as the search takes them.
    std::function<void(const QString&, QStringList&)> byQDir = [&](const QString& folder,
                                                                   QStringList& out) {
        const QDir dir(folder);
        // Folders are listed without symlinks, so the reference walk never descends through a
        // link.
        for (const QString& name : dir.entryList(
                 QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
            byQDir(folder + u'/' + name, out);
        // With Files and Hidden but not System, QDir lists the link to an existing file but
        // neither the dangling link nor the pipe.
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            out << folder + u'/' + name;
    };
    QStringList expected;
    byQDir(root, expected);
    QList<TTextInfo> list;
    CollectFiles(root, QString(), list, true, FilterForTypes(""), nullptr);
    QStringList ours;
    for (const TTextInfo& info : list)
        ours << info.FText;
    EXPECT_EQ(ours, expected);
    // Six folders of twelve names each, plus link.html as the one special entry that remains.
    EXPECT_EQ(ours.size(), 6 * 12 + 1);
}

TEST(FileSearchFiles, ScopesAndMissingFolder) {
    const QString root = QuillTest::MakeDir("proj");
    const QString a = WriteFile(root + "/a.html", "find me");
    const QString b = WriteFile(root + "/sub/b.php", "find me twice: find me");
    const QString tilde = WriteFile(root + "/~c.html", "find me");

    TSearchRequest request;
    request.Options = Find("find me");
    // With ssOpenFiles the list order is kept and the type filter still applies, so b.php is left
    // out. The '~' name is searched because it is an open document, while the missing file is
    // skipped and not counted in FilesSearched.
    request.Scope = ssOpenFiles;
    request.OpenFiles = {tilde, root + "/gone.html", b, a};
    request.FileTypes = "html";
    TSearchSummary s = RunSearch(request);
    ASSERT_EQ(s.Results.size(), 2) << "open documents are not skipped for '~', missing files are";
    EXPECT_EQ(s.Results[0].FText, tilde);
    EXPECT_EQ(s.Results[1].FText, a);
    EXPECT_EQ(s.FilesSearched, 2);

    // Project scope walks the folder with subfolders, sub/b.php before a.html, and drops ~c.html;
    // the three matches are two in b and one in a.
    request.Scope = ssProject;
    request.Folder = root;
    request.FileTypes = "htm*,php";
    s = RunSearch(request);
    ASSERT_EQ(s.Results.size(), 2);
    EXPECT_EQ(s.Results[0].FText, b);
    EXPECT_EQ(s.Results[1].FText, a);
    EXPECT_EQ(SummaryText(s), "3 matches found in\r\n2 file(s)!");

    // Without subfolders only a.html remains, with its single match.
    request.Scope = ssFolder;
    request.SubFolders = false;
    s = RunSearch(request);
    EXPECT_EQ(s.Matches, 1);

    // A missing folder is flagged rather than failing, and the summary falls back to the no-match
    // text.
    request.Folder = root + "/nowhere";
    s = RunSearch(request);
    EXPECT_TRUE(s.FolderMissing);
    EXPECT_EQ(SummaryText(s), "Found no matches");
}

class FileSearchPrompt : public TQuillTest {};

TEST_F(FileSearchPrompt, MissingFolderIsReported) {
    // The scripted prompt checks the error box's caption, text and kind, and returning mbOk
    // answers it as a user would.
    QuillTest::Prompt().ExpectMessage([](const TMessageRequest& r) {
        EXPECT_EQ(r.Caption, "Quill");
        EXPECT_EQ(r.Text, "Directory:\r\n/no/such\r\nnot found!");
        EXPECT_EQ(r.Kind, TMsgKind::Error);
        return int(mbOk);
    });
    ReportMissingFolder("/no/such");
}

TEST(FileSearchRun, CancelInThirdFileKeepsEarlierFilesWritten) {
    const QString root = QuillTest::MakeDir("run");
    const QString f1 = WriteFile(root + "/1.html", "x old old\n");
    const QString f2 = WriteFile(root + "/2.html", "old\r\nold\r\n");
    const QString f3 = WriteFile(root + "/3.html", "old old");
    const QString f4 = WriteFile(root + "/4.html", "old");

    TSearchRequest request;
    request.Options = Replace("old", "new", true);
    request.Scope = ssFolder;
    request.Folder = root;
    request.FileTypes = "html";
    // File 1: All (asks once); file 2: asked again, No then Yes; file 3: Yes then Cancel.
    TAnswers answers;
    // All holds only for the file it was given in: file 1 is asked once, file 2 is asked again for
    // each of its two matches, and Cancel on the second match of file 3 ends the run before file
    // 4.
    answers.Script = {raAll, raNo, raYes, raYes, raCancel};
    TSearchCallbacks callbacks;
    callbacks.Confirm = answers.Func();
    QStringList done;
    callbacks.FileDone = [&](const TTextInfo& info) { done << info.FText; };
    const TSearchSummary s = RunSearch(request, callbacks);

    EXPECT_TRUE(s.Cancelled);
    EXPECT_EQ(SummaryText(s), "Searching was cancelled!");
    EXPECT_EQ(answers.Asked.size(), 5);
    // Files finished before the cancel are written and reported through FileDone; the cancelled
    // file keeps its bytes.
    EXPECT_EQ(ReadFile(f1), "x new new\n");
    EXPECT_EQ(ReadFile(f2), "old\r\nnew\r\n");
    EXPECT_EQ(ReadFile(f3), "old old") << "the cancelled file is not written";
    EXPECT_EQ(ReadFile(f4), "old");
    EXPECT_EQ(done, (QStringList{f1, f2}));
    EXPECT_EQ(s.Written, (QStringList{f1, f2}));
    // Matches counts only completed files: two in file 1 and the one accepted in file 2.
    EXPECT_EQ(s.Matches, 3);
}

TEST(FileSearchRun, NoToEveryMatchLeavesTheFileAloneAndSkippedFilesAreListed) {
    const QString root = QuillTest::MakeDir("run");
    const QString kept = WriteFile(root + "/a.html", "old old");
    ::chmod(QFile::encodeName(kept).constData(), 0640);
    const QString bad = WriteFile(root + "/b.html", "caf\xC3\xA9 old \xFF");
    const QString written = WriteFile(root + "/c.html", "old");
    ::chmod(QFile::encodeName(written).constData(), 0640);
    const QFileInfo before(kept);

    TSearchRequest request;
    request.Options = Replace("old", "new", true);
    request.Scope = ssFolder;
    request.Folder = root;
    TAnswers answers;
    // The two No answers go to a.html and the Yes to c.html; b.html is skipped before any
    // question, otherwise c.html would meet an empty script and get raCancel.
    answers.Script = {raNo, raNo, raYes};
    TSearchCallbacks callbacks;
    callbacks.Confirm = answers.Func();
    QList<TSkippedFile> skipped;
    callbacks.Skipped = [&](const TSkippedFile& f) { skipped << f; };
    const TSearchSummary s = RunSearch(request, callbacks);

    EXPECT_FALSE(s.Cancelled);
    EXPECT_EQ(ReadFile(kept), "old old");
    // Declining every match leaves the file unwritten, as its unchanged modification time shows.
    EXPECT_EQ(QFileInfo(kept).lastModified(), before.lastModified());
    // Only the written file appears in Results; a file whose matches were all declined does not.
    ASSERT_EQ(s.Results.size(), 1);
    EXPECT_EQ(s.Results[0].FText, written);
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped[0].FileName, bad);
    EXPECT_EQ(skipped[0].Reason, skInvalidBytes);
    EXPECT_EQ(ReadFile(bad), "caf\xC3\xA9 old \xFF");
    EXPECT_EQ(QFile::permissions(written), QFile::permissions(kept))
        << "a written file keeps its mode";
}

TEST(FileSearchRun, StopFlagEndsTheRunBetweenAndInsideFiles) {
    const QString root = QuillTest::MakeDir("run");
    WriteFile(root + "/1.html", "hit");
    WriteFile(root + "/2.html", "hit");
    TSearchRequest request;
    request.Options = Find("hit");
    request.Scope = ssFolder;
    request.Folder = root;
    std::atomic<bool> stop = false;
    TSearchCallbacks callbacks;
    // The progress call for the first file raises the stop flag, so the run ends before the second
    // file, with Files and FilesSearched both at 1.
    callbacks.Progress = [&](int index, int) {
        if (index == 0) stop = true;
    };
    const TSearchSummary s = RunSearch(request, callbacks, &stop);
    EXPECT_TRUE(s.Cancelled);
    EXPECT_EQ(s.FilesSearched, 1);
    EXPECT_EQ(s.Files, 1);

    // Stopped from the window's thread while the worker waits in a confirmation
    // inside a big file: that file is not written, the ones before are.
    QByteArray big;
    // 200000 lines of 20 bytes, about 4 MB, each line holding a match.
    for (int i = 0; i < 200000; ++i)
        big += "line with hit in it\n";
    const QString bigFile = WriteFile(root + "/3.html", big);
    request.Options = Replace("hit", "HIT", true);
    std::atomic<bool> stopReplace = false;
    std::mutex m;
    std::condition_variable cv;
    bool asked = false, released = false;
    TSearchCallbacks worker;
    // Small files are accepted at once. In the big file the first question signals the main thread
    // and blocks until it is released, then answers All, which would replace every line if the
    // stop flag were ignored.
    worker.Confirm = [&](const TConfirmRequest& r) {
        if (r.FileName != bigFile) return raYes;
        std::unique_lock lock(m);
        asked = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
        return raAll;
    };
    TSearchSummary result;
    std::thread thread([&] { result = RunSearch(request, worker, &stopReplace); });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return asked; });
        // The flag is raised before the worker is released, so the stop is already set when the
        // confirmation returns and must win over the All answer.
        stopReplace = true;
        released = true;
        cv.notify_all();
    }
    thread.join();
    EXPECT_TRUE(result.Cancelled);
    // The two small files, accepted before the stop, were written; the big one keeps its bytes.
    EXPECT_EQ(result.Written, (QStringList{root + "/1.html", root + "/2.html"}));
    EXPECT_EQ(ReadFile(root + "/2.html"), "HIT");
    EXPECT_EQ(ReadFile(bigFile), big);
}

// A search runs on several threads; its files and their order must be those
// a single reader finds, and the same files grep finds.
TEST(FileSearchRun, ManyFilesGiveGrepsFilesInFileOrder) {
    const QString grep = QStandardPaths::findExecutable("grep");
    // Without grep there is nothing to compare against, so the test is skipped.
    if (grep.isEmpty()) GTEST_SKIP() << "no grep here";
    const QString root = QuillTest::MakeDir("tree");
    // Spreads 300 files over d0..d6/s0..s2 with filler of differing sizes. Every fifth file gets
    // the exact needle and every eleventh a capitalised one, while every thirteenth gets a needle
    // split by a line break that must never match.
    for (int i = 0; i < 300; ++i) {
        const QString dir = root + QString("/d%1/s%2").arg(i % 7).arg(i % 3);
        QByteArray body = QByteArray(i * 37 % 5000, 'x') + "\n";
        if (i % 5 == 0) body += "a Needle here\n";
        if (i % 11 == 0) body += "NEEDLE in capitals\n";
        if (i % 13 == 0) body += "nee\ndle split\n";
        WriteFile(dir + QString("/f%1.html").arg(i), body);
    }
    // A 3 MiB file with a lower-case needle at its end, found only when ignoring case.
    WriteFile(root + "/big.html", QByteArray(3 << 20, 'y') + "needle at the end");
    for (bool ignoreCase : {false, true}) {
        TSearchRequest request;
        request.Options = Find("Needle");
        request.Options.IgnoreCase = ignoreCase;
        request.Scope = ssFolder;
        request.Folder = root;
        request.SubFolders = true;
        request.FileTypes = "html";
        const TSearchSummary s = RunSearch(request);
        QStringList ours;
        for (const TTextInfo& r : s.Results)
            ours << r.FText;
        // In the order of the files searched.
        QStringList inOrder;
        // Results must follow CollectSearchFiles order even though the search runs on several
        // threads.
        for (const QString& f : CollectSearchFiles(request))
            if (ours.contains(f)) inOrder << f;
        EXPECT_EQ(ours, inOrder);

        QProcess p;
        // grep -r recurses, -l prints only the names of matching files and -F takes the needle
        // literally; both lists are sorted before comparing.
        QStringList args{"-rlF"};
        if (ignoreCase) args << "-i";
        p.start(grep, args << "Needle" << root);
        ASSERT_TRUE(p.waitForFinished(20000));
        QStringList theirs =
            QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        theirs.sort();
        ours.sort();
        EXPECT_EQ(ours, theirs) << (ignoreCase ? "ignoring case" : "with case");
        // The multiples of 5 below 300 give 60 files. Ignoring case adds the 28 multiples of 11,
        // less the 6 multiples of 55 already counted, plus big.html.
        EXPECT_EQ(ours.size(), ignoreCase ? 60 + 28 - 6 + 1 : 60);
    }
}
