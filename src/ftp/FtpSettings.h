#pragma once

#include "ftp/FtpTypes.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class TUnicodeIniFile;
struct TAppPaths;

// The FTP proxy of a project. `Mode` 0 means no proxy; 1..6 are the logins
// of the proxy dialog, in its list order:
//   1 "Send command USER user@hostname"  USER user@host
//   2 "Send command SITE (with logon)"   proxy login, SITE host, USER user
//   3 "Send command OPEN"                proxy login, OPEN host, USER user
//   4 "USER user@firewalluser@hostname"  USER user@fwuser@host, PASS pass@fwpass
//   5 "Transparent"                      proxy login, USER user
//   6 "USER hostuserID@hostname firewallUsername"  USER user@host fwuser, ACCT fwpass
// "host" carries ":port" when the server port is not 21. The connection goes
// to `Server`:`Port`; the proxy login is USER/PASS with `Username` and
// `Password`, sent only when `Username` is set.
struct TFtpProxyParams {
    QString Server;
    QString Username;
    QString Password; // plain text while the program runs
    uint32_t Port = 2121;
    uint8_t Mode = 0;
};

// What a connection needs from a project. The project model fills it from
// its fields of the same names before each use of the client.
//
// `CertFingerprint` is the fingerprint of a server certificate that the user
// accepted although the system could not verify it. It is kept with the
// project (project file key "CertFingerprint", written after "ProxyType";
// files without the key read as empty) and compared at every connection,
// reconnects included. When the user accepts a new certificate, the client
// writes its fingerprint here; the caller stores it when it changed.
struct TFtpConnectionSettings {
    QString Host;
    int32_t Port = 21;
    QString Username;
    QString Password;   // plain text while the program runs; asked for when empty
    QString Account;    // for servers that ask for ACCT (332); usually empty
    QString RemotePath; // the project's folder on the server
    bool Passive = false;
    int32_t SecureMode = 0; // 0 "No", 1 "If available", 2 explicit required, 3 implicit
    TFtpProxyParams ProxyPar;
    QString CertFingerprint;
    int TransferTimeout = 60000; // ms without progress before a transfer fails
    int ConnectTimeout = 30000;  // ms for the TCP connection and the greeting
};

// Key names of the certificate settings in section "Config".
inline constexpr const char* IniKeyTlsRootCert = "TLSRootCert";
inline constexpr const char* IniKeyTlsClientCert = "TLSClientCert";
inline constexpr const char* IniKeyTlsClientKey = "TLSClientKey";
inline constexpr const char* IniKeyTlsKeyPassword = "TLSKeyPassword";
// Project file key of the accepted server certificate.
inline constexpr const char* IniKeyCertFingerprint = "CertFingerprint";

// Certificate files for TLS, all optional. The server certificate is always
// checked against the system's trust store; `RootCert` adds a root of the
// user's own. The client certificate is used only when both `ClientCert` and
// `ClientKey` exist.
struct TFtpTlsSettings {
    // As written in the configuration (a relative name is looked up in the
    // program's data folders).
    QString RootCertName = QStringLiteral("corvexroot.pem");
    QString ClientCertName = QStringLiteral("corvex.crt");
    QString ClientKeyName = QStringLiteral("corvex.key");
    // The key's pass phrase as stored (encrypted like the project passwords;
    // empty when not stored). The client never reads it: the caller decrypts
    // it into TExtFtp::fCertPwd, or the client asks when the key is used.
    QString KeyPasswordStored;

    // Full paths of the files that exist (empty when not found).
    QString RootCertFile;
    QString ClientCertFile;
    QString ClientKeyFile;

    // Reads the keys of section "Config" and resolves the file names.
    void Read(const TUnicodeIniFile& ini, const TAppPaths& paths);
    void Write(TUnicodeIniFile& ini) const;
    // Resolves the names: absolute names as they are, relative ones in
    // the given folders; files that do not exist give empty paths.
    void Resolve(const QStringList& dataFolders);
};

// A password the client needs and does not have.
struct TFtpPasswordRequest {
    enum TKind { pkServer, pkProxy, pkClientKey };
    TKind Kind = pkServer;
    QString Host; // server or proxy host; the key file for pkClientKey
    uint32_t Port = 0;
    QString Username;
    QString Password; // the answer
};

// What the client needs from the program while it works. All are optional.
// They are called on the thread that runs the client (often a worker); the
// two that need the user must be marshalled to the UI thread by the caller
// (see MarshalToUiThread in FtpUtils.h).
struct TFtpCallbacks {
    // The server certificate could not be verified: may the connection go
    // on? Accepting stores the fingerprint in the connection settings.
    std::function<bool(const TCerticateInfo&)> OnConfirmCert;
    // A password is needed; fill request.Password and return true, or
    // return false to give up.
    std::function<bool(TFtpPasswordRequest&)> OnNeedPassword;
    // Progress of a transfer (bytes so far).
    std::function<void(TFtpWorkMode, int64_t)> OnWork;
    // The protocol log ("Connection to FTP server: ...", "Trying to reconnect - ...").
    std::function<void(const QString&)> OnLog;
    // A step that was refused, with the reply code (0: refused before any
    // reply). The failure it causes is reported again where it matters, so a
    // caller may leave these out of its own log. Unset: they go to OnLog.
    std::function<void(int replyCode, const QString&)> OnRefusal;
    // Every command sent ("> ", passwords masked) and reply line received ("< ").
    std::function<void(const QString&)> OnTrace;
    // Called about every 50 ms while the client waits for the network.
    std::function<void()> OnIdle;
};
