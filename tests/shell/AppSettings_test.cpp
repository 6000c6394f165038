/*
 * Checks how the application settings are read from and written to an INI file. Env() fixes the
 * values that come from the desktop, so defaults derived from them can be predicted. ReadFrom
 * writes the given text to a file in the test's home and reads it back through TUnicodeIniFile.
 * The tests cover the defaults of an empty file, out-of-range and unreadable values, missing
 * project files, the text form of the custom colours, a full write-then-read round trip, and which
 * window bounds are saved.
 */
#include "shell/AppSettings.h"

#include "foundation/IniFileUtils.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Desktop-derived inputs: the empty-file test expects DictionaryLanguage 1031 (this
// SystemLanguageId) and the HTML background RgbInt(250, 251, 252) (this WindowColor).
TAppSettings::TEnvironment Env() {
    TAppSettings::TEnvironment env;
    env.WindowColor = RgbInt(250, 251, 252);
    env.SystemLanguageId = 1031;
    env.UiLanguageIsEnglish = false;
    return env;
}

// Every call rewrites the same s.ini, so each test reads only its own content.
TAppSettings ReadFrom(const QByteArray& content) {
    const QString name = QuillTest::WriteFile("s.ini", content);
    TAppSettings s;
    s.Read(TUnicodeIniFile::CreateForRead(name), Env());
    return s;
}

} // namespace

TEST(AppSettings, DefaultsOfAnEmptyFile) {
    const TAppSettings s = ReadFrom("");
    EXPECT_EQ(s.AutoSave, 5);
    EXPECT_TRUE(s.Toolbar);
    EXPECT_TRUE(s.UseLogFile);
    EXPECT_EQ(s.DictionaryLanguage, 1031);
    EXPECT_TRUE(s.DecimalComma);
    EXPECT_EQ(s.ActiveProject, -1);
    EXPECT_EQ(s.Form.Width, 885);
    EXPECT_EQ(s.Form.Height, 667);
    EXPECT_EQ(s.Form.EditSplit, 200);
    EXPECT_EQ(s.CustomColors[0], 0xB8FFFF);
    EXPECT_EQ(s.CustomColors[8], 0x003080);
    const TSynEditProperties& html = s.EditProps[ftHtml];
    // The default HTML options are a fixed bit set with the TabIndent flag added.
    EXPECT_EQ(html.Options, 40632723u | EditorOption::TabIndent);
    EXPECT_EQ(html.Types, "html,htm,htt");
    EXPECT_EQ(html.Font.Name, "Courier New");
    EXPECT_EQ(html.BgColor, RgbInt(250, 251, 252));
    EXPECT_TRUE(html.Highlight);
    EXPECT_FALSE(s.EditProps[ftText].Highlight);
    EXPECT_EQ(s.Printer.Orientation, 1);
}

TEST(AppSettings, ClampingRules) {
    QByteArray content = "[Projects]\nCount=150\nActive=3\n";
    // Each listed project file is created, because missing ones are dropped. This way only the
    // count limit can cut the list from 150 to 100.
    for (int i = 0; i < 150; ++i) {
        const QString f = QuillTest::WriteFile(QString("p/p%1.prj").arg(i), "[Project]\n");
        // Keys are two-digit and zero-padded: i = 7 gives Name07. Past 99 the key simply grows, as
        // in Name100.
        content += QString("Name%1=%2\n").arg(i, 2, 10, QChar('0')).arg(f).toUtf8();
    }
    content += "[Form]\nEditSplit=50\n[Printer]\nOrientation=7\n[Dictionaries]\nCount=3\nName00="
               "1031\nName01=-5\n"
               "Name02=1038\n[Config]\nCustomColors=$FF,$00FF00,junk\nAutoSave=abc\n[HTML]"
               "\nOptions=$FFFFFFFF\n";
    const TAppSettings s = ReadFrom(content);
    EXPECT_EQ(s.ProjectFiles.size(), 100);
    // EditSplit=50 is not accepted, so the default 200 stays. Orientation=7 falls back to 1 in the
    // same way.
    EXPECT_EQ(s.Form.EditSplit, 200);
    EXPECT_EQ(s.Printer.Orientation, 1);
    // The entry -5 is dropped and the others keep their order.
    EXPECT_EQ(s.Dictionaries, (std::vector<int>{1031, 1038}));
    EXPECT_EQ(s.CustomColors[0], 0xFF);
    EXPECT_EQ(s.CustomColors[1], 0x00FF00);
    EXPECT_EQ(s.CustomColors[2], 0);  // unreadable
    EXPECT_EQ(s.CustomColors[15], 0); // missing
    // AutoSave=abc cannot be read as a number, so the default 5 is kept.
    EXPECT_EQ(s.AutoSave, 5);
    EXPECT_EQ(s.EditProps[ftHtml].Options, 0xFFFFFFFFu); // unknown bits survive
}

TEST(AppSettings, MissingProjectFilesAreSkipped) {
    const QString real = QuillTest::WriteFile("a.prj", "[Project]\n");
    const TAppSettings s = ReadFrom(
        QString("[Projects]\nCount=2\nName00=/no/such.prj\nName01=%1\n").arg(real).toUtf8());
    EXPECT_EQ(s.ProjectFiles, QStringList{real});
}

// Colours are written as $ and hex, padded to at least three digits: 0x1 gives $001, 0 gives $000
// and 0x003080 gives $3080. Parsing that text gives the same 16 values back.
TEST(AppSettings, CustomColorsTextRoundTrip) {
    std::array<TColorInt, 16> c{};
    c[0] = 0x003080;
    c[1] = 0xB8FFFF;
    c[2] = 0x1;
    const QString text = FormatCustomColors(c);
    EXPECT_TRUE(text.startsWith("$3080,$B8FFFF,$001,$000,")) << text.toStdString();
    EXPECT_EQ(ParseCustomColors(text), c);
    QStringList twenty;
    // Twenty entries $1 to $20 are built, while only 16 are read. Each is read as hex, so the
    // 16th, $16, is 0x16.
    for (int i = 0; i < 20; ++i)
        twenty << QString("$%1").arg(i + 1);
    const auto parsed = ParseCustomColors(twenty.join(','));
    EXPECT_EQ(parsed[15], 0x16); // the 16th entry "$16"; entries 17..20 are ignored
}

TEST(AppSettings, WriteThenReadKeepsEverything) {
    TAppSettings s = TAppSettings::Defaults(Env());
    s.StdPath = "/home/ann/web/";
    s.HtmlHelp = hhHtml;
    s.AutoSave = 0;
    // Aggregate order as the checks below use it: Left is the first value and EditSplit (150) the
    // eighth.
    s.Form = {1, 2, 3, 4, 0, 5, 6, 150, 7};
    // Bit 30 lies outside the known options. It must still come back unchanged after the round
    // trip.
    s.EditProps[ftCss].Options = 0x8000001u | (1u << 30);
    s.EditProps[ftCss].Font = {"DejaVu Sans Mono", 12, 3};
    s.Gutters[ftJs].LeadingZeros = true;
    s.Gutters[ftJs].DigitCount = 6;
    s.AnchorHistory = {"top", "bottom"};
    s.MailNames = {"Ann"};
    s.MailAddresses = {"ann@example.org"};
    s.Dictionaries = {1033};
    const QString name = QuillTest::Home() + "/w.ini";
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name);
        s.Write(ini, true);
        // The write happens inside its own scope and is flushed with UpdateFile before a new
        // reader opens the same file.
        ASSERT_TRUE(ini.UpdateFile());
    }
    TAppSettings r;
    r.Read(TUnicodeIniFile::CreateForRead(name), Env());
    EXPECT_EQ(r.StdPath, s.StdPath);
    EXPECT_EQ(r.HtmlHelp, hhHtml);
    EXPECT_EQ(r.AutoSave, 0);
    EXPECT_EQ(r.Form.Left, 1);
    EXPECT_EQ(r.Form.EditSplit, 150);
    EXPECT_EQ(r.EditProps[ftCss], s.EditProps[ftCss]);
    EXPECT_EQ(r.Gutters[ftJs], s.Gutters[ftJs]);
    EXPECT_EQ(r.AnchorHistory, s.AnchorHistory);
    EXPECT_EQ(r.MailNames, s.MailNames);
    EXPECT_EQ(r.MailAddresses, s.MailAddresses);
    EXPECT_EQ(r.Dictionaries, s.Dictionaries);
    EXPECT_EQ(r.CustomColors, s.CustomColors);
}

// With State 2 the changed Left and Width are not written. The file keeps 10 and 800 from before,
// while State becomes 2, so writing to an existing file leaves alone the keys that Write skips.
TEST(AppSettings, BoundsAreWrittenOnlyInTheNormalState) {
    const QString name =
        QuillTest::WriteFile("m.ini", "[Form]\nLeft=10\nTop=20\nWidth=800\nHeight=600\nState=0\n");
    TAppSettings s;
    s.Read(TUnicodeIniFile::CreateForRead(name), Env());
    s.Form.Left = 0;
    s.Form.Width = 1920;
    s.Form.State = 2;
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name);
        s.Write(ini, false);
        ASSERT_TRUE(ini.UpdateFile());
    }
    auto ini = TUnicodeIniFile::CreateForRead(name);
    EXPECT_EQ(ini.ReadInteger("Form", "State", -1), 2);
    EXPECT_EQ(ini.ReadInteger("Form", "Left", -1), 10);
    EXPECT_EQ(ini.ReadInteger("Form", "Width", -1), 800);
}
