#pragma once

#include "foundation/Types.h"
#include "ftp/FtpSettings.h"

#include <QString>
#include <functional>
#include <vector>

// A project: a local root folder, its publishing destination (none, a folder,
// or an FTP server folder), the defaults of its documents, and the documents
// that were open when it was last left.

enum TTransferMode : uint8_t { tmOff = 0, tmDirect = 1, tmFtp = 2 };

// A password as the project file holds it (encrypted) and what that gave
// when it was read (empty when it could not be decrypted).
struct TStoredSecret {
    QString Stored;
    QString AsRead;
};

struct TTextFileInfo {
    QString Name; // relative to ProjPath when inside it, else absolute
    TTextProps Props;
};

class TProjectInfo {
public:
    explicit TProjectInfo(const QString& projFileName = QString());

    QString ProjFileName;
    QString ProjName;
    QString ProjPath; // with a trailing '/'
    QString ActiveFile;
    QString SubDirs;
    std::vector<TTextFileInfo> FileList; // in tab order
    TTextChange CaseMode = tcNone;
    uint16_t LangId = 0;
    TTransferMode TransferMode = tmOff;
    QString TextTypes = QStringLiteral("htm*,htt,css,js");
    QString BinTypes = QStringLiteral("gif,jpg,png");
    QString RemotePath;
    QString Host;
    QString Username;
    QString Password; // plain while the program runs; Windows-1252 characters only
    int Port = 21;
    int SecureMode = 0; // 0 no, 1 if available, 2 explicit, 3 implicit
    bool Reload = true;
    bool Changed = false;
    bool Passive = false;
    // Uploads at once over as many connections (1..MaxConnections); 1 sends
    // one file after the other on the one connection.
    int Connections = DefaultConnections;
    static constexpr int DefaultConnections = 4;
    static constexpr int MaxConnections = 8;
    TFtpProxyParams ProxyPar;
    TSynEncoding ProjEncoding = seAnsi;
    bool UseBom = true;
    QString CertFingerprint; // accepted server certificate (SHA-256), empty when none
    // The stored forms of Password and ProxyPar.Password. A password that is
    // unchanged since it was read is written back as it was stored, so a
    // key file that cannot be read (or a failed encryption) never replaces a
    // stored secret by an empty one.
    TStoredSecret StoredPassword;
    TStoredSecret StoredProxyPassword;

    // Names inside ProjPath are kept relative to it.
    QString RelativeName(const QString& fileName) const;
    QString AbsoluteName(const QString& storedName) const;

    // Appends a document; -1 for an empty name.
    int Add(const QString& fileName, const TTextProps& props);
    // Removes a document and hands back its properties ((1,1), language 0 when absent).
    TTextProps Remove(const QString& fileName);
    void SetActiveFile(const QString& fileName);
    void ClearFileList();
};

// Encrypting the stored passwords (an empty password is stored empty).
struct TPasswordCodec {
    std::function<QString(const QString&)> Encrypt;
    std::function<QString(const QString&)> Decrypt;
};

namespace ProjectFile {

// "name|Char,Line,TxtLangId,DateFormat"
QString EncodeEntry(const QString& storedName, const TTextProps& props);
// False for an entry without a file part. Missing or unreadable numbers take
// 1, 1, `defaultLangId`, 0.
bool DecodeEntry(const QString& value, int defaultLangId, QString& storedName, TTextProps& props);

// Reads section "Project" into `project`. `listPosition` names an unnamed
// project ("Project" + two digits); `dictLangId` is the default language.
void Read(const QString& fileName, int listPosition, int dictLangId, const TPasswordCodec& codec,
          TProjectInfo& project);
// Writes the project when it has changes (a new file is readable by its owner
// only); false with the error text when the file could not be written.
bool Write(TProjectInfo& project, const TPasswordCodec& codec, QString* error = nullptr);

} // namespace ProjectFile

namespace ProjectChoice {

// The first project whose root folder holds the file.
int ProjectForFile(const std::vector<const TProjectInfo*>& projects, const QString& fileName);
// The project whose file is named "Default.prj".
int DefaultProject(const std::vector<const TProjectInfo*>& projects);
// Whether `folder` (with trailing '/') contains `fileName`.
bool FolderHolds(const QString& folder, const QString& fileName);

} // namespace ProjectChoice
