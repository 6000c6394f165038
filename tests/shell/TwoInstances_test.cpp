// Two windows on one configuration (--new-instance): the main window's
// settings, written at its end, keep what the other window wrote meanwhile.
#include "foundation/IniFileUtils.h"
#include "foundation/SharedIni.h"
#include "projects/AppPrompts.h"
#include "shell/Quillfrm.h"

#include "support/ScriptedProjectUi.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class TwoInstances : public TQuillTest {
protected:
    void SetUp() override {
        const QString web = QuillTest::MakeDir("web");
        QuillTest::WriteFile("Quill-Projects/web.prj",
                             QString("[Project]\nName=Web\nPath=%1/\n").arg(web).toUtf8());
        Ini = QuillTest::WriteFile(
            ".config/Brightfold/quill.ini",
            QString("[Config]\nStdPath=%1/\nAutoSave=0\nUseLogFile=1\n[Projects]\nCount=1\n"
                    "Active=0\nName00=%1/Quill-Projects/web.prj\n")
                .arg(QuillTest::Home())
                .toUtf8());
    }
    void TearDown() override {
        SharedIni::Untrack(Ini);
        TQuillTest::TearDown();
    }
    // The other window's write: its own settings over the file as it found it.
    void OtherWindowWrites(const char* key, const char* value) {
        const QString copy = QuillTest::Home() + "/other.ini";
        ASSERT_TRUE(QFile::copy(Ini, copy));
        {
            TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(copy);
            ini.WriteString("Config", key, value);
            ASSERT_TRUE(ini.UpdateFile());
        }
        ASSERT_TRUE(QFile::remove(Ini));
        ASSERT_TRUE(QFile::rename(copy, Ini));
    }
    TScriptedProjectUi ProjectUi;
    TAppPromptContext Prompts{&QuillTest::Prompt(), &ProjectUi};
    QString Ini;
};

} // namespace

TEST_F(TwoInstances, TheLaterWindowKeepsTheEarlierOnesChanges) {
    for (const bool tracked : {false, true}) {
        SCOPED_TRACE(tracked ? "tracked" : "not tracked");
        SetUp();
        if (tracked) SharedIni::Track(Ini);
        {
            THauptForm form(
                TCommandLine::Parse({"/ini:quill", QuillTest::WriteFile("web/a.html", "x")}),
                Prompts);
            ASSERT_TRUE(form.Init());
            ASSERT_EQ(form.Paths.IniName, Ini);
            form.SetAutoSaveTime(7); // this window's change
            OtherWindowWrites("UseLogFile", "0");
            // A key the file lacked at start, which this window writes with its default.
            OtherWindowWrites("FileSizeFormat", "0");
            form.close();
        }
        const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(Ini);
        EXPECT_EQ(ini.ReadString("Config", "AutoSave", ""), "7");
        // Written whole, the window would set the other's values back.
        EXPECT_EQ(ini.ReadString("Config", "UseLogFile", ""), tracked ? "0" : "1");
        EXPECT_EQ(ini.ReadString("Config", "FileSizeFormat", ""), tracked ? "0" : "1");
        SharedIni::Untrack(Ini);
    }
}
