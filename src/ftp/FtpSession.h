#pragma once

#include "ftp/FtpReply.h"
#include "ftp/FtpSettings.h"
#include "ftp/FtpSocket.h"
#include "ftp/FtpTypes.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class EFtpError;
class QIODevice;
class TFtpTlsContext;

// The FTP protocol on one control connection: connecting and logging in
// (proxies, explicit and implicit TLS), commands and replies, and data
// connections (passive EPSV/PASV or active PORT/EPRT, TLS with the control
// connection's session). Failures throw EFtpError; TExtFtp builds the
// program's operations on top of it.
//
// One thread uses a session at a time; only `fAborted` may be set from
// another thread.
class TFtpSession {
public:
    TFtpSession();
    virtual ~TFtpSession();
    TFtpSession(const TFtpSession&) = delete;
    TFtpSession& operator=(const TFtpSession&) = delete;

    // Filled by the caller before connecting.
    TFtpConnectionSettings Settings;
    TFtpTlsSettings TlsFiles;
    TFtpCallbacks Callbacks;
    // Pass phrase of the client key, kept in memory only.
    QByteArray fCertPwd;

    // Set from any thread to stop what runs: waits end within 50 ms, a
    // running upload is aborted (ABOR).
    std::atomic<bool> fAborted{false};

    // Connects, secures and logs in. `askCertificate`: a certificate that
    // neither verifies nor matches Settings.CertFingerprint goes to
    // Callbacks.OnConfirmCert (otherwise it is refused).
    void Connect(bool askCertificate);
    // Sends QUIT when asked (briefly waiting for the answer) and closes.
    void Disconnect(bool sendQuit = true);
    // The connection is open and the server has not closed it (no round trip).
    bool IsConnected();

    // Sends "verb argument" and returns the reply. Network failures throw;
    // negative replies are returned. `timeoutMs` 0 means the transfer time-out.
    TFtpReply Command(const QString& verb, const QString& argument = QString(), int timeoutMs = 0);
    // As Command, but a reply that is not 2xx/3xx throws (Reply).
    TFtpReply CommandOk(const QString& verb, const QString& argument = QString());

    QString Pwd();
    // CWD and PWD in one write, both replies read: the folder entered and
    // where the server says it is, for one round trip instead of two. PWD
    // changes nothing, so its answer is harmless when CWD was refused.
    // `where` is empty unless CWD succeeded and PWD named a folder.
    // `openPassive`: a transfer follows in the folder entered, so EPSV goes
    // along (see CommandOpeningPassive).
    TFtpReply CwdPwd(const QString& argument, QString& where, bool openPassive = false);
    // Sends "verb argument" and, in the same write, EPSV for a transfer the
    // caller expects to start next: one round trip less per file where
    // every file costs round trips. The port is kept for the next transfer
    // only; any other command drops it (the server closes that listener at
    // its next EPSV). Returns the reply to "verb argument"; without passive
    // mode or EPSV it is Command.
    TFtpReply CommandOpeningPassive(const QString& verb, const QString& argument);
    // The listing of the current folder: MLSD when the server offers it,
    // else "LIST -a" (plain LIST where that is not understood). `isMlsd`
    // tells which one answered.
    QByteArray ReadListingData(bool& isMlsd);
    // Uploads the rest of `source`; returns the final reply (2xx). A user
    // stop while the data flows sends ABOR, deletes the partial file (not
    // for append) and throws Stopped; a stop before that drops the
    // connection. `bytesSent` follows the transfer (also when it fails).
    TFtpReply Store(QIODevice& source, const QString& remoteName, bool append,
                    int64_t* bytesSent = nullptr);

    // How far the last Store came: STOR not sent, sent (the server may have
    // started the file), or accepted with a 1xx reply.
    enum TStoreState { ssNotSent, ssSent, ssAccepted };
    TStoreState StoreState() const { return FStoreState; }

    const TFtpReply& LastReply() const { return FLastReply; }
    bool FeaturesKnown() const { return FFeaturesKnown; }
    const TFtpFeatures& Features() const { return FFeatures; }
    TFtpEncoding Encoding() const { return FEncoding; }
    bool SupportsUtf8() const { return FUtf8; }
    bool IsSecure() const { return FCtrl.IsTls(); }
    bool DataProtected() const { return FProtectData; }
    // The server answers MDTM in UTC (as RFC 3659 wants): it offers MFMT or
    // a zoned MDTM, or it is a Unix or Windows NT server.
    bool MdtmIsUtc();

    // Fingerprint and details of the server certificate seen last.
    QString fFingerPrint;
    TCerticateInfo fCertInfo;

protected:
    // After USER/PASS and FEAT: notes UTF-8 and the text encoding.
    virtual void AfterLogin();
    void Log(const QString& text) const;
    // Waits `ms` unless stopped; false when stopped.
    bool Pause(int ms);

    // Which ways of setting a modification time the server refused.
    bool FNoMfmt = false;
    bool FNoMdtmSet = false;
    bool FNoSiteUtime = false;

private:
    TFtpWait MakeWait(int timeoutMs, bool stoppable = true) const;
    TFtpReply ReadReply(const TFtpWait& wait);
    void SendCommand(const QString& verb, const QString& argument, const TFtpWait& wait);
    void DropAfterTimeout(const EFtpError& e);
    // The data of a listing command.
    QByteArray ReadData(const QString& verb, const QString& argument);
    void DiscardStaleReplies();
    void SendLine(const QString& line, const QString& traceText, const TFtpWait& wait);
    QByteArray Encode(const QString& text) const;
    void StartControlTls(bool askCertificate);
    void CheckCertificate(bool askCertificate);
    TFtpTlsContext& TlsContext();
    void Login();
    void UserPass(const QString& user, const std::function<bool(QString&)>& password,
                  const QString& account);
    bool AskPassword(TFtpPasswordRequest::TKind kind, QString& password);

    // Opens the data connection for `verb argument`; returns the first
    // reply (1xx, or a final 2xx when the server had nothing to send).
    TFtpReply StartTransfer(const QString& verb, const QString& argument, TFtpSocket& data);
    // The data connection's port: from an EPSV sent ahead (`early`) or asked for now.
    uint16_t PassivePort(bool& early);
    // Reads the answer to an EPSV sent along with other commands; its port
    // is kept for the next transfer when `keep`.
    void ReadPassiveAhead(const TFtpWait& wait, bool keep);
    void SecureData(TFtpSocket& data);
    void AbortStore(TFtpSocket& data, const QString& remoteName, bool append);

    TFtpSocket FCtrl;
    std::unique_ptr<TFtpTlsContext> FTls;
    TFtpReply FLastReply;
    // A reply read ahead while waiting for the server's data connection.
    std::optional<TFtpReply> FPushedBack;
    TFtpFeatures FFeatures;
    bool FFeaturesKnown = false;
    bool FUtf8 = false;
    TFtpEncoding FEncoding = feASCII;
    bool FProtectData = false;
    bool FNoEpsv = false;
    // The port of an EPSV sent ahead with the previous command.
    std::optional<uint16_t> FPassiveAhead;
    bool FNoMlsd = false;
    bool FNoListHidden = false; // "LIST -a" was refused or not understood
    TStoreState FStoreState = ssNotSent;
    // The end of the connection attempt under way (forever otherwise).
    QDeadlineTimer FConnectDeadline{QDeadlineTimer::Forever};
    int FSystUtc = -1; // -1 not asked, 0 no, 1 yes
    QString FPeerHost;
    int FPeerPort = 0;
};

// Masks what must not be shown in a trace (the arguments of PASS and ACCT).
QString TraceText(const QString& commandLine);
