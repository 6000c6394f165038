/*
 * Exercises TCommandLine::Parse, which sorts each argument into a short option ('/' or '-'
 * followed by a keyword prefix), a long '--' option, a file name, or publish settings. Short
 * options follow lenient rules: unknown ones are ignored and keywords match by prefix and without
 * case. Long options are exact, and their mistakes are reported through Error and ErrorArgument,
 * which hold only the first mistake. Options collects the configuration-shaping options, so that a
 * restart can pass them on again.
 */
#include "foundation/CommandLine.h"

#include <gtest/gtest.h>

// "-i:x.ini" matches ini by prefix, "/LANG" matches without case, and "/p" alone means portable.
// Options keeps the matched arguments exactly as typed and in order, while file names keep their
// own order in Files.
TEST(CommandLine, OptionsMatchByPrefixWithSlashOrDash) {
    const TCommandLine cl =
        TCommandLine::Parse({"-i:x.ini", "/LANG:de", "page.html", "/p", "notes.txt"});
    EXPECT_TRUE(cl.HasIni);
    EXPECT_EQ(cl.Ini, "x.ini");
    EXPECT_TRUE(cl.HasLang);
    EXPECT_EQ(cl.Lang, "de");
    EXPECT_TRUE(cl.Portable);
    EXPECT_EQ(cl.Files, (QStringList{"page.html", "notes.txt"}));
    EXPECT_EQ(cl.Options, (QStringList{"-i:x.ini", "/LANG:de", "/p"}));
}

TEST(CommandLine, UnknownOrIncompleteOptionsAreIgnored) {
    struct Case {
        QStringList Args;
        bool Ini, Lang, Portable;
    } cases[] = {
        {{"-foo"}, false, false, false},
        {{"-ini"}, false, false, false},        // no ':' and not a prefix of "portable"
        {{"-portable:1"}, false, false, false}, // portable takes no value
        {{"-x:1"}, false, false, false},
        {{"-:1"}, false, false, false}, // an empty name matches nothing
        {{"-PORTABLE"}, false, false, true},
        {{"-inifile:a"}, false, false, false}, // longer than the keyword
        {{"/in:/etc/q.ini"}, true, false, false},
    };
    // Value keywords (ini, lang) need ':' and a non-empty name, and portable must have no value. A
    // name longer than the keyword, such as "inifile", matches nothing. These short-option slips
    // only drop the argument; none of them sets an error.
    for (const Case& c : cases) {
        const TCommandLine cl = TCommandLine::Parse(c.Args);
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        EXPECT_EQ(cl.HasIni, c.Ini);
        EXPECT_EQ(cl.HasLang, c.Lang);
        EXPECT_EQ(cl.Portable, c.Portable);
        // Unknown dash arguments must vanish rather than become files. The one case that starts
        // with '/' is left out of this check.
        if (c.Args[0].startsWith('-')) {
            EXPECT_TRUE(cl.Files.isEmpty());
        }
    }
}

TEST(CommandLine, AbsolutePathsAreFilesNotOptions) {
    // A slash argument that matches no keyword, like "/foo", is kept as a file name, unlike an
    // unknown dash option, which is dropped. "/ini:cfg" in the middle still counts as an option.
    const TCommandLine cl = TCommandLine::Parse({"/home/ann/web/index.html", "/ini:cfg", "/foo"});
    EXPECT_EQ(cl.Files, (QStringList{"/home/ann/web/index.html", "/foo"}));
    EXPECT_TRUE(cl.HasIni);
    EXPECT_EQ(cl.Ini, "cfg");
}

TEST(CommandLine, LongOptions) {
    struct Case {
        QStringList Args;
        bool Help, Version, NewInstance;
        QString Ini, Lang;
        bool Portable;
        QStringList Files;
    } cases[] = {
        {{"--help"}, true, false, false, "", "", false, {}},
        {{"--version"}, false, true, false, "", "", false, {}},
        {{"--new-instance", "a.html"}, false, false, true, "", "", false, {"a.html"}},
        {{"--ini=work", "--lang", "de", "--portable"}, false, false, false, "work", "de", true, {}},
        {{"--ini", "/etc/q.ini", "b.css"}, false, false, false, "/etc/q.ini", "", false, {"b.css"}},
        // After "--" everything is a file name.
        {{"--", "--help", "-x", "/ini:a"},
         false,
         false,
         false,
         "",
         "",
         false,
         {"--help", "-x", "/ini:a"}},
        // A single dash keeps the old rules: "-help" is an unknown short option, ignored.
        {{"-help", "c.js"}, false, false, false, "", "", false, {"c.js"}},
    };
    // Long values may follow '=' or come as the next argument, and "--" turns every later argument
    // into a file. None of these cases may set an error or request publishing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TCommandLine cl = TCommandLine::Parse(c.Args);
        EXPECT_EQ(cl.Error, clOk) << cl.ErrorArgument.toStdString();
        EXPECT_EQ(cl.Help, c.Help);
        EXPECT_EQ(cl.Version, c.Version);
        EXPECT_EQ(cl.NewInstance, c.NewInstance);
        EXPECT_EQ(cl.HasIni, !c.Ini.isEmpty());
        EXPECT_EQ(cl.Ini, c.Ini);
        EXPECT_EQ(cl.HasLang, !c.Lang.isEmpty());
        EXPECT_EQ(cl.Lang, c.Lang);
        EXPECT_EQ(cl.Portable, c.Portable);
        EXPECT_EQ(cl.Files, c.Files);
        EXPECT_FALSE(cl.Publish.Requested);
    }
    // A restart gets the options that shape the configuration again, in one argument each.
    EXPECT_EQ(
        TCommandLine::Parse({"--ini", "work", "--lang=de", "--portable", "--new-instance"}).Options,
        (QStringList{"--ini=work", "--lang=de", "--portable"}));
}

// --publish takes a project name or path, and the scope defaults to psChanged. --all selects
// psAll, and --folder selects psFolder and sets the folder. The modifiers may come before
// --publish. An empty Project in a case marks it as one that must fail with clScopeConflict, here
// from --changed combined with --folder.
TEST(CommandLine, PublishOptions) {
    struct Case {
        QStringList Args;
        QString Project;
        TPublishScope Scope;
        QString Folder;
        bool Sync, DryRun;
    } cases[] = {
        {{"--publish", "Site"}, "Site", psChanged, "", false, false},
        {{"--publish=Site", "--all", "--sync", "--dry-run"}, "Site", psAll, "", true, true},
        {{"--dry-run", "--publish", "/p/site.prj", "--folder", "img"},
         "/p/site.prj",
         psFolder,
         "img",
         false,
         true},
        {{"--publish", "Site", "--changed", "--folder=css"},
         "",
         psAll,
         "",
         false,
         false}, // conflict
    };
    // For a conflicting case, only the error code is checked before moving on to the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TCommandLine cl = TCommandLine::Parse(c.Args);
        if (c.Project.isEmpty()) {
            EXPECT_EQ(cl.Error, clScopeConflict);
            continue;
        }
        ASSERT_EQ(cl.Error, clOk) << cl.ErrorArgument.toStdString();
        EXPECT_TRUE(cl.Publish.Requested);
        EXPECT_EQ(cl.Publish.Project, c.Project);
        EXPECT_EQ(cl.Publish.Scope, c.Scope);
        EXPECT_EQ(cl.Publish.Folder, c.Folder);
        EXPECT_EQ(cl.Publish.Sync, c.Sync);
        EXPECT_EQ(cl.Publish.DryRun, c.DryRun);
        // A publish run takes no file names: they would be reported as clFilesAndPublish instead.
        EXPECT_TRUE(cl.Files.isEmpty());
    }
}

// Long option names must be written out in full and in exact case. Flags refuse "=value", and
// value options refuse a missing or empty value. Publish modifiers are refused without --publish,
// and files are refused alongside it.
TEST(CommandLine, LongOptionMistakesAreErrors) {
    struct Case {
        QStringList Args;
        TCommandLineError Error;
        QString Argument;
    } cases[] = {
        {{"--frobnicate", "a.html"}, clUnknownOption, "--frobnicate"},
        {{"--colour=red"}, clUnknownOption, "--colour"},
        {{"--Help"}, clUnknownOption, "--Help"}, // written out exactly
        {{"--vers"}, clUnknownOption, "--vers"}, // no abbreviations
        {{"--help=1"}, clUnexpectedValue, "--help"},
        {{"--ini"}, clMissingValue, "--ini"},
        {{"--publish"}, clMissingValue, "--publish"},
        {{"--publish", "S", "--folder="}, clMissingValue, "--folder"},
        {{"--all"}, clPublishOnly, "--all"},
        {{"a.html", "--sync", "--dry-run"}, clPublishOnly, "--sync"},
        {{"--publish", "S", "page.html"}, clFilesAndPublish, "page.html"},
        // The first mistake is the one reported.
        {{"--bad", "--worse"}, clUnknownOption, "--bad"},
    };
    // ErrorArgument names the option without its value, so "--colour=red" is reported as
    // "--colour", and a file error names the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TCommandLine cl = TCommandLine::Parse(c.Args);
        EXPECT_EQ(cl.Error, c.Error);
        EXPECT_EQ(cl.ErrorArgument, c.Argument);
    }
}
