#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// Result codes of an upload and of the transfer workers (0 = success).
enum TFtpResult : int {
    frOk = 0,
    frUserStop = 128,         // stopped by the user
    frNoDestName = 257,       // no destination name
    frSourceMissing = 258,    // source file missing or not readable
    frRefused = 281,          // refused by the server (negative reply)
    frNoConnection = 282,     // connection could not be (re)established
    frConnectionLost = 283,   // connection lost and not recovered
    frNoDataConnection = 284, // the server could not open the data connection (425)
    frTimeout = 285,          // no answer from the server in time
};
// Added by a transfer worker to a non-zero result.
inline constexpr int TransferErrorFlag = 4096;

// Text encoding of commands and replies, known after login.
enum TFtpEncoding { feASCII, fe8Bit, feUtf8 };

// Progress reports during a transfer: bytes written or read so far.
enum TFtpWorkMode { wmWrite, wmRead };

// The server certificate seen last, shown when it has to be confirmed.
struct TCerticateInfo {
    int32_t Version = 0;
    int32_t SerialNumber = 0;
    QString Server;       // "ftps://host:port" ("ftps://[v6]:port")
    QString Subject;      // one line
    QString Issuer;       // one line
    QString Fingerprint;  // SHA-256, upper-case hexadecimal pairs joined by ':'
    QDateTime ValidUntil; // UTC
    QString VerifyError;  // why the system did not accept it; empty when it did
    // The fingerprint the user accepted before for this project; when it is
    // set, the server now shows another certificate.
    QString PinnedFingerprint;
};

// One entry of a remote listing.
struct TFtpFileInfo {
    QString FFileName;
    int64_t FSize = 0;
    QDateTime FModifiedDate;    // local time; invalid when the listing had none
    QDateTime FModifiedDateGMT; // UTC; invalid when the listing had none
};

// A case-sensitive list of listing entries (files, or folders).
class TFtpFileList {
public:
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    void Add(TFtpFileInfo info) { FItems.push_back(std::move(info)); }
    const TFtpFileInfo& operator[](int index) const { return FItems[static_cast<size_t>(index)]; }
    // -1 when absent.
    int IndexOf(const QString& name) const {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].FFileName == name) return static_cast<int>(i);
        return -1;
    }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<TFtpFileInfo> FItems;
};

// Files and links of a folder.
using TFileList = TFtpFileList;
// Sub-folders of a folder (without "." and "..").
using TDirectoryList = TFtpFileList;
