// Two programs on one configuration file: each write keeps what the other
// changed since this program read the file.
#include "foundation/IniFileUtils.h"
#include "foundation/SharedIni.h"

#include "support/TestEnv.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct TExpect {
    const char* Section;
    const char* Key;
    const char* Value; // nullptr: the key is gone
};

void Check(const QString& file, std::initializer_list<TExpect> expected) {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    for (const TExpect& e : expected) {
        SCOPED_TRACE(std::string(e.Section) + "/" + e.Key);
        EXPECT_EQ(ini.ValueExists(e.Section, e.Key), e.Value != nullptr);
        if (e.Value) {
            EXPECT_EQ(ini.ReadString(e.Section, e.Key, "<none>"), e.Value);
        }
    }
}

// "section/key=value" of every entry, sorted: the order of sections may differ.
QStringList Entries(const QString& file) {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    QStringList out;
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            out << section + "/" + key + "=" + ini.ReadString(section, key, "");
    out.sort();
    return out;
}

class SharedConfig : public ::testing::Test {
protected:
    void SetUp() override { File = QuillTest::WriteFile("quill.ini", Start); }
    void TearDown() override { SharedIni::Untrack(File); }

    // What this program writes at its end: its settings as it has them in memory.
    void WriteOurs(const std::function<void(TUnicodeIniFile&)>& write) {
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(File);
        write(ini);
        ASSERT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    }
    // The other program changes the file meanwhile (through a copy: its
    // writes are not this process's).
    void TheirChange(const char* section, const char* key, const char* value) {
        const QString theirs = QuillTest::Home() + "/their.ini";
        ASSERT_TRUE(QFile::copy(File, theirs));
        {
            TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(theirs);
            if (value)
                ini.WriteString(section, key, value);
            else
                ini.DeleteKey(section, key);
            ASSERT_TRUE(ini.UpdateFile());
        }
        ASSERT_TRUE(QFile::remove(File));
        ASSERT_TRUE(QFile::rename(theirs, File));
    }

    void OurStart() { SharedIni::Track(File); }

    const QByteArray Start = "[Config]\nAutoSave=5\nToolbar=1\nUseLogFile=1\n"
                             "[RecentFiles]\nCount=3\nFile0=/a\nFile1=/b\nFile2=/c\n";
    QString File;
};

// How this program writes its in-memory values (all keys, changed or not).
void WriteSettings(TUnicodeIniFile& ini, const char* autoSave, const char* toolbar) {
    ini.WriteString("Config", "AutoSave", autoSave);
    ini.WriteString("Config", "Toolbar", toolbar);
    ini.WriteString("Config", "UseLogFile", "1");
}

} // namespace

TEST_F(SharedConfig, EachProgramKeepsWhatTheOtherChanged) {
    OurStart();
    TheirChange("Config", "Toolbar", "0");    // theirs only
    TheirChange("Config", "UseLogFile", "0"); // both change it: ours wins
    TheirChange("Search", "Mask", "*.css");   // a section we never saw
    WriteOurs([](TUnicodeIniFile& ini) {
        WriteSettings(ini, "10", "1");
        ini.WriteString("Config", "UseLogFile", "2");
    });
    Check(File, {{"Config", "AutoSave", "10"},
                 {"Config", "Toolbar", "0"},
                 {"Config", "UseLogFile", "2"},
                 {"Search", "Mask", "*.css"},
                 {"RecentFiles", "File2", "/c"}});
}

TEST_F(SharedConfig, AKeyNewSinceTheStartKeepsTheOtherProgramsValue) {
    OurStart();
    TheirChange("Config", "FileSizeFormat", "0");
    WriteOurs([](TUnicodeIniFile& ini) {
        WriteSettings(ini, "5", "1");
        ini.WriteString("Config", "FileSizeFormat", "1"); // a default, never changed here
        ini.WriteString("Config", "PrinterName", "Office");
    });
    Check(File, {{"Config", "FileSizeFormat", "0"}, {"Config", "PrinterName", "Office"}});
}

TEST_F(SharedConfig, DeletionsOnEitherSideStay) {
    OurStart();
    TheirChange("Config", "UseLogFile", nullptr);
    WriteOurs([](TUnicodeIniFile& ini) {
        // A list written anew after erasing it: shorter now.
        ini.EraseSection("RecentFiles");
        ini.WriteString("RecentFiles", "Count", "1");
        ini.WriteString("RecentFiles", "File0", "/z");
        WriteSettings(ini, "5", "1");
        ini.DeleteKey("Config", "UseLogFile"); // the writer never writes a key it dropped
    });
    Check(File, {{"RecentFiles", "Count", "1"},
                 {"RecentFiles", "File0", "/z"},
                 {"RecentFiles", "File1", nullptr},
                 {"RecentFiles", "File2", nullptr},
                 {"Config", "UseLogFile", nullptr},
                 {"Config", "AutoSave", "5"}});
}

TEST_F(SharedConfig, ALaterWriteDoesNotUndoTheirChangeOfAKeyWeWroteBefore) {
    OurStart();
    WriteOurs([](TUnicodeIniFile& ini) { WriteSettings(ini, "10", "1"); });
    TheirChange("Config", "AutoSave", "20");
    // Our value is still 10 in memory; written again it must not undo theirs.
    WriteOurs([](TUnicodeIniFile& ini) { WriteSettings(ini, "10", "1"); });
    Check(File, {{"Config", "AutoSave", "20"}});
    // Until we change it again.
    WriteOurs([](TUnicodeIniFile& ini) { WriteSettings(ini, "30", "1"); });
    Check(File, {{"Config", "AutoSave", "30"}});
}

TEST_F(SharedConfig, AloneTheFileIsWrittenAsAPlainWriteWouldWriteIt) {
    // The same writes into an untracked copy give the expected file.
    const QString plain = QuillTest::Home() + "/plain.ini";
    ASSERT_TRUE(QFile::copy(File, plain));
    const auto write = [](TUnicodeIniFile& ini) {
        WriteSettings(ini, "7", "0");
        ini.EraseSection("RecentFiles");
        ini.WriteString("RecentFiles", "Count", "0");
        ini.WriteString("Fonts", "HTML", "Mono,10");
    };
    {
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(plain);
        write(ini);
        ASSERT_TRUE(ini.UpdateFile());
    }
    OurStart();
    WriteOurs(write);
    EXPECT_EQ(Entries(File), Entries(plain));
}
