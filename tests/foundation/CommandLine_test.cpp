#include "foundation/CommandLine.h"

#include <gtest/gtest.h>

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
    for (const Case& c : cases) {
        const TCommandLine cl = TCommandLine::Parse(c.Args);
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        EXPECT_EQ(cl.HasIni, c.Ini);
        EXPECT_EQ(cl.HasLang, c.Lang);
        EXPECT_EQ(cl.Portable, c.Portable);
        if (c.Args[0].startsWith('-')) {
            EXPECT_TRUE(cl.Files.isEmpty());
        }
    }
}

TEST(CommandLine, AbsolutePathsAreFilesNotOptions) {
    const TCommandLine cl = TCommandLine::Parse({"/home/ann/web/index.html", "/ini:cfg", "/foo"});
    EXPECT_EQ(cl.Files, (QStringList{"/home/ann/web/index.html", "/foo"}));
    EXPECT_TRUE(cl.HasIni);
    EXPECT_EQ(cl.Ini, "cfg");
}
