/*
 * Exercises SafeFile::WriteAtomically across the cases a replacing save has to handle: kept
 * permissions, private new files, hard and symbolic links, refused targets, read-only folders,
 * names at the 255-byte limit, loops of symbolic links and a full disk. Each test builds its files
 * under QuillTest's home folder and calls the writer. It then checks the content, the inode or
 * mode through stat, and the folder listing, so that no temporary file is left behind. The last
 * two tests cover the error text helper and the pattern that marks temporary names.
 */
#include "foundation/SafeFile.h"

#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Hidden and system entries are included, so a leftover temporary name starting with a dot is
// counted; dot and dot-dot are left out, so an empty folder gives zero.
QStringList FolderEntries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// Follows a symbolic link; the stat result is not checked, so a missing path yields the
// zero-initialised st_ino.
ino_t Inode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

} // namespace

// 0604 gives others read but group nothing, so the final check can only pass if the file's own
// mode was carried through the replacing write.
TEST(SafeFile, ReplacesTheFileAndKeepsItsPermissions) {
    const QString name = QuillTest::WriteFile("a.txt", "old");
    ::chmod(QFile::encodeName(name).constData(), 0604);
    QString error;
    ASSERT_TRUE(SafeFile::WriteAtomically(name, "new", &error)) << error.toStdString();
    EXPECT_EQ(QuillTest::ReadFile(name), QByteArray("new"));
    struct stat st {};
    ::stat(QFile::encodeName(name).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

TEST(SafeFile, NewFilesCanBeCreatedPrivate) {
    const QString name = QuillTest::Home() + "/secret.prj";
    SafeFile::TOptions o;
    // Only owner read and write are requested, and the check below demands exactly 0600: no bit
    // for group or others.
    o.NewFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(SafeFile::WriteAtomically(name, "x", nullptr, o));
    struct stat st {};
    ::stat(QFile::encodeName(name).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A second name for the same inode: the inode must stay the same after the write, and the other
// name must show the new content.
TEST(SafeFile, HardLinkedFileIsWrittenInPlace) {
    const QString name = QuillTest::WriteFile("h.txt", "old");
    const QString other = QuillTest::Home() + "/h2.txt";
    ASSERT_EQ(::link(QFile::encodeName(name).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t before = Inode(name);
    ASSERT_TRUE(SafeFile::WriteAtomically(name, "new", nullptr));
    EXPECT_EQ(Inode(name), before);
    EXPECT_EQ(QuillTest::ReadFile(other), QByteArray("new")); // both names see the change
}

TEST(SafeFile, SymbolicLinkStaysALink) {
    // The target lies in a subfolder, so the link and the real file sit in different folders.
    const QString target = QuillTest::WriteFile("t/real.html", "old");
    const QString link = QuillTest::Home() + "/link.html";
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(SafeFile::WriteAtomically(link, "new", nullptr));
    // The link must still be a link afterwards, and the new bytes must have reached its target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QuillTest::ReadFile(target), QByteArray("new"));
}

TEST(SafeFile, FailureLeavesTheOldFile) {
    const QString dir = QuillTest::MakeDir("ro");
    const QString name = QuillTest::WriteFile("ro/a.txt", "old");
    QString error;
    // A folder given as the file: nothing may be written.
    EXPECT_FALSE(SafeFile::WriteAtomically(dir, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // A file below a file cannot exist.
    EXPECT_FALSE(SafeFile::WriteAtomically(name + "/below", "x", &error));
    EXPECT_EQ(QuillTest::ReadFile(name), QByteArray("old"));
}

TEST(SafeFile, ReadOnlyFolderWithWritableFileIsWrittenDirectly) {
    // Mode bits do not restrict root, so with effective uid 0 the folder would not really be
    // locked and the test would prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const QString dir = QuillTest::MakeDir("locked");
    const QString name = QuillTest::WriteFile("locked/a.txt", "old");
    ::chmod(QFile::encodeName(dir).constData(), 0555);
    // With the folder at 0555 no new entry can be made beside the file, yet the file itself is
    // writable, so the write must still succeed; the folder's mode is restored right after the
    // call, before the checks.
    const bool ok = SafeFile::WriteAtomically(name, "new", nullptr);
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    EXPECT_TRUE(ok);
    EXPECT_EQ(QuillTest::ReadFile(name), QByteArray("new"));
}

TEST(SafeFile, NamesUpToTheSystemLimitCanBeSavedAndReplaced) {
    const QString dir = QuillTest::MakeDir("long");
    QStringList names;
    // Each name is length minus five 'n' characters plus the five bytes of ".html"; for example,
    // 250 gives 245 'n' characters and ".html".
    for (int length : {249, 250, 251, 252, 253, 254, 255})
        names << QString(length - 5, u'n') + ".html";
    // 82 CJK characters of three bytes each and ".html": 251 bytes.
    names << QString(82, QChar(0x6F22)) + ".html";
    for (const QString& name : names) {
        const QString path = dir + "/" + name;
        // The limit counts bytes in the file system encoding, not characters: the CJK name has 87
        // characters but 251 bytes.
        ASSERT_LE(QFile::encodeName(name).size(), 255);
        QString error;
        // Each name is written twice, once to create the file and once to replace it.
        EXPECT_TRUE(SafeFile::WriteAtomically(path, "first", &error))
            << QFile::encodeName(name).size() << " bytes: " << error.toStdString();
        EXPECT_TRUE(SafeFile::WriteAtomically(path, "second", &error))
            << QFile::encodeName(name).size() << " bytes: " << error.toStdString();
        EXPECT_EQ(QuillTest::ReadFile(path), QByteArray("second"));
    }
    // Eight names, eight entries: any temporary file kept after a write would raise the count.
    EXPECT_EQ(FolderEntries(dir).size(), names.size()); // nothing else left behind
}

TEST(SafeFile, LoopsOfSymbolicLinksAreRefused) {
    const QString dir = QuillTest::MakeDir("loops");
    // a points to b and b points to a; s points to itself.
    ASSERT_TRUE(QFile::link(dir + "/b", dir + "/a"));
    ASSERT_TRUE(QFile::link(dir + "/a", dir + "/b"));
    ASSERT_TRUE(QFile::link(dir + "/s", dir + "/s"));
    for (const QString name : {"a", "b", "s"}) {
        QString error;
        EXPECT_FALSE(SafeFile::WriteAtomically(dir + "/" + name, "x", &error))
            << name.toStdString();
        // Each write must fail with the system's ELOOP text and leave the link in place.
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ELOOP)));
        EXPECT_TRUE(QFileInfo(dir + "/" + name).isSymLink()) << name.toStdString();
    }
    // Only the three links remain, so no file was created anywhere along the loop.
    EXPECT_EQ(FolderEntries(dir).size(), 3);
    // For a path inside a loop, WriteTarget gives an empty string rather than a resolved path.
    EXPECT_EQ(SafeFile::WriteTarget(dir + "/a"), QString());
}

// Every way a file is written, on a disk without room for the new content:
// the write fails with the system's reason, and the old content stays whole.
TEST(SafeFile, FullDiskKeepsTheOldContentOnEveryPath) {
    // The 64 KiB of new content must not fit in what is left after Fill, so every case is expected
    // to hit ENOSPC.
    QuillTest::TSmallDisk disk("disk", 256 * 1024);
    const QByteArray oldContent(3000, 'o');
    const QByteArray newContent(64 * 1024, 'n');
    // The cases: a file that does not exist yet, a plain replace, a file with a second hard link,
    // and a file in a folder made read-only.
    enum TPath { pNew, pReplace, pHardLink, pLockedFolder };
    for (TPath path : {pNew, pReplace, pHardLink, pLockedFolder}) {
        // The case number goes into every failure message so that the failing case can be
        // identified.
        SCOPED_TRACE(int(path));
        const QString dir = disk.Path() + "/case" + QString::number(int(path));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString name = dir + "/page.html";
        // The old content is written before the disk is filled, so this first write has room.
        if (path != pNew) {
            ASSERT_TRUE(SafeFile::WriteAtomically(name, oldContent));
        }
        if (path == pHardLink) {
            ASSERT_EQ(::link(QFile::encodeName(name).constData(),
                             QFile::encodeName(dir + "/other.html").constData()),
                      0);
        }
        disk.Fill(16 * 1024);
        QString error;
        bool ok = false;
        // The file is handed to uid and gid 65534 first, so a child with that identity can still
        // open it for writing while the folder refuses it new entries.
        if (path == pLockedFolder && ::geteuid() == 0) {
            // Root writes anywhere: a child without root's rights does the write.
            ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);
            ::chmod(QFile::encodeName(dir).constData(), 0555);
            // It needs a way in through the test's private folders.
            std::vector<std::pair<QByteArray, mode_t>> opened;
            // Walks from the disk folder up to, but not including, the root, adding execute for
            // others where it is missing, and records each original mode so it can be restored.
            for (QDir up(disk.Path()); !up.isRoot(); up.cdUp()) {
                const QByteArray path = QFile::encodeName(up.absolutePath());
                struct stat st {};
                if (::stat(path.constData(), &st) == 0 && !(st.st_mode & S_IXOTH)) {
                    opened.emplace_back(path, st.st_mode & 07777);
                    ::chmod(path.constData(), (st.st_mode & 07777) | S_IXOTH);
                }
            }
            const pid_t child = ::fork();
            if (child == 0) {
                // The group has to be dropped before the user: after setuid gives up root, setgid
                // would no longer be allowed.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
                QString childError;
                const bool written = SafeFile::WriteAtomically(name, newContent, &childError);
                // The exit status carries the outcome back to the parent; _exit avoids running the
                // parent's atexit handlers inside the child.
                if (!written) std::fprintf(stderr, "child: %s\n", qPrintable(childError));
                ::_exit(written                                                       ? 0
                        : childError == QString::fromLocal8Bit(std::strerror(ENOSPC)) ? 1
                                                                                      : 2);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            // A child ended by a signal fails here instead of yielding a meaningless exit code.
            ASSERT_TRUE(WIFEXITED(status));
            // Only 1, a failure with the ENOSPC text, passes.
            EXPECT_EQ(WEXITSTATUS(status), 1) << "0: written, 2: another error, 3: no setuid";
            for (const auto& [path, mode] : opened)
                ::chmod(path.constData(), mode);
            ::chmod(QFile::encodeName(dir).constData(), 0755);
        } else {
            // Without root, 0555 on the folder is enough to refuse new entries beside the file.
            if (path == pLockedFolder) ::chmod(QFile::encodeName(dir).constData(), 0555);
            ok = SafeFile::WriteAtomically(name, newContent, &error);
            ::chmod(QFile::encodeName(dir).constData(), 0755);
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        }
        // A new file whose write failed must not exist at all; in every other case the old content
        // must be whole.
        if (path == pNew) {
            EXPECT_FALSE(QFileInfo::exists(name));
        } else {
            EXPECT_EQ(QuillTest::ReadFile(name), oldContent);
        }
        // The second name shares the inode, so it must also still read the old content.
        if (path == pHardLink) {
            EXPECT_EQ(QuillTest::ReadFile(dir + "/other.html"), oldContent);
        }
        QStringList left = FolderEntries(dir);
        // other.html exists only in the hard-link case; what remains must be page.html alone, or
        // nothing in the new-file case.
        left.removeAll("other.html");
        EXPECT_EQ(left, path == pNew ? QStringList() : QStringList{"page.html"});
        // Called at the end of each case, before the next case writes its own old content.
        disk.Free();
    }
}

TEST(SafeFile, ErrorTextNamesTheFile) {
    // The path is quoted, and the reason follows after a CR LF pair.
    EXPECT_EQ(SafeFile::WriteErrorText("/a/b.html", "No space left on device"),
              "Error writing to \"/a/b.html\"\r\nNo space left on device");
}

TEST(SafeFile, TemporaryNamesAreRecognised) {
    // Accepted: a leading dot, "quill-", eight lowercase characters and ".tmp", either alone or as
    // the last part of a path.
    for (const char* name : {".quill-ab12cd34.tmp", "/site/.quill-00000000.tmp"})
        EXPECT_TRUE(SafeFile::IsTemporaryName(name)) << name;
    // Refused: no leading dot, seven characters, uppercase, a different ending, and a matching
    // name used as a folder in the middle of a path.
    for (const char* name :
         {"quill-ab12cd34.tmp", ".quill-ab12cd3.tmp", ".quill-AB12CD34.tmp", ".quill-ab12cd34.tmpx",
          ".quill-ab12cd34.html", "page.html", "/.quill-ab12cd34.tmp/page.html"})
        EXPECT_FALSE(SafeFile::IsTemporaryName(name)) << name;
}
