#pragma once

#include <QString>

namespace QuillTest {

// A small disk for the disk-full tests: a tmpfs of its own, mounted in a
// private mount namespace of the test process (root can do that). Where no
// file system can be mounted, the program's file writes are made to fail
// instead once the free space is used up (see SafeFile::SystemCalls).
class TSmallDisk {
public:
    TSmallDisk(const QString& name, qint64 size);
    ~TSmallDisk();
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    const QString& Path() const { return FPath; }
    bool Mounted() const { return FMounted; }
    // Uses up the space until only about `left` bytes can still be written.
    void Fill(qint64 left);
    // Gives the space of Fill() back.
    void Free();

private:
    QString FPath;
    bool FMounted = false;
};

} // namespace QuillTest
