/*
 * Checks how TAppPaths::Compute turns the program path, a parsed command line and explicitly given
 * configuration, documents and home folders into the folders and file names the program uses. Each
 * test builds a program file under the test home with MakeEnv and passes the other folders in
 * directly, so no real system location is read. Results are compared as plain strings, so folder
 * values must end in '/' and some data paths must match their cleaned form. FindData lookup order
 * and the free function ChangeFileExt are covered as well.
 */
#include "foundation/AppPaths.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Paths handed to Compute for the program file, the configuration root, the documents folder and
// the home folder.
struct Env {
    QString Exe, Config, Docs, Home;
};

// Only the program file is written here. The configuration and documents folders are left for
// Compute to create or to fall back from.
Env MakeEnv() {
    const QString home = QuillTest::Home();
    QuillTest::WriteFile("prog/bin/quill", "");
    return {home + "/prog/bin/quill", home + "/.config", home + "/Documents", home};
}

} // namespace

TEST(AppPaths, DefaultsFollowXdg) {
    const Env e = MakeEnv();
    const TAppPaths p =
        TAppPaths::Compute(e.Exe, TCommandLine::Parse({}), e.Config, e.Docs, e.Home);
    // Folder results keep a trailing '/', and the base name is the program file name without its
    // folder.
    EXPECT_EQ(p.ProgramFolder, e.Home + "/prog/bin/");
    EXPECT_EQ(p.ProgramBaseName, "quill");
    // Compute creates the application subfolder under the configuration root, and every per-user
    // file below is placed in it.
    EXPECT_EQ(p.AppPath, e.Config + "/Brightfold/");
    EXPECT_TRUE(QFileInfo(p.AppPath).isDir()); // created
    EXPECT_EQ(p.UserPath, e.Docs + "/");
    EXPECT_EQ(p.IniName, e.Config + "/Brightfold/quill.ini");
    EXPECT_EQ(p.LogName, e.Config + "/Brightfold/quill.log");
    EXPECT_EQ(p.LangConfigName, e.Config + "/Brightfold/quill.cfg");
    // With one argument, Companion swaps the configuration file's extension. With two, the first
    // is appended to the base name and the second becomes the extension, so ("-HTML", "hlt") gives
    // quill-HTML.hlt.
    EXPECT_EQ(p.Companion("key"), e.Config + "/Brightfold/quill.key");
    EXPECT_EQ(p.Companion("-HTML", "hlt"), e.Config + "/Brightfold/quill-HTML.hlt");
}

TEST(AppPaths, IniOption) {
    const Env e = MakeEnv();
    struct Case {
        QString Arg, Ini, Log;
    } cases[] = {
        {"/ini:test", e.Config + "/Brightfold/test.ini", e.Config + "/Brightfold/test.log"},
        {"-i:x.cfgfile", e.Config + "/Brightfold/x.cfgfile", e.Config + "/Brightfold/x.log"},
        {"/ini:/srv/cfg/my", "/srv/cfg/my.ini", "/srv/cfg/my.log"},
    };
    // A bare name such as "test" gets ".ini" and lands in the application folder, while an
    // absolute name is used where it points. An extension given by the user, as in x.cfgfile, is
    // kept. The log always shares the configuration file's folder and base name, with ".log".
    for (const Case& c : cases) {
        const TAppPaths p =
            TAppPaths::Compute(e.Exe, TCommandLine::Parse({c.Arg}), e.Config, e.Docs, e.Home);
        EXPECT_EQ(p.IniName, c.Ini) << c.Arg.toStdString();
        EXPECT_EQ(p.LogName, c.Log) << c.Arg.toStdString();
    }
}

TEST(AppPaths, LanguageConfigurationFile) {
    const Env e = MakeEnv();
    // Gives the %QUILL_TEST_DIR% case below a known expansion.
    qputenv("QUILL_TEST_DIR", "/data/q");
    struct Case {
        QStringList Args;
        QString Cfg;
    } cases[] = {
        {{}, e.Config + "/Brightfold/quill.cfg"},
        {{"/lang:de"}, ""},                                      // neither read nor written
        {{"/portable"}, e.Home + "/prog/bin/quill.cfg"},         // beside the program
        {{"/portable", "/ini:/srv/my.ini"}, "/srv/my.cfg"},      // beside the configuration
        {{"/port", "/ini:%QUILL_TEST_DIR%/x"}, "/data/q/x.cfg"}, // variables expanded here only
    };
    // "/lang:" leaves the name empty, so no language file is used at all. "/port" counts as a
    // prefix of the portable option. Portable mode puts the file beside the program unless /ini
    // names another place, in which case it follows the configuration file.
    for (const Case& c : cases) {
        const TAppPaths p =
            TAppPaths::Compute(e.Exe, TCommandLine::Parse(c.Args), e.Config, e.Docs, e.Home);
        EXPECT_EQ(p.LangConfigName, c.Cfg) << c.Args.join(' ').toStdString();
    }
}

TEST(AppPaths, FallBacks) {
    const Env e = MakeEnv();
    // No documents folder: home. Configuration folder not creatable: program folder.
    const QString blocker = QuillTest::WriteFile("notadir", "x");
    const TAppPaths p =
        TAppPaths::Compute(e.Exe, TCommandLine::Parse({}), blocker, e.Home + "/NoDocs", e.Home);
    EXPECT_EQ(p.UserPath, e.Home + "/");
    EXPECT_EQ(p.AppPath, e.Home + "/prog/bin/");
}

TEST(AppPaths, ProgramDataIsFoundBesideTheProgramThenInShare) {
    const Env e = MakeEnv();
    // html-codes.txt exists both beside the program and in share, so the lookup order decides
    // between them. default.html exists only in share.
    QuillTest::WriteFile("prog/share/quill/default.html", "<html>");
    QuillTest::WriteFile("prog/share/quill/dict/en_US.dic", "1");
    QuillTest::WriteFile("prog/bin/html-codes.txt", "x");
    QuillTest::WriteFile("prog/share/quill/html-codes.txt", "y");
    const TAppPaths p =
        TAppPaths::Compute(e.Exe, TCommandLine::Parse({}), e.Config, e.Docs, e.Home);
    // A hit in share is returned in cleaned form, hence the cleanPath on the expected side.
    EXPECT_EQ(p.FindData("default.html"),
              QDir::cleanPath(e.Home + "/prog/share/quill/default.html"));
    EXPECT_EQ(p.FindData("html-codes.txt"), e.Home + "/prog/bin/html-codes.txt");
    // A name found in neither place yields an empty string, not a guessed path.
    EXPECT_EQ(p.FindData("missing.txt"), "");
    // The dictionary folder is taken from share and, like the other folders, carries a trailing
    // '/'.
    EXPECT_EQ(p.DictPath, QDir::cleanPath(e.Home + "/prog/share/quill/dict") + "/");
}

TEST(AppPaths, ChangeFileExt) {
    // Only a dot in the last path element counts. A dot in a folder name is ignored, and a leading
    // dot as in ".hidden" is not an extension. An empty extension removes the last extension
    // together with its dot: b.tar.gz becomes b.tar.
    EXPECT_EQ(ChangeFileExt("/a/b.ini", "log"), "/a/b.log");
    EXPECT_EQ(ChangeFileExt("/a.d/b", "log"), "/a.d/b.log");
    EXPECT_EQ(ChangeFileExt("/a/.hidden", "log"), "/a/.hidden.log");
    EXPECT_EQ(ChangeFileExt("/a/b.tar.gz", ""), "/a/b.tar");
}
