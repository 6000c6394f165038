/*
 * Tests the preview helpers that need no window. These are naming and writing the temporary
 * preview file in the document's encoding and line breaks, with optional template expansion,
 * turning typed paths into addresses, and parsing the width-by-height size text. Further tests
 * cover storing window placement in the ini file, checking the reference help mode, and starting
 * an external browser. Most tests write into folders under the test home and then list the folder
 * exactly, to prove that no intermediate or backup file stays behind.
 */
#include "preview/PreviewCore.h"

#include "foundation/IniFileUtils.h"
#include "support/QtPrint.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QThread>

#include <gtest/gtest.h>

using QuillTest::ReadFile;
using QuillTest::WriteFile;

namespace {

// Hidden files are listed too and the names are sorted, so any leftover file fails an exact
// comparison.
QStringList FilesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

TEST(PreviewFile, NamedAfterTheProgramBesideTheDocumentOrInTheProjectRoot) {
    // The document's own file name is dropped: only its folder, a tilde and the program name make
    // up the preview name.
    EXPECT_EQ(Preview::PreviewFileName("quill", "/site/pages/a b.html", true, "/site/"),
              "/site/pages/~quill.html");
    // A document without a file is previewed from the project's root.
    EXPECT_EQ(Preview::PreviewFileName("quill", "*New1", false, "/site/root/"),
              "/site/root/~quill.html");
    // A root without a trailing slash gets one, so both forms give the same name.
    EXPECT_EQ(Preview::PreviewFileName("quill", "*New1", false, "/site/root"),
              "/site/root/~quill.html");
}

TEST(PreviewFile, WrittenInTheDocumentsEncodingWithAndWithoutMark) {
    const QString text = QString::fromUtf8("é€\nx");
    struct TCase {
        TSynEncoding Encoding;
        bool Bom;
        QByteArray Bytes;
    };
    // lbCRLF turns the single newline into CR LF in every encoding, and the ANSI rows show that
    // the mark flag is ignored for ANSI. The UTF-16 rows pass explicit lengths because their bytes
    // include zeros, which would end a plain C string.
    const TCase cases[] = {
        {seUTF8, false, QByteArray("\xC3\xA9\xE2\x82\xAC\r\nx")},
        {seUTF8, true, QByteArray("\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC\r\nx")},
        {seAnsi, false, QByteArray("\xE9\x80\r\nx")},
        {seAnsi, true, QByteArray("\xE9\x80\r\nx")}, // ANSI has no mark
        {seUTF16LE, false, QByteArray("\xE9\x00\xAC\x20\r\x00\n\x00x\x00", 10)},
        {seUTF16LE, true, QByteArray("\xFF\xFE\xE9\x00\xAC\x20\r\x00\n\x00x\x00", 12)},
        {seUTF16BE, false, QByteArray("\x00\xE9\x20\xAC\x00\r\x00\n\x00x", 10)},
        {seUTF16BE, true, QByteArray("\xFE\xFF\x00\xE9\x20\xAC\x00\r\x00\n\x00x", 12)},
    };
    const QString folder = QuillTest::MakeDir("site");
    const QString file = folder + "/~quill.html";
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "encoding " << c.Encoding << " bom " << c.Bom);
        Preview::TPreviewSource source{text, c.Encoding, c.Bom, lbCRLF, false};
        QString error;
        // Each case overwrites the same file; the fifth source field is false, so expansion is
        // asked for but no template is involved.
        ASSERT_TRUE(Preview::WritePreviewFile(file, source, true, &error)) << error.toStdString();
        // Comparing hex dumps puts the differing bytes into the failure message.
        EXPECT_EQ(ReadFile(file).toHex(' '), c.Bytes.toHex(' '));
    }
    EXPECT_EQ(FilesIn(folder), QStringList{"~quill.html"});
}

TEST(PreviewFile, TemplateIsExpandedThroughAnHtmpCopyThatIsRemoved) {
    const QString folder = QuillTest::MakeDir("site");
    const QString file = folder + "/~quill.html";
    // An existing preview is placed first, so the test can check that it is replaced without a
    // backup.
    WriteFile(file, "old preview");
    // The var block defines title with a trailing // comment that must not become part of the
    // value, and [%title] in the body is replaced by it.
    const QString htt = QString::fromUtf8("<!-- #var\ntitle = Grüße // comment\n-->\n"
                                          "<title>[%title]</title>");
    // The source is UTF-16LE with a mark and LF line breaks, and the last field marks it as a
    // template.
    Preview::TPreviewSource source{htt, seUTF16LE, true, lbLF, true};
    QString error;
    ASSERT_TRUE(Preview::WritePreviewFile(file, source, true, &error)) << error.toStdString();
    QByteArray expected("\xFF\xFE", 2);
    // The expected bytes are the little-endian mark, then each character's low byte before its
    // high byte, as UTF-16LE stores them.
    for (QChar c : QString::fromUtf8("<title>Grüße</title>")) {
        expected += char(c.unicode() & 0xFF);
        expected += char(c.unicode() >> 8);
    }
    // The var block is gone from the output: the file begins right after the mark with the
    // expanded title.
    EXPECT_TRUE(ReadFile(file).startsWith(expected)) << ReadFile(file).toHex(' ').constData();
    // Neither the copy nor a backup of the former preview stays behind.
    EXPECT_EQ(FilesIn(folder), QStringList{"~quill.html"});

    // The external preview shows the template as it is.
    ASSERT_TRUE(Preview::WritePreviewFile(file, source, false, &error)) << error.toStdString();
    // The two bytes of the mark are skipped before the rest is read as UTF-16.
    EXPECT_TRUE(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(ReadFile(file).constData() + 2))
            .contains("[%title]"));
}

TEST(PreviewFile, BrokenTemplateReportsTheTemplateError) {
    const QString folder = QuillTest::MakeDir("site");
    // The source is marked as a template but has no var header, so expansion fails.
    Preview::TPreviewSource source{"<p>no header</p>", seUTF8, false, lbLF, true};
    QString error;
    EXPECT_FALSE(Preview::WritePreviewFile(folder + "/~quill.html", source, true, &error));
    EXPECT_EQ(error, "Error in HTT template");
    // After the failed expansion the folder is empty: neither the preview nor an intermediate copy
    // was written.
    EXPECT_EQ(FilesIn(folder), QStringList());
}

TEST(PreviewFile, FailedWriteReportsTheReason) {
    Preview::TPreviewSource source{"<p>x</p>", seUTF8, false, lbLF, false};
    QString error;
    // The parent folders do not exist and the write does not create them, so it fails and fills
    // the error text.
    EXPECT_FALSE(Preview::WritePreviewFile(QuillTest::Home() + "/missing/folder/~quill.html",
                                           source, true, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PreviewAddress, PathsBecomeFileAddresses) {
    // Surrounding spaces are trimmed but inner ones kept, backslashes become slashes, and . and ..
    // segments are resolved. Addresses that already carry a scheme pass unchanged, and empty text
    // stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/share/doc/index.html", "file:///usr/share/doc/index.html"},
        {"  /a b/ref.html ", "file:///a b/ref.html"},
        {"/a\\b\\c.html", "file:///a/b/c.html"},
        {"/a/./b/../c.html", "file:///a/c.html"},
        {"https://example.org/html", "https://example.org/html"},
        {"file:///x/y.html", "file:///x/y.html"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Preview::NormalizeAddress(in), out) << in;
}

TEST(PreviewSizeBox, ParsesWidthByHeight) {
    const struct {
        const char* Text;
        bool Ok;
        QSize Size;
    } cases[] = {
        {"1024x768", true, {1024, 768}},
        {" 640 X 480 ", true, {640, 480}},
        {"1x1", true, {1, 1}},
        {"16384x16384", true, {16384, 16384}},
        {"0x480", false, {}},
        {"640x", false, {}},
        {"x480", false, {}},
        {"640*480", false, {}},
        {"-640x480", false, {}},
        {"16385x10", false, {}},
        {"640x480x2", false, {}},
        {"", false, {}},
    };
    // Both sides must be whole numbers from 1 to 16384. A zero, a missing side, a sign, another
    // separator, 16385 or a third part is refused.
    for (const auto& c : cases) {
        // The size starts at -7 by -7, so a parse that reported success without writing the size
        // would be caught.
        QSize size(-7, -7);
        EXPECT_EQ(Preview::ParseSizeText(c.Text, &size), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(size, c.Size) << c.Text;
            // SizeText gives back the input with spaces removed and in lower case, so " 640 X 480
            // " comes back as 640x480.
            EXPECT_EQ(Preview::SizeText(size), QString(c.Text).remove(' ').toLower());
        }
    }
    // Passing nullptr shows that the size pointer is optional, and every preset the program offers
    // must parse.
    for (const QString& preset : Preview::PresetSizes())
        EXPECT_TRUE(Preview::ParseSizeText(preset, nullptr)) << preset.toStdString();
}

TEST(PreviewSettings, SectionsKeepTheirValuesAndStartFromTheDefaults) {
    const QString ini = QuillTest::Home() + "/quill.ini";
    {
        // Reading before anything is saved gives each section's defaults.
        const auto empty = TUnicodeIniFile::CreateForRead(ini);
        Preview::TPreviewPlacement p;
        p.Load(empty);
        EXPECT_EQ(QRect(p.Left, p.Top, p.Width, p.Height), QRect(10, 10, 1024, 768));
        EXPECT_EQ(p.LiveDelay, 800);
        Preview::TReferencePlacement r;
        r.Load(empty);
        EXPECT_EQ(QRect(r.Left, r.Top, r.Width, r.Height), QRect(10, 10, 600, 450));
        EXPECT_EQ(r.State, 0);
    }
    {
        auto out = TUnicodeIniFile::CreateForWrite(ini);
        // The fields are Left, Top, Width, Height and LiveDelay in that order; a negative Left and
        // a zero delay must survive the round trip instead of turning into defaults.
        Preview::TPreviewPlacement p{-5, 20, 800, 600, 0};
        p.Save(out);
        Preview::TReferencePlacement r{30, 40, 700, 500, 2};
        r.Save(out);
        // UpdateFile writes both sections; the block ends the writer before the file is read
        // again.
        ASSERT_TRUE(out.UpdateFile());
    }
    const auto in = TUnicodeIniFile::CreateForRead(ini);
    // Reading raw keys shows the section names Preview and Reference and the key names Width and
    // State.
    EXPECT_EQ(in.ReadInteger("Preview", "Width", 0), 800);
    EXPECT_EQ(in.ReadInteger("Reference", "State", 0), 2);
    Preview::TPreviewPlacement p;
    p.Load(in);
    EXPECT_EQ(QRect(p.Left, p.Top, p.Width, p.Height), QRect(-5, 20, 800, 600));
    EXPECT_EQ(p.LiveDelay, 0);
    Preview::TReferencePlacement r;
    r.Load(in);
    EXPECT_EQ(QRect(r.Left, r.Top, r.Width, r.Height), QRect(30, 40, 700, 500));
    EXPECT_EQ(r.State, 2);
}

TEST(PreviewSettings, ReferenceWhoseFileVanishedIsSwitchedOff) {
    const QString chm = WriteFile(QuillTest::Home() + "/ref/html.chm", "x");
    const QString index = WriteFile(QuillTest::Home() + "/ref/index.htm", "x");
    const QString gone = QuillTest::Home() + "/ref/gone.chm";
    // A help mode stays on only when its target exists as the mode needs: a file for hhChm and
    // hhHtml, while the hhWiki web address is not looked up on disk. A missing file, a folder,
    // hhOff itself or the unknown value 7 gives hhOff.
    EXPECT_EQ(Preview::EffectiveHelpMode(hhChm, chm), hhChm);
    EXPECT_EQ(Preview::EffectiveHelpMode(hhChm, gone), hhOff);
    EXPECT_EQ(Preview::EffectiveHelpMode(hhHtml, index), hhHtml);
    EXPECT_EQ(Preview::EffectiveHelpMode(hhHtml, QuillTest::Home() + "/ref"), hhOff); // a folder
    EXPECT_EQ(Preview::EffectiveHelpMode(hhWiki, "https://example.org/"), hhWiki);
    EXPECT_EQ(Preview::EffectiveHelpMode(hhOff, chm), hhOff);
    EXPECT_EQ(Preview::EffectiveHelpMode(7, chm), hhOff);
}

TEST(ExternalBrowser, FileNameReachesTheProgramAsOneArgumentUntouched) {
    const QString folder = QuillTest::MakeDir("browser");
    const QString record = folder + "/args.txt";
    // The script records its argument count and first argument into a temporary file and then
    // renames it, so the test never reads a half-written record.
    const QString program =
        WriteFile(folder + "/fake browser", "#!/bin/sh\n"
                                            "printf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\"\n"
                                            "mv \"$0.tmp\" \"" +
                                                record.toUtf8() + "\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The page name holds a space, quotes, a command substitution, a semicolon and backticks; it
    // must reach the browser as one argument, and none of these may run as a command.
    const QString page =
        QuillTest::MakeDir("a b") + "/it's \"quoted\" $(touch pwned) ; touch pwned2 `x`.html";
    ASSERT_TRUE(Preview::StartBrowserProgram(program, page));
    // The browser runs in the background, so the test polls for the record for up to 10000 ms.
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(record) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(record));
    // An argument count of 1 and the name unchanged show that there was no splitting or shell
    // expansion.
    EXPECT_EQ(QString::fromUtf8(ReadFile(record)), "1\n" + page + "\n");
    EXPECT_FALSE(QFileInfo::exists(folder + "/pwned"));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/pwned"));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/pwned2"));

    // A missing program or an empty program name makes the start fail.
    EXPECT_FALSE(Preview::StartBrowserProgram(folder + "/no such browser", page));
    EXPECT_FALSE(Preview::StartBrowserProgram(QString(), page));
}

} // namespace
