#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// Folder listings of FTP servers: MLSD (machine listing) and LIST in the
// Unix ("ls -l") and DOS styles.

enum TFtpEntryKind { leFile, leDir, leLink, leCurrentDir, leParentDir, leOther };

struct TFtpListEntry {
    QString Name;
    TFtpEntryKind Kind = leFile;
    int64_t Size = 0;
    QDateTime Modified; // UTC; invalid when the listing gave none
    QString LinkTarget;
};

// "fact=value;fact=value; name". False for a line that is no entry.
bool ParseMlsdLine(const QString& line, TFtpListEntry& entry);

// One LIST line in the Unix or DOS style. LIST times carry no zone; they are
// taken as UTC (what the servers on Unix send). A Unix time without a year
// lies in the year before `nowUtc` when it would otherwise be more than a
// day in the future. False for a line that is no entry ("total 12").
bool ParseListLine(const QString& line, const QDateTime& nowUtc, TFtpListEntry& entry);

// Names from a server are data, never paths: "." and "..", empty names and
// names holding "/", "\", NUL, CR or LF are not used.
bool IsSafeListingName(const QString& name);

// A whole listing, one entry per line (CR LF or LF), without the current
// and parent folders and without unsafe names.
std::vector<TFtpListEntry> ParseListing(const QString& text, bool mlsd, const QDateTime& nowUtc);
// The same from the bytes of the data connection: each line is decoded on
// its own (DecodeRemoteName), so every name keeps the bytes it was sent with.
std::vector<TFtpListEntry> ParseListing(const QByteArray& data, bool mlsd, const QDateTime& nowUtc);
