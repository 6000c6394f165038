#pragma once

#include <QString>
#include <cstdint>

// A size with 1024-based units in the UI language: "999 B", "1.5 MB".
QString TransferSizeText(int64_t bytes);

// The progress of a whole run for the status window: files and bytes handled
// of those the run may send, and the time left. A file counts as handled when
// it was sent or found up to date; the time left comes from the rate at which
// bytes were really sent.
class TOverallProgress {
public:
    void Start(int files, int64_t bytes, int64_t nowMs);
    void Clear() { *this = TOverallProgress(); }
    bool Active() const { return FFiles > 0; }
    // A file sent (`sent`) or skipped; ends the current file.
    void FileHandled(int64_t bytes, bool sent);
    // Bytes of the file being sent so far.
    void SetCurrent(int64_t done) { FCurrent = done; }

    int Files() const { return FFiles; }
    int FilesDone() const { return FFilesDone; }
    int64_t Bytes() const { return FBytes; }
    int64_t BytesDone() const { return FBytesDone + FCurrent; }
    int Percent() const;
    // Seconds left, or -1 while nothing was sent for a second yet.
    int64_t SecondsLeft(int64_t nowMs) const;

    // "3 of 10 files, 1.5 MB of 12.0 MB"
    QString Text() const;
    // "Time left: 1:05" ("" while unknown)
    static QString TimeLeftText(int64_t seconds);

private:
    int FFiles = 0;
    int FFilesDone = 0;
    int64_t FBytes = 0;
    int64_t FBytesDone = 0; // of handled files
    int64_t FSent = 0;      // of sent files
    int64_t FCurrent = 0;
    int64_t FStartMs = 0;
};
