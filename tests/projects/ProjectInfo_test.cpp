/*
 * Tests reading and writing project files: the per-file entry format, the complete set of keys
 * written and read back, defaults and limits for sparse or older files, keys that depend on the
 * transfer mode, and how passwords survive a codec that can neither encrypt nor decrypt.
 * ProjectFile::Write writes only while Changed is set and clears it afterwards. ProjectFile::Read
 * fills a TProjectInfo, using the project number and language it is given for values the file
 * lacks. Passwords go through the codec built by Codec(), so their stored form can be read
 * straight from the file.
 */
#include "projects/ProjectInfo.h"

#include "foundation/IniFileUtils.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A stand-in for the real encryption: visible in the file, reversible.
TPasswordCodec Codec() {
    TPasswordCodec c;
    c.Encrypt = [](const QString& s) { return "enc:" + s; };
    // Text lacking the "enc:" prefix decrypts to an empty string, the same result the tests expect
    // from any failed decryption.
    c.Decrypt = [](const QString& s) { return s.startsWith("enc:") ? s.mid(4) : QString(); };
    return c;
}

} // namespace

TEST(ProjectFile, EntryCodec) {
    // An entry is the name, a bar, then cursor character, cursor line, language and date format
    // separated by commas.
    EXPECT_EQ(ProjectFile::EncodeEntry("sub/a.html", {{5, 12}, 1031, 2}), "sub/a.html|5,12,1031,2");
    struct Case {
        QString Value;
        bool Ok;
        QString Name;
        int Char, Line, Lang, Date;
    } cases[] = {
        {"a.html|5,12,1031,2", true, "a.html", 5, 12, 1031, 2},
        {"a.html|", true, "a.html", 1, 1, 1038, 0}, // nothing after the bar: defaults
        {"a.html", true, "a.html", 1, 1, 1038, 0},
        {"a.html|7,x,1033", true, "a.html", 7, 1, 1033,
         0}, // an unreadable number takes its default
        {"|1,2,3,4", false, "", 0, 0, 0, 0},
        {"", false, "", 0, 0, 0, 0},
        {"dir|name.html|3,4", true, "dir", 0, 0, 0, 0}, // the first bar separates
    };
    for (const Case& c : cases) {
        QString name;
        TTextProps p;
        // The second argument is the language used when the entry has none; the cursor defaults to
        // 1,1 and the date format to 0.
        const bool ok = ProjectFile::DecodeEntry(c.Value, 1038, name, p);
        EXPECT_EQ(ok, c.Ok) << c.Value.toStdString();
        if (!ok) continue;
        EXPECT_EQ(name, c.Name);
        // Cases with Char 0 check only the name; for "dir|name.html|3,4" the name ends at the
        // first bar and the rest is not checked.
        if (c.Char == 0) continue;
        EXPECT_EQ(p.CursorPos.Char, c.Char) << c.Value.toStdString();
        EXPECT_EQ(p.CursorPos.Line, c.Line);
        EXPECT_EQ(p.TxtLangId, c.Lang);
        EXPECT_EQ(p.DateFormat, c.Date);
    }
}

TEST(ProjectFile, WriteThenReadKeepsEveryKey) {
    TProjectInfo p(QuillTest::Home() + "/Quill-Projects/site.prj");
    QuillTest::MakeDir("Quill-Projects");
    p.ProjName = "My site";
    p.ProjPath = "/srv/web/site/";
    p.SubDirs = "img,css";
    p.TextTypes = "htm*,php";
    p.BinTypes = "png";
    p.CaseMode = tcLower;
    p.LangId = 1038;
    p.TransferMode = tmFtp;
    p.RemotePath = "/public_html";
    p.Host = "ftp.example.org";
    p.Port = 2100;
    p.Username = "ann";
    p.Password = "s;e\"cr=et";
    p.SecureMode = 2;
    p.Passive = true;
    p.Connections = 6;
    p.ProxyPar = {"proxy.local", "fw", "pw", 8021, 4};
    p.CertFingerprint = "AB:CD";
    p.ProjEncoding = seUTF8;
    p.UseBom = false;
    // Tabs A, B, C are stored in reverse tab order by the main window.
    p.Add("/srv/web/site/c.html", {{3, 4}, 1038, 0});
    p.Add("/srv/web/site/sub/b.css", {{1, 1}, 0, 0});
    p.Add("/elsewhere/a.txt", {{9, 9}, 1031, 1});
    p.SetActiveFile("/srv/web/site/c.html");
    ASSERT_TRUE(p.Changed);
    QString error;
    ASSERT_TRUE(ProjectFile::Write(p, Codec(), &error)) << error.toStdString();
    // A successful write clears Changed.
    EXPECT_FALSE(p.Changed);

    const auto ini = TUnicodeIniFile::CreateForRead(p.ProjFileName);
    // The key order is fixed; Host through ProxyType appear because the transfer mode is FTP,
    // since direct mode leaves Host out.
    EXPECT_EQ(ini.ReadSection("Project"), (QStringList{"Name",
                                                       "Path",
                                                       "Active",
                                                       "SubDirs",
                                                       "TextTypes",
                                                       "BinTypes",
                                                       "ChangeNames",
                                                       "DictionaryLanguage",
                                                       "Count",
                                                       "Name00",
                                                       "Name01",
                                                       "Name02",
                                                       "TransferMode",
                                                       "Host",
                                                       "Port",
                                                       "Username",
                                                       "Password",
                                                       "RemotePath",
                                                       "UseTLS",
                                                       "Passive",
                                                       "Connections",
                                                       "ProxyServer",
                                                       "ProxyPort",
                                                       "ProxyUsername",
                                                       "ProxyPassword",
                                                       "ProxyType",
                                                       "CertFingerprint",
                                                       "Encoding",
                                                       "UseBom"}));
    // The password goes through the codec with its ';', '"' and '=' kept intact.
    EXPECT_EQ(ini.ReadString("Project", "Password", ""), "enc:s;e\"cr=et");
    EXPECT_EQ(ini.ReadString("Project", "Name01", ""), "sub/b.css|1,1,0,0");
    EXPECT_EQ(ini.ReadString("Project", "Name02", ""), "/elsewhere/a.txt|9,9,1031,1");
    struct stat st {};
    ::stat(QFile::encodeName(p.ProjFileName).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TProjectInfo r;
    // The number and language passed to Read only fill values the file lacks, so the stored ones
    // win here.
    ProjectFile::Read(p.ProjFileName, 3, 1033, Codec(), r);
    EXPECT_EQ(r.ProjName, "My site");
    EXPECT_EQ(r.ProjPath, "/srv/web/site/");
    // The active file comes back relative to the project path.
    EXPECT_EQ(r.ActiveFile, "c.html");
    EXPECT_EQ(r.SubDirs, "img,css");
    EXPECT_EQ(r.TextTypes, "htm*,php");
    EXPECT_EQ(r.BinTypes, "png");
    EXPECT_EQ(r.CaseMode, tcLower);
    EXPECT_EQ(r.LangId, 1038);
    EXPECT_EQ(r.TransferMode, tmFtp);
    EXPECT_EQ(r.RemotePath, "/public_html");
    EXPECT_EQ(r.Host, "ftp.example.org");
    EXPECT_EQ(r.Port, 2100);
    EXPECT_EQ(r.Username, "ann");
    EXPECT_EQ(r.Password, "s;e\"cr=et");
    EXPECT_EQ(r.SecureMode, 2);
    EXPECT_TRUE(r.Passive);
    EXPECT_EQ(r.Connections, 6);
    EXPECT_EQ(r.ProxyPar.Server, "proxy.local");
    EXPECT_EQ(r.ProxyPar.Username, "fw");
    EXPECT_EQ(r.ProxyPar.Password, "pw");
    EXPECT_EQ(r.ProxyPar.Port, 8021u);
    EXPECT_EQ(r.ProxyPar.Mode, 4);
    EXPECT_EQ(r.CertFingerprint, "AB:CD");
    EXPECT_EQ(r.ProjEncoding, seUTF8);
    EXPECT_FALSE(r.UseBom);
    ASSERT_EQ(r.FileList.size(), 3u);
    EXPECT_EQ(r.FileList[0].Name, "c.html");
    EXPECT_EQ(r.AbsoluteName(r.FileList[1].Name), "/srv/web/site/sub/b.css");
    EXPECT_EQ(r.FileList[2].Props.TxtLangId, 1031);
    EXPECT_FALSE(r.Changed);
}

TEST(ProjectFile, DefaultsAndLimits) {
    QByteArray content = "[Project]\nTransferMode=2\nCount=150\n";
    for (int i = 0; i < 150; ++i)
        content += QString("Name%1=f%1.html\n").arg(i, 2, 10, QChar('0')).toUtf8();
    const QString name = QuillTest::WriteFile("old.prj", content);
    TProjectInfo p;
    // With no Name key, the project number gives "Project07" (two digits, zero-padded) and the
    // language argument becomes LangId.
    ProjectFile::Read(name, 7, 1031, Codec(), p);
    EXPECT_EQ(p.ProjName, "Project07");
    EXPECT_EQ(p.Port, 2121); // the read default
    EXPECT_EQ(p.Password, "");
    EXPECT_EQ(p.CertFingerprint, ""); // older files have none
    EXPECT_EQ(p.LangId, 1031);
    // Read keeps only the first 100 entries although Count says 150.
    EXPECT_EQ(p.FileList.size(), 100u);
    EXPECT_EQ(p.ProjEncoding, seAnsi);
    EXPECT_TRUE(p.UseBom);
    EXPECT_EQ(p.Connections, 4); // older files have none
    // Writing writes all entries.
    p.Changed = true;
    for (int i = 100; i < 120; ++i)
        p.Add(QString("x%1.html").arg(i), {});
    ASSERT_TRUE(ProjectFile::Write(p, Codec()));
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(name).ReadInteger("Project", "Count", 0), 120);
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(name).ReadString("Project", "Name119", ""),
              "x119.html|1,1,0,0");
    // A new project's port is 21.
    EXPECT_EQ(TProjectInfo().Port, 21);

    // Connections outside 1..8 are brought into it.
    for (const auto& [stored, read] :
         {std::pair{"0", 1}, {"-3", 1}, {"1", 1}, {"8", 8}, {"99", 8}}) {
        const QString file = QuillTest::WriteFile(
            "c.prj", QByteArray("[Project]\nTransferMode=2\nConnections=") + stored + "\n");
        TProjectInfo c;
        ProjectFile::Read(file, 1, 1031, Codec(), c);
        EXPECT_EQ(c.Connections, read) << stored;
    }
}

TEST(ProjectFile, ModeDependentKeys) {
    const QString name = QuillTest::Home() + "/d.prj";
    TProjectInfo p(name);
    // In direct mode RemotePath is written but Host is not, even though it is set.
    p.TransferMode = tmDirect;
    p.RemotePath = "/mnt/share";
    p.Host = "not written";
    p.Changed = true;
    ASSERT_TRUE(ProjectFile::Write(p, Codec()));
    const auto ini = TUnicodeIniFile::CreateForRead(name);
    EXPECT_EQ(ini.ReadString("Project", "RemotePath", ""), "/mnt/share");
    EXPECT_FALSE(ini.ValueExists("Project", "Host"));
    // Unchanged projects are not written.
    QFile::remove(name);
    ASSERT_TRUE(ProjectFile::Write(p, Codec()));
    EXPECT_FALSE(QFile::exists(name));
}

TEST(ProjectFile, PasswordThatCannotBeEncryptedOrReadKeepsItsStoredValue) {
    const QString name = QuillTest::Home() + "/f.prj";
    TPasswordCodec broken; // a key file that is lost or cannot be made
    broken.Encrypt = [](const QString&) { return QString(); };
    broken.Decrypt = [](const QString&) { return QString(); };
    auto stored = [&name](const char* key) {
        return TUnicodeIniFile::CreateForRead(name).ReadString("Project", key, "?");
    };
    {
        TProjectInfo p(name);
        p.TransferMode = tmFtp;
        p.Password = "secret";
        p.ProxyPar.Password = "proxy secret";
        p.Changed = true;
        ASSERT_TRUE(ProjectFile::Write(p, Codec()));
    }
    ASSERT_EQ(stored("Password"), "enc:secret");

    struct TStep {
        const char* What;
        bool CodecWorks;
        const char* NewPassword; // nullptr: as read
        const char* Expected;    // in the file afterwards
        const char* InMemory;
    };
    // The steps run in order on the same file; each reads, may set a new password, renames the
    // project so there is a change to write, and writes with the working or the broken codec.
    const TStep steps[] = {
        // The key cannot be read: nothing to show, the stored value stays.
        {"read without key, written again", false, nullptr, "enc:secret", ""},
        // A password typed meanwhile cannot be encrypted: still the old value.
        {"new password, no key", false, "typed", "enc:secret", "typed"},
        {"read with the key again", true, nullptr, "enc:secret", "secret"},
        {"new password with the key", true, "new", "enc:new", "new"},
        {"cleared on purpose", true, "", "", ""},
    };
    for (const TStep& step : steps) {
        const TPasswordCodec& codec = step.CodecWorks ? Codec() : broken;
        TProjectInfo p;
        ProjectFile::Read(name, 0, 1033, codec, p);
        if (step.NewPassword) p.Password = QString::fromUtf8(step.NewPassword);
        // An undecryptable password reads as empty, yet writing keeps the stored "enc:secret"
        // instead of blanking it; only a clear with a working codec empties it, and ProxyPassword
        // stays unchanged in every step.
        EXPECT_EQ(p.Password, step.InMemory) << step.What;
        p.ProjName = QString::fromUtf8(step.What); // a change of its own
        p.Changed = true;
        ASSERT_TRUE(ProjectFile::Write(p, codec)) << step.What;
        EXPECT_EQ(stored("Password"), step.Expected) << step.What;
        EXPECT_EQ(stored("ProxyPassword"), "enc:proxy secret") << step.What;
    }
}

TEST(ProjectInfo, AddRemoveAndRelativeNames) {
    TProjectInfo p;
    p.ProjPath = "/web/site/";
    // An empty name is rejected with -1; otherwise Add returns the new entry's index.
    EXPECT_EQ(p.Add("", {}), -1);
    EXPECT_EQ(p.Add("/web/site/a.html", {{2, 3}, 0, 0}), 0);
    // "/web/site2/" shares the text "/web/site" but lies outside "/web/site/", so the name stays
    // absolute.
    EXPECT_EQ(p.Add("/web/site2/b.html", {}), 1); // a sibling folder is not inside
    EXPECT_EQ(p.FileList[1].Name, "/web/site2/b.html");
    const TTextProps removed = p.Remove("/web/site/a.html");
    EXPECT_EQ(removed.CursorPos, (TBufferCoord{2, 3}));
    // Removing an unknown file returns default properties, with the cursor at 1,1.
    EXPECT_EQ(p.Remove("/web/site/none.html").CursorPos, (TBufferCoord{1, 1}));
    EXPECT_EQ(p.FileList.size(), 1u);
}

TEST(ProjectChoice, StartupProjectForFiles) {
    TProjectInfo a, b, def;
    a.ProjPath = "/web/a/";
    b.ProjPath = "/web/b/";
    def.ProjFileName = "/root/Quill-Projects/Default.prj";
    def.ProjPath = "/root/default/";
    const std::vector<const TProjectInfo*> list = {&a, &b, &def};
    struct Case {
        QString File;
        int Index;
    } cases[] = {{"/web/b/x.html", 1},
                 {"/web/a/sub/y.css", 0},
                 {"/web/ab/z.html", -1},
                 {"/web/A/x.html", -1}};
    // Matching is case-sensitive and only at folder boundaries: "/web/ab/" is not inside
    // "/web/a/", "/web/A/" matches nothing, and no match gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(ProjectChoice::ProjectForFile(list, c.File), c.Index) << c.File.toStdString();
    // Picks def, the only entry with a project file name, one ending in Default.prj.
    EXPECT_EQ(ProjectChoice::DefaultProject(list), 2);
}
