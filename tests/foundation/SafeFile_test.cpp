#include "foundation/SafeFile.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ino_t Inode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

} // namespace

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
    o.NewFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(SafeFile::WriteAtomically(name, "x", nullptr, o));
    struct stat st {};
    ::stat(QFile::encodeName(name).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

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
    const QString target = QuillTest::WriteFile("t/real.html", "old");
    const QString link = QuillTest::Home() + "/link.html";
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(SafeFile::WriteAtomically(link, "new", nullptr));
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
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const QString dir = QuillTest::MakeDir("locked");
    const QString name = QuillTest::WriteFile("locked/a.txt", "old");
    ::chmod(QFile::encodeName(dir).constData(), 0555);
    const bool ok = SafeFile::WriteAtomically(name, "new", nullptr);
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    EXPECT_TRUE(ok);
    EXPECT_EQ(QuillTest::ReadFile(name), QByteArray("new"));
}
