/*
 * Exercises the folder-chooser helpers: SelectFolder asking through the scripted prompt, the
 * recent-folder history and its INI section, the choice of start folder, size texts, recursive
 * deletion of a folder tree and the button result code. Tests that need the prompt or the per-test
 * home folder use the TQuillTest fixture. Files and folders are made under Home() with MakeDir and
 * WriteFile, and the paths these return are used directly.
 */
#include "common/FolderChooser.h"

#include "foundation/IniFileUtils.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

using QuillTest::Home;
using QuillTest::MakeDir;
using QuillTest::WriteFile;

class SelectFolderFlow : public TQuillTest {};

// The scripted handler checks that each argument of SelectFolder reaches the file request. It then
// answers with a folder that has no trailing delimiter, and SelectFolder appends one before
// writing it back into folder.
TEST_F(SelectFolderFlow, AsksThroughThePromptAndReturnsTheFolderWithADelimiter) {
    auto& prompt = QuillTest::Prompt();
    prompt.ExpectFiles([](TFileRequest& r) {
        EXPECT_EQ(r.Mode, TFileRequest::ChooseFolder);
        EXPECT_EQ(r.Title, "Select subdirectory for template");
        EXPECT_EQ(r.Folder, "/srv/web/docs/");
        EXPECT_EQ(r.DefaultFolder, "/srv/web/");
        EXPECT_FALSE(r.ShowHidden);
        EXPECT_TRUE(r.ShowFilesOption);
        return QStringList{"/srv/web/tpl"};
    });
    QString folder = "/srv/web/docs/";
    ASSERT_TRUE(SelectFolder("Select subdirectory for template", false, true, folder, "/srv/web/"));
    EXPECT_EQ(folder, "/srv/web/tpl/");

    // An empty answer stands for a cancelled prompt: SelectFolder returns false and leaves folder
    // as it was. The request still records the flipped hidden and files-option flags.
    prompt.ExpectFiles(QStringList{});
    EXPECT_FALSE(SelectFolder("t", true, false, folder, QString(), false));
    EXPECT_EQ(folder, "/srv/web/tpl/");
    EXPECT_TRUE(prompt.FileRequests().back().ShowHidden);
    EXPECT_FALSE(prompt.FileRequests().back().ShowFilesOption);
}

// Entries are compared with the trailing delimiter dropped and case kept. So "/a/" and "/a" are
// one entry, stored as "/a" and moved to the front when added again, while "/B" and "/b" stay
// apart.
TEST(FolderHistory, TheSameFolderTwiceKeepsOneEntryAtTheFront) {
    QStringList history;
    AddFolderToHistory(history, "/a/");
    AddFolderToHistory(history, "/b");
    AddFolderToHistory(history, "/a");
    AddFolderToHistory(history, "/B");
    EXPECT_EQ(history, QStringList({"/B", "/a", "/b"}));
    // Twenty more entries pass the cap of 15, so the oldest fall off and the newest is first.
    for (int i = 0; i < 20; ++i)
        AddFolderToHistory(history, QStringLiteral("/f%1").arg(i));
    EXPECT_EQ(history.size(), 15);
    EXPECT_EQ(history.first(), "/f19");
    // The root keeps its slash; other paths lose doubled separators, "." parts and the trailing
    // slash.
    EXPECT_EQ(FolderHistoryEntry("/"), "/");
    EXPECT_EQ(FolderHistoryEntry("/x//y/./"), "/x/y");
}

// Stale keys are planted first, so the round trip can show that Save clears the whole section
// before writing: neither History20 nor Unknown survives.
TEST(FolderHistory, SettingsRoundTripAndEraseTheSectionFirst) {
    const QString name = Home() + "/quill.ini";
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name);
        ini.WriteString("RecentFolders", "History20", "stale");
        ini.WriteString("RecentFolders", "Unknown", "x");
        ASSERT_TRUE(ini.UpdateFile());
    }
    TFolderChooserSettings s;
    s.History = {"/web", " ", "/srv"};
    s.Top = 0;
    s.Left = 40;
    s.Height = 420;
    s.DirWidth = 250;
    s.FileWidth = 300;
    s.FileView = true;
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name);
        s.Save(ini, "RecentFolders");
        ASSERT_TRUE(ini.UpdateFile());
    }
    auto ini = TUnicodeIniFile::CreateForRead(name);
    EXPECT_FALSE(ini.ValueExists("RecentFolders", "Unknown"));
    // The blank entry " " is written as "?" and reads back as a blank, so the loaded history
    // equals the saved one.
    EXPECT_EQ(ini.ReadString("RecentFolders", "History1", ""), "?");
    EXPECT_EQ(ini.ReadString("RecentFolders", "Fileview", ""), "1");
    TFolderChooserSettings back;
    back.Load(ini, "RecentFolders");
    EXPECT_EQ(back.History, s.History);
    EXPECT_EQ(back.Left, 40);
    EXPECT_EQ(back.Height, 420);
    EXPECT_EQ(back.DirWidth, 250);
    EXPECT_EQ(back.FileWidth, 300);
    EXPECT_TRUE(back.FileView);
}

// Each row gives the wanted, default, documents and current folders, followed by the expected root
// and folder. With nothing wanted or defaulted, the Desktop root comes back with no folder.
// Otherwise the first existing choice wins, without its trailing slash; a missing wanted folder
// falls back to documents, and then to the current folder.
TEST(FolderHistory, StartFolderRules) {
    const QString existing = MakeDir("site");
    const QString docs = MakeDir("docs");
    struct Case {
        QString Wanted, Default, Documents, Current;
        TShellRoot Root;
        QString Folder;
    } cases[] = {
        {"", "", docs, "/", TShellRoot::Desktop, ""},
        {"", existing + "/", docs, "/", TShellRoot::Computer, existing},
        {existing, "", docs, "/", TShellRoot::Computer, existing},
        {existing + "/gone", "", docs, "/", TShellRoot::Computer, docs},
        {existing + "/gone", "", "", "/tmp", TShellRoot::Computer, "/tmp"},
    };
    for (const Case& c : cases) {
        const TFolderTarget t = ResolveStartFolder(c.Wanted, c.Default, c.Documents, c.Current);
        EXPECT_EQ(t.Root, c.Root) << c.Wanted.toStdString();
        EXPECT_EQ(t.Folder, c.Folder) << c.Wanted.toStdString();
    }
}

// Below 1000 the size stays in bytes. Above that the unit steps by 1000 with three significant
// digits, so 1500 gives 1.50 kB and 25300 gives 25.3 kB. GB still shows two decimals at 512.
TEST(FolderHistory, SizeTexts) {
    EXPECT_EQ(FormatSizeText(999), "999 B");
    EXPECT_EQ(FormatSizeText(1500), "1.50 kB");
    EXPECT_EQ(FormatSizeText(25'300), "25.3 kB");
    EXPECT_EQ(FormatSizeText(2'500'000), "2.50 MB");
    EXPECT_EQ(FormatSizeText(512'000'000'000LL), "512.00 GB");
    EXPECT_EQ(FreeSpaceText(1'500, 2'500'000), "1.50 kB free of 2.50 MB");
    EXPECT_FALSE(FreeSpaceText(Home()).isEmpty());
}

// The tree holds a read-only file, a folder with mode 0555, links to an outside folder and file,
// and a dangling link. The counts are victim, sub and deeper as 3 folders, and the three links
// among the 7 files.
TEST(DeleteFolder, RemovesEverythingInsideWithoutFollowingLinks) {
    const QString outside = MakeDir("outside");
    WriteFile("outside/keep.txt", "keep");
    const QString victim = MakeDir("victim");
    WriteFile("victim/a.txt", "a");
    WriteFile("victim/sub/b.txt", "b");
    WriteFile("victim/sub/deeper/.hidden", "h");
    const QString readOnly = WriteFile("victim/sub/ro.txt", "ro");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    // Mode 0555 leaves .hidden inside a folder that cannot be written, yet the deletion is still
    // expected to succeed.
    ASSERT_EQ(::chmod(QFile::encodeName(victim + "/sub/deeper").constData(), 0555), 0);
    ASSERT_TRUE(QFile::link(outside, victim + "/sub/dirlink"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", victim + "/filelink"));
    ASSERT_TRUE(QFile::link(victim + "/nowhere", victim + "/broken"));

    const TDeleteTreeResult r = DeleteFolderTree(victim);
    EXPECT_TRUE(r.Ok) << r.FailedPath.toStdString();
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_EQ(r.Dirs, 3);
    EXPECT_EQ(r.Files, 7); // 4 files and 3 links
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    EXPECT_EQ(QuillTest::ReadFile(outside + "/keep.txt"), "keep");
    // The outside folder kept its permissions.
    EXPECT_TRUE(QFileInfo(outside).isWritable());

    // A link given as the folder goes as a link.
    const QString link = Home() + "/link-to-outside";
    // A link passed as the folder itself is removed as a link, and the outside folder's contents
    // remain.
    ASSERT_TRUE(QFile::link(outside, link));
    const TDeleteTreeResult viaLink = DeleteFolderTree(link);
    EXPECT_TRUE(viaLink.Ok);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
}

// The remover callback refuses only stuck.txt, and everything else is still deleted. So Files
// counts a.txt, other.txt and c.txt, and Dirs counts only gone; sub and victim remain because they
// still hold the stuck file.
TEST(DeleteFolder, AFileThatCannotBeDeletedKeepsItsFolders) {
    const QString victim = MakeDir("victim");
    WriteFile("victim/a.txt", "a");
    const QString stuck = WriteFile("victim/sub/stuck.txt", "s");
    WriteFile("victim/sub/other.txt", "o");
    WriteFile("victim/gone/c.txt", "c");
    const TDeleteTreeResult r = DeleteFolderTree(
        victim, [&](const QString& path) { return path != stuck && QFile::remove(path); });
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.FailedPath, stuck);
    EXPECT_TRUE(QFileInfo::exists(stuck));
    EXPECT_FALSE(QFileInfo::exists(victim + "/sub/other.txt"));
    EXPECT_FALSE(QFileInfo::exists(victim + "/gone"));
    EXPECT_FALSE(QFileInfo::exists(victim + "/a.txt"));
    EXPECT_EQ(r.Dirs, 1);
    EXPECT_EQ(r.Files, 3);
}

// With both flags false the first argument passes through, and the third flag alone gives 256.
// With the second flag set, the result is -1 in both cases shown.
TEST(ChooseButton, ResultEncoding) {
    EXPECT_EQ(ChooseButtonResult(1, false, false), 1);
    EXPECT_EQ(ChooseButtonResult(0, false, true), 256);
    EXPECT_EQ(ChooseButtonResult(0, true, true), -1);
    EXPECT_EQ(ChooseButtonResult(2, true, false), -1);
}
