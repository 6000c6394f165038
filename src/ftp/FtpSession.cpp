#include "ftp/FtpSession.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "ftp/FtpError.h"
#include "ftp/FtpTls.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QIODevice>
#include <QScopeGuard>
#include <QThread>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <utility>

namespace {

constexpr int QuitTimeoutMs = 1000;
// A user stop must end an upload within a second, the clean-up included.
constexpr int AbortReplyBudgetMs = 600;
constexpr int AbortDeleteBudgetMs = 300;
constexpr int DataBlockSize = 64 * 1024;
// A data connection counts as moving while at least this much passes within
// each transfer time-out; a trickle of a few bytes does not keep it alive.
constexpr int64_t ProgressBytes = 4096;
// Far more than any folder a person publishes; an endless listing stops here.
constexpr qsizetype MaxListingBytes = 256 * 1024 * 1024;
// A reply on the control connection (STAT of a large folder is the longest).
constexpr qsizetype MaxReplyBytes = 64 * 1024 * 1024;

bool IsIpLiteral(const QString& host) {
    QHostAddress a;
    return a.setAddress(host);
}

EFtpError ReplyError(const TFtpReply& r) {
    QString text = ShowRemoteName(r.Text().trimmed());
    if (text.isEmpty()) text = QString::number(r.Code);
    return EFtpError(TFtpErrorKind::Reply, QString::number(r.Code) + u' ' + text, r.Code);
}

// A name holding CR or LF would send a second command of its own. The
// arguments of PASS and ACCT are secrets and never shown.
void CheckArgument(const QString& verb, const QString& argument) {
    if (IsSafeArgument(argument) && IsSafeArgument(verb)) return;
    const QString upper = verb.toUpper();
    if (upper == QLatin1String("PASS") || upper == QLatin1String("ACCT"))
        throw EFtpError(TFtpErrorKind::LoginFailed, Tr("Invalid character in the password"));
    QString shown = argument;
    shown.replace(u'\r', u' ').replace(u'\n', u' ').remove(QChar(0));
    throw EFtpError(TFtpErrorKind::Other,
                    FormatSafe(Tr("Invalid character in the name: %s"), {shown}));
}

bool NotImplemented(int code) {
    return code == 500 || code == 501 || code == 502 || code == 504;
}

} // namespace

QString TraceText(const QString& commandLine) {
    const QString upper = commandLine.left(5).toUpper();
    if (upper.startsWith(QLatin1String("PASS ")) || upper.startsWith(QLatin1String("ACCT ")))
        return commandLine.left(5) + QStringLiteral("***");
    return commandLine;
}

TFtpSession::TFtpSession() = default;

TFtpSession::~TFtpSession() {
    try {
        Disconnect(false);
    } catch (...) {
    }
    if (!fCertPwd.isEmpty()) OPENSSL_cleanse(fCertPwd.data(), static_cast<size_t>(fCertPwd.size()));
}

void TFtpSession::Log(const QString& text) const {
    if (Callbacks.OnLog) Callbacks.OnLog(text);
}

TFtpWait TFtpSession::MakeWait(int timeoutMs, bool stoppable) const {
    TFtpWait w;
    w.Stop = stoppable ? &fAborted : nullptr;
    w.Idle = Callbacks.OnIdle ? &Callbacks.OnIdle : nullptr;
    w.Deadline = QDeadlineTimer(
        timeoutMs > 0 ? timeoutMs
                      : (Settings.TransferTimeout > 0 ? Settings.TransferTimeout : 60000));
    // While connecting, every wait also ends with the connection's own time.
    if (!FConnectDeadline.isForever() && FConnectDeadline < w.Deadline)
        w.Deadline = FConnectDeadline;
    return w;
}

bool TFtpSession::Pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (fAborted.load()) return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, ms - timer.elapsed())));
        if (Callbacks.OnIdle) Callbacks.OnIdle();
    }
    return !fAborted.load();
}

QByteArray TFtpSession::Encode(const QString& text) const {
    // One encoding for the whole connection, whatever the server announced:
    // names the client makes go as UTF-8, names the server listed go back
    // with the bytes it sent.
    return EncodeRemoteName(text);
}

void TFtpSession::SendLine(const QString& line, const QString& traceText, const TFtpWait& wait) {
    if (Callbacks.OnTrace) Callbacks.OnTrace(QStringLiteral("> ") + ShowRemoteName(traceText));
    FCtrl.WriteAll(Encode(line) + "\r\n", wait);
}

TFtpReply TFtpSession::ReadReply(const TFtpWait& wait) {
    if (FPushedBack) {
        FLastReply = std::move(*FPushedBack);
        FPushedBack.reset();
        return FLastReply;
    }
    TFtpReplyAssembler assembler;
    qsizetype received = 0;
    for (;;) {
        const QByteArray raw = FCtrl.ReadLine(wait);
        received += raw.size() + 2;
        if (received > MaxReplyBytes) {
            FCtrl.Close();
            throw EFtpError(TFtpErrorKind::Other, Tr("The server sent a reply that is too long"));
        }
        const QString line = DecodeRemoteName(raw);
        if (Callbacks.OnTrace) Callbacks.OnTrace(QStringLiteral("< ") + ShowRemoteName(line));
        const auto state = assembler.Feed(line);
        if (state == TFtpReplyAssembler::rsInvalid) {
            FCtrl.Close();
            throw EFtpError(TFtpErrorKind::Closed,
                            FormatSafe(Tr("Invalid reply from the server: %s"), {line.left(80)}));
        }
        if (state == TFtpReplyAssembler::rsComplete) break;
    }
    FLastReply = assembler.Take();
    if (FLastReply.Code == 421) {
        // "Service not available, closing control connection"
        FCtrl.Close();
        throw EFtpError(TFtpErrorKind::Closed, FLastReply.Text().trimmed(), 421);
    }
    return FLastReply;
}

void TFtpSession::DiscardStaleReplies() {
    FPushedBack.reset();
    FPassiveAhead.reset();
    if (!FCtrl.ReadPending()) {
        FCtrl.Close();
        throw EFtpError(TFtpErrorKind::Closed, Tr("Connection closed by the server"));
    }
    // Late replies (after a time-out) would be taken for the answer to the
    // next command.
    while (FCtrl.HasBufferedLine())
        ReadReply(MakeWait(0));
}

void TFtpSession::SendCommand(const QString& verb, const QString& argument, const TFtpWait& wait) {
    CheckArgument(verb, argument);
    if (!FCtrl.IsOpen()) throw EFtpError(TFtpErrorKind::Closed, Tr("FTP connection lost!"));
    DiscardStaleReplies();
    const QString line = argument.isEmpty() ? verb : verb + u' ' + argument;
    SendLine(line, TraceText(line), wait);
}

TFtpReply TFtpSession::Command(const QString& verb, const QString& argument, int timeoutMs) {
    const TFtpWait wait = MakeWait(timeoutMs);
    try {
        SendCommand(verb, argument, wait);
        return ReadReply(wait);
    } catch (const EFtpError& e) {
        DropAfterTimeout(e);
        throw;
    }
}

void TFtpSession::DropAfterTimeout(const EFtpError& e) {
    // A late answer would be taken for the answer to the next command, and a
    // dead server would make the next step wait a whole time-out again: the
    // connection is closed, and the next step reconnects.
    if (e.Kind() == TFtpErrorKind::Timeout) FCtrl.Close();
}

TFtpReply TFtpSession::CommandOk(const QString& verb, const QString& argument) {
    TFtpReply r = Command(verb, argument);
    if (!r.IsPositive()) throw ReplyError(r);
    return r;
}

bool TFtpSession::IsConnected() {
    if (!FCtrl.IsOpen()) return false;
    if (!FCtrl.ReadPending()) {
        FCtrl.Close();
        return false;
    }
    return true;
}

void TFtpSession::Disconnect(bool sendQuit) {
    if (FCtrl.IsOpen() && sendQuit) {
        try {
            DiscardStaleReplies();
            const TFtpWait wait = MakeWait(QuitTimeoutMs, false);
            SendLine(QStringLiteral("QUIT"), QStringLiteral("QUIT"), wait);
            ReadReply(wait);
        } catch (const EFtpError&) {
        }
        if (FCtrl.IsOpen() && FCtrl.IsTls()) {
            TFtpWait wait = MakeWait(100, false);
            try {
                FCtrl.FinishSending(wait);
            } catch (const EFtpError&) {
            }
        }
    }
    FCtrl.Close();
    FProtectData = false;
}

TFtpTlsContext& TFtpSession::TlsContext() {
    if (!FTls || !FTls->SameFiles(TlsFiles)) {
        FTls.reset();
        auto ask = [this](QByteArray& password) {
            QString text;
            if (!AskPassword(TFtpPasswordRequest::pkClientKey, text)) return false;
            password = text.toUtf8();
            return true;
        };
        FTls = std::make_unique<TFtpTlsContext>(TlsFiles, fCertPwd, ask);
    }
    return *FTls;
}

bool TFtpSession::AskPassword(TFtpPasswordRequest::TKind kind, QString& password) {
    if (!Callbacks.OnNeedPassword) return false;
    // The user's time to answer does not count against the connection's.
    const qint64 left = FConnectDeadline.remainingTime();
    const auto resume = qScopeGuard([this, left] {
        if (left >= 0) FConnectDeadline.setRemainingTime(left);
    });
    TFtpPasswordRequest request;
    request.Kind = kind;
    if (kind == TFtpPasswordRequest::pkServer) {
        request.Host = Settings.Host;
        request.Port = static_cast<uint32_t>(Settings.Port);
        request.Username = Settings.Username;
    } else if (kind == TFtpPasswordRequest::pkProxy) {
        request.Host = Settings.ProxyPar.Server;
        request.Port = Settings.ProxyPar.Port;
        request.Username = Settings.ProxyPar.Username;
    } else {
        request.Host = TlsFiles.ClientKeyFile;
    }
    if (!Callbacks.OnNeedPassword(request) || request.Password.isEmpty()) return false;
    password = request.Password;
    return true;
}

void TFtpSession::StartControlTls(bool askCertificate) {
    // Whatever came after the answer to AUTH in clear text would later be
    // read as if it had come through TLS.
    if (FCtrl.HasBufferedData()) {
        FCtrl.Close();
        throw EFtpError(TFtpErrorKind::Tls,
                        Tr("The server sent more than its answer to AUTH TLS: the connection "
                           "is not safe"));
    }
    TFtpTlsContext& ctx = TlsContext();
    // The TLS peer is whoever we connected to: the server, or the proxy.
    FCtrl.StartTls(ctx.Handle(), FPeerHost, FPeerHost, nullptr, MakeWait(Settings.ConnectTimeout));
    CheckCertificate(askCertificate);
}

void TFtpSession::CheckCertificate(bool askCertificate) {
    X509* cert = SSL_get1_peer_certificate(FCtrl.Ssl());
    const long result = cert ? SSL_get_verify_result(FCtrl.Ssl()) : X509_V_ERR_UNSPECIFIED;
    fCertInfo = CertificateInfo(cert, FPeerHost, FPeerPort, result);
    X509_free(cert);
    fFingerPrint = fCertInfo.Fingerprint;
    if (result == X509_V_OK) return;
    const QString pinned = Settings.CertFingerprint.trimmed();
    if (!fFingerPrint.isEmpty() && fFingerPrint.compare(pinned, Qt::CaseInsensitive) == 0) return;
    // Another certificate than the one accepted before: the question says so.
    fCertInfo.PinnedFingerprint = pinned;
    if (!pinned.isEmpty())
        Log(FormatSafe(Tr("The certificate of %s has changed"), {fCertInfo.Server}) +
            QStringLiteral(" - ") + pinned + QStringLiteral(" -> ") + fFingerPrint);
    if (askCertificate && !fFingerPrint.isEmpty() && Callbacks.OnConfirmCert &&
        Callbacks.OnConfirmCert(fCertInfo)) {
        Settings.CertFingerprint = fFingerPrint;
        return;
    }
    FCtrl.Close();
    throw EFtpError(TFtpErrorKind::Certificate, Tr("Error verifying server certificate"));
}

void TFtpSession::Connect(bool askCertificate) {
    Disconnect(false);
    FFeatures = TFtpFeatures();
    FFeaturesKnown = false;
    FUtf8 = false;
    FEncoding = feASCII;
    FProtectData = false;
    FNoEpsv = FNoMlsd = FNoListHidden = false;
    FPassiveAhead.reset();
    FNoMfmt = FNoMdtmSet = FNoSiteUtime = false;
    FSystUtc = -1;
    FLastReply = TFtpReply();

    const TFtpProxyParams& proxy = Settings.ProxyPar;
    const bool viaProxy = proxy.Mode != 0 && !proxy.Server.trimmed().isEmpty();
    FPeerHost = viaProxy ? proxy.Server.trimmed() : Settings.Host.trimmed();
    FPeerPort = viaProxy ? static_cast<int>(proxy.Port) : Settings.Port;
    if (FPeerHost.isEmpty()) throw EFtpError(TFtpErrorKind::Other, Tr("No FTP server given"));
    if (FPeerPort <= 0 || FPeerPort > 65535)
        throw EFtpError(TFtpErrorKind::Other, FormatSafe(Tr("Invalid port: %d"), {FPeerPort}));

    // Connecting, the greeting, TLS and the login together get the connect
    // time-out, however slowly the server sends them.
    FConnectDeadline =
        QDeadlineTimer(Settings.ConnectTimeout > 0 ? Settings.ConnectTimeout : 30000);
    const auto endOfStep = qScopeGuard([this] { FConnectDeadline = QDeadlineTimer::Forever; });
    const TFtpWait wait = MakeWait(Settings.ConnectTimeout);
    FCtrl.Connect(FPeerHost, static_cast<uint16_t>(FPeerPort), wait);
    const int mode = Settings.SecureMode;
    if (mode == 3) StartControlTls(askCertificate);

    TFtpReply greeting = ReadReply(wait);
    while (greeting.Code == 120)
        greeting = ReadReply(wait);
    if (greeting.Code != 220) throw ReplyError(greeting);

    // HOST names the virtual server before anything else; an address names
    // nothing the connection does not already say.
    if (!viaProxy && !IsIpLiteral(Settings.Host.trimmed())) {
        const TFtpReply feat = Command(QStringLiteral("FEAT"));
        if (feat.Code == 211 && TFtpFeatures::Parse(feat).Has(QStringLiteral("HOST")))
            Command(QStringLiteral("HOST"), Settings.Host.trimmed());
    }

    if (mode == 1 || mode == 2) {
        const TFtpReply auth = Command(QStringLiteral("AUTH"), QStringLiteral("TLS"));
        if (auth.Code == 234 || auth.Code == 334)
            StartControlTls(askCertificate);
        else if (mode == 2)
            throw EFtpError(TFtpErrorKind::Tls,
                            FormatSafe(Tr("The server does not offer TLS: %s"), {auth.FirstText()}),
                            auth.Code);
        else
            Log(Tr("The server does not offer TLS: the connection is not encrypted"));
    }

    Login();
    FConnectDeadline = QDeadlineTimer::Forever;

    const TFtpReply feat = Command(QStringLiteral("FEAT"));
    FFeaturesKnown = feat.Code == 211;
    if (FFeaturesKnown) FFeatures = TFtpFeatures::Parse(feat);
    AfterLogin();

    CommandOk(QStringLiteral("TYPE"), QStringLiteral("I"));
    if (FCtrl.IsTls()) {
        Command(QStringLiteral("PBSZ"), QStringLiteral("0"));
        CommandOk(QStringLiteral("PROT"), QStringLiteral("P"));
        FProtectData = true;
    }
}

void TFtpSession::AfterLogin() {
    FUtf8 = FFeaturesKnown && FFeatures.Has(QStringLiteral("UTF8"));
    if (FUtf8) {
        Command(QStringLiteral("OPTS"), QStringLiteral("UTF8 ON"));
        FEncoding = feUtf8;
    } else {
        FEncoding = fe8Bit;
    }
}

void TFtpSession::UserPass(const QString& user, const std::function<bool(QString&)>& password,
                           const QString& account) {
    TFtpReply r = Command(QStringLiteral("USER"), user);
    if (r.Code == 230 || r.Code == 232) return;
    if (r.Code == 331) {
        QString pass;
        if (!password(pass))
            throw EFtpError(TFtpErrorKind::LoginFailed, r.Text().trimmed(), r.Code);
        r = Command(QStringLiteral("PASS"), pass);
    }
    if (r.Code == 332) {
        const QString acct = account.isEmpty() ? Settings.Account : account;
        r = Command(QStringLiteral("ACCT"), acct);
    }
    if (r.Code == 230 || r.Code == 202) return;
    if (r.Code >= 500 || r.Code == 332 || r.Code == 331)
        throw EFtpError(TFtpErrorKind::LoginFailed,
                        QString::number(r.Code) + u' ' + r.Text().trimmed(), r.Code);
    throw ReplyError(r);
}

void TFtpSession::Login() {
    const TFtpProxyParams& proxy = Settings.ProxyPar;
    const int mode = proxy.Server.trimmed().isEmpty() ? 0 : proxy.Mode;
    const QString host = Settings.Port == 21
                             ? Settings.Host.trimmed()
                             : Settings.Host.trimmed() + u':' + QString::number(Settings.Port);
    auto serverPassword = [this](QString& pass) {
        if (Settings.Password.isEmpty()) {
            QString asked;
            if (!AskPassword(TFtpPasswordRequest::pkServer, asked)) return false;
            Settings.Password = asked; // kept for the reconnects
        }
        pass = Settings.Password;
        return true;
    };
    auto proxyPassword = [this](QString& pass) {
        if (Settings.ProxyPar.Password.isEmpty()) {
            QString asked;
            if (!AskPassword(TFtpPasswordRequest::pkProxy, asked)) return false;
            Settings.ProxyPar.Password = asked;
        }
        pass = Settings.ProxyPar.Password;
        return true;
    };
    auto proxyLogin = [&] {
        if (!proxy.Username.isEmpty()) UserPass(proxy.Username, proxyPassword, QString());
    };
    const QString& user = Settings.Username;
    switch (mode) {
    case 1: // USER user@hostname
        proxyLogin();
        UserPass(user + u'@' + host, serverPassword, QString());
        break;
    case 2: // SITE with logon
        proxyLogin();
        CommandOk(QStringLiteral("SITE"), host);
        UserPass(user, serverPassword, QString());
        break;
    case 3: // OPEN
        proxyLogin();
        CommandOk(QStringLiteral("OPEN"), host);
        UserPass(user, serverPassword, QString());
        break;
    case 4: { // USER user@firewalluser@hostname, PASS pass@firewallpass
        auto combined = [&](QString& pass) {
            if (!serverPassword(pass)) return false;
            if (!proxy.Password.isEmpty()) pass += u'@' + proxy.Password;
            return true;
        };
        UserPass(user + u'@' + proxy.Username + u'@' + host, combined, QString());
        break;
    }
    case 5: // transparent
        proxyLogin();
        UserPass(user, serverPassword, QString());
        break;
    case 6: // USER hostuserID@hostname firewallUsername, ACCT firewallpass
        UserPass(user + u'@' + host + u' ' + proxy.Username, serverPassword, proxy.Password);
        break;
    default:
        UserPass(user, serverPassword, QString());
        break;
    }
}

QString TFtpSession::Pwd() {
    const TFtpReply r = Command(QStringLiteral("PWD"));
    if (r.Code != 257) throw ReplyError(r);
    const QString dir = ParseQuotedPath(r.FirstText());
    if (dir.isEmpty()) throw ReplyError(r);
    return dir;
}

TFtpReply TFtpSession::CwdPwd(const QString& argument, QString& where, bool openPassive) {
    where.clear();
    CheckArgument(QStringLiteral("CWD"), argument);
    if (!FCtrl.IsOpen()) throw EFtpError(TFtpErrorKind::Closed, Tr("FTP connection lost!"));
    openPassive = openPassive && Settings.Passive && !FNoEpsv;
    const TFtpWait wait = MakeWait(0);
    TFtpReply cwd;
    TFtpReply pwd;
    try {
        DiscardStaleReplies();
        const QString line = QStringLiteral("CWD ") + argument;
        if (Callbacks.OnTrace) {
            Callbacks.OnTrace(QStringLiteral("> ") + ShowRemoteName(TraceText(line)));
            Callbacks.OnTrace(QStringLiteral("> PWD"));
            if (openPassive) Callbacks.OnTrace(QStringLiteral("> EPSV"));
        }
        FCtrl.WriteAll(Encode(line) + (openPassive ? "\r\nPWD\r\nEPSV\r\n" : "\r\nPWD\r\n"), wait);
        cwd = ReadReply(wait);
        pwd = ReadReply(wait);
    } catch (const EFtpError& e) {
        DropAfterTimeout(e);
        throw;
    }
    // Only for the folder asked for: a refused CWD leaves the caller
    // elsewhere, where no transfer follows.
    if (openPassive) ReadPassiveAhead(wait, cwd.Code == 250 || cwd.Code == 200);
    if (cwd.Code != 250 && cwd.Code != 200) return cwd;
    if (pwd.Code != 257) throw ReplyError(pwd);
    where = ParseQuotedPath(pwd.FirstText());
    if (where.isEmpty()) throw ReplyError(pwd);
    return cwd;
}

TFtpReply TFtpSession::CommandOpeningPassive(const QString& verb, const QString& argument) {
    if (!Settings.Passive || FNoEpsv) return Command(verb, argument);
    CheckArgument(verb, argument);
    if (!FCtrl.IsOpen()) throw EFtpError(TFtpErrorKind::Closed, Tr("FTP connection lost!"));
    const TFtpWait wait = MakeWait(0);
    TFtpReply first;
    try {
        DiscardStaleReplies();
        const QString line = argument.isEmpty() ? verb : verb + u' ' + argument;
        if (Callbacks.OnTrace) {
            Callbacks.OnTrace(QStringLiteral("> ") + ShowRemoteName(TraceText(line)));
            Callbacks.OnTrace(QStringLiteral("> EPSV"));
        }
        FCtrl.WriteAll(Encode(line) + "\r\nEPSV\r\n", wait);
        first = ReadReply(wait);
    } catch (const EFtpError& e) {
        DropAfterTimeout(e);
        throw;
    }
    ReadPassiveAhead(wait, true);
    return first;
}

void TFtpSession::ReadPassiveAhead(const TFtpWait& wait, bool keep) {
    try {
        const TFtpReply epsv = ReadReply(wait);
        // A refusal is left to the transfer, which asks again and falls back
        // to PASV as it always does.
        uint16_t port = 0;
        if (keep && epsv.Code == 229 && ParseEpsvReply(epsv.FirstText(), port))
            FPassiveAhead = port;
    } catch (const EFtpError& e) {
        // The commands before it are answered, whatever became of the
        // connection after them: the next step finds that out for itself.
        DropAfterTimeout(e);
    }
}

bool TFtpSession::MdtmIsUtc() {
    if (FFeaturesKnown && (FFeatures.Has(QStringLiteral("MFMT")) ||
                           !FFeatures.Params(QStringLiteral("MDTM")).isEmpty()))
        return true;
    if (FSystUtc < 0) {
        FSystUtc = 0;
        try {
            const TFtpReply r = Command(QStringLiteral("SYST"));
            const QString kind = r.FirstText().trimmed().toUpper();
            if (r.Code == 215 && (kind.startsWith(QLatin1String("UNIX")) ||
                                  kind.startsWith(QLatin1String("WINDOWS_NT"))))
                FSystUtc = 1;
        } catch (const EFtpError&) {
        }
    }
    return FSystUtc == 1;
}

uint16_t TFtpSession::PassivePort(bool& early) {
    early = FPassiveAhead.has_value();
    if (early) return *std::exchange(FPassiveAhead, std::nullopt);
    const bool ipv6 = FCtrl.PeerAddress().IsIPv6();
    if (!FNoEpsv) {
        const TFtpReply r = Command(QStringLiteral("EPSV"));
        uint16_t port = 0;
        if (r.Code == 229 && ParseEpsvReply(r.FirstText(), port)) return port;
        // Refused, or an answer without a usable port: PASV does the same
        // for IPv4 (there is nothing else for IPv6).
        if (ipv6) throw ReplyError(r);
        FNoEpsv = true;
    }
    const TFtpReply r = Command(QStringLiteral("PASV"));
    QString address;
    uint16_t port = 0;
    if (r.Code != 227 || !ParsePasvReply(r.Text(), address, port)) throw ReplyError(r);
    // Only the port is taken: an address from the server could point the
    // data connection at any other host.
    return port;
}

void TFtpSession::SecureData(TFtpSocket& data) {
    SSL_SESSION* session = SSL_get1_session(FCtrl.Ssl());
    try {
        data.StartTls(FTls->Handle(), FPeerHost, QString(), session, MakeWait(0));
    } catch (...) {
        if (session) SSL_SESSION_free(session);
        throw;
    }
    if (session) SSL_SESSION_free(session);
    if (!SSL_session_reused(data.Ssl())) {
        // A new handshake must show the certificate the control connection showed.
        X509* cert = SSL_get1_peer_certificate(data.Ssl());
        const QString fingerprint = CertificateFingerprint(cert);
        X509_free(cert);
        if (fingerprint.compare(fFingerPrint, Qt::CaseInsensitive) != 0)
            throw EFtpError(TFtpErrorKind::Certificate, Tr("Error verifying server certificate"));
    }
}

TFtpReply TFtpSession::StartTransfer(const QString& verb, const QString& argument,
                                     TFtpSocket& data) {
    CheckArgument(verb, argument);
    TFtpSocket listener;
    const TSockAddr peer = FCtrl.PeerAddress();
    if (Settings.Passive) {
        TSockAddr target = peer;
        bool early = false;
        target.SetPort(PassivePort(early));
        try {
            data.ConnectTo(target, MakeWait(Settings.ConnectTimeout));
        } catch (const EFtpError& e) {
            // A listener opened ahead may be gone (a server that closes it
            // after a while): ask for a new one, as without it.
            if (!early || e.Kind() == TFtpErrorKind::Stopped || !FCtrl.IsOpen()) throw;
            data.Close();
            target.SetPort(PassivePort(early));
            data.ConnectTo(target, MakeWait(Settings.ConnectTimeout));
        }
    } else {
        const TSockAddr local = FCtrl.LocalAddress();
        listener.Listen(local);
        const uint16_t port = listener.LocalAddress().Port();
        const TFtpReply r =
            local.IsIPv6()
                ? Command(QStringLiteral("EPRT"), FormatEprtArgument(local.Address(), true, port))
                : Command(QStringLiteral("PORT"), FormatPortArgument(local.Address(), port));
        if (r.Code != 200) throw ReplyError(r);
    }

    TFtpReply first;
    {
        const TFtpWait wait = MakeWait(0);
        try {
            SendCommand(verb, argument, wait);
            if (FStoreState == ssNotSent) FStoreState = ssSent;
            first = ReadReply(wait);
        } catch (const EFtpError& e) {
            DropAfterTimeout(e);
            throw;
        }
    }
    if (!first.IsPreliminary()) {
        if (first.IsPositive()) return first; // nothing to transfer
        throw ReplyError(first);
    }
    if (!Settings.Passive) {
        // The server connects now; only the control connection's peer may.
        // A quick server may have sent everything and its final reply before
        // we take the connection: the reply waits until the data is read.
        TFtpSocket* sockets[] = {&listener, &FCtrl};
        int watched = 2;
        const TFtpWait wait = MakeWait(Settings.ConnectTimeout);
        for (;;) {
            const int which = WaitReadableAny(sockets, watched, wait);
            if (which == 0) {
                if (listener.TryAccept(data, peer)) break;
            } else {
                TFtpReply r = ReadReply(wait);
                if (r.IsPreliminary()) continue;
                if (!r.IsPositive()) throw ReplyError(r);
                FPushedBack = std::move(r);
                watched = 1;
            }
        }
    }
    if (FProtectData) {
        try {
            SecureData(data);
        } catch (const EFtpError& e) {
            data.Close();
            if (e.Kind() == TFtpErrorKind::Stopped) throw;
            // The server says why (proftpd: 425 or 522 without session reuse).
            try {
                const TFtpReply r = ReadReply(MakeWait(2000));
                if (!r.IsPositive()) throw ReplyError(r);
            } catch (const EFtpError& inner) {
                if (inner.Kind() == TFtpErrorKind::Reply) throw;
            }
            throw;
        }
    }
    return first;
}

QByteArray TFtpSession::ReadListingData(bool& isMlsd) {
    isMlsd = FFeaturesKnown && FFeatures.Has(QStringLiteral("MLST")) && !FNoMlsd;
    try {
        if (isMlsd) {
            try {
                return ReadData(QStringLiteral("MLSD"), QString());
            } catch (const EFtpError& e) {
                if (e.Kind() != TFtpErrorKind::Reply || !NotImplemented(e.ReplyCode())) throw;
                FNoMlsd = true;
                isMlsd = false;
            }
        }
        // Plain LIST hides dot files (".htaccess") on many servers.
        if (!FNoListHidden) {
            QByteArray all;
            try {
                all = ReadData(QStringLiteral("LIST"), QStringLiteral("-a"));
            } catch (const EFtpError& e) {
                if (e.Kind() != TFtpErrorKind::Reply ||
                    !(NotImplemented(e.ReplyCode()) || e.ReplyCode() == 550))
                    throw;
                FNoListHidden = true;
            }
            // A server without options may take "-a" for a name it does not
            // have and list nothing: plain LIST tells.
            if (!all.isEmpty()) return all;
            if (!FNoListHidden) {
                const QByteArray plain = ReadData(QStringLiteral("LIST"), QString());
                if (!plain.isEmpty()) FNoListHidden = true;
                return plain;
            }
        }
        return ReadData(QStringLiteral("LIST"), QString());
    } catch (const EFtpError& e) {
        DropAfterTimeout(e);
        throw;
    }
}

QByteArray TFtpSession::ReadData(const QString& verb, const QString& argument) {
    TFtpSocket data;
    const TFtpReply first = StartTransfer(verb, argument, data);
    QByteArray out;
    if (!first.IsPreliminary()) return out;
    TFtpWait wait = MakeWait(0);
    int64_t mark = 0;
    char buf[DataBlockSize];
    for (;;) {
        const int n = data.Read(buf, sizeof(buf), wait);
        if (n == 0) break;
        out.append(buf, n);
        if (out.size() > MaxListingBytes)
            throw EFtpError(TFtpErrorKind::Other, Tr("The server sent a listing that is too long"));
        if (out.size() - mark >= ProgressBytes) {
            mark = out.size();
            wait = MakeWait(0);
        }
        if (Callbacks.OnWork) Callbacks.OnWork(wmRead, out.size());
    }
    data.Close();
    const TFtpReply last = ReadReply(MakeWait(0));
    if (!last.IsPositive()) throw ReplyError(last);
    return out;
}

TFtpReply TFtpSession::Store(QIODevice& source, const QString& remoteName, bool append,
                             int64_t* bytesSent) {
    TFtpSocket data;
    TFtpReply first;
    FStoreState = ssNotSent;
    try {
        first = StartTransfer(append ? QStringLiteral("APPE") : QStringLiteral("STOR"), remoteName,
                              data);
    } catch (const EFtpError& e) {
        // Stopped before the data could flow: whatever the server still
        // sends would come out of step; the next operation reconnects.
        if (e.Kind() == TFtpErrorKind::Stopped) FCtrl.Close();
        throw;
    }
    if (first.IsPreliminary()) FStoreState = ssAccepted;
    if (!first.IsPreliminary()) return first;
    try {
        TFtpWait wait = MakeWait(0);
        int64_t mark = 0;
        char buf[DataBlockSize];
        int64_t done = 0;
        for (;;) {
            const qint64 n = source.read(buf, sizeof(buf));
            if (n < 0)
                throw EFtpError(TFtpErrorKind::Other,
                                FormatSafe(Tr("Cannot read the file: %s"), {source.errorString()}));
            if (n == 0) break;
            data.WriteAll(buf, n, wait);
            done += n;
            if (done - mark >= ProgressBytes) {
                mark = done;
                wait = MakeWait(0);
            }
            if (bytesSent) *bytesSent = done;
            if (Callbacks.OnWork) Callbacks.OnWork(wmWrite, done);
        }
        if (fAborted.load()) throw EFtpError(TFtpErrorKind::Stopped, Tr("Stopped by the user"));
        data.FinishSending(MakeWait(0));
    } catch (const EFtpError& e) {
        if (e.Kind() == TFtpErrorKind::Stopped) AbortStore(data, remoteName, append);
        data.Close();
        DropAfterTimeout(e);
        throw;
    }
    TFtpReply last;
    try {
        last = ReadReply(MakeWait(0));
    } catch (const EFtpError& e) {
        data.Close();
        DropAfterTimeout(e);
        throw;
    }
    data.Close();
    if (last.Code >= 400) throw ReplyError(last);
    return last;
}

void TFtpSession::AbortStore(TFtpSocket& data, const QString& remoteName, bool append) {
    QElapsedTimer timer;
    timer.start();
    auto budget = [&](int total) {
        return static_cast<int>(std::max<qint64>(1, total - timer.elapsed()));
    };
    try {
        SendLine(QStringLiteral("ABOR"), QStringLiteral("ABOR"),
                 MakeWait(AbortReplyBudgetMs, false));
        data.Close();
        // The transfer's own reply (426, or 226 when the server saw the end
        // first) and the reply to ABOR.
        const TFtpReply first = ReadReply(MakeWait(budget(AbortReplyBudgetMs), false));
        if (first.Code >= 400 || first.Code == 226 || first.Code == 250) {
            try {
                ReadReply(MakeWait(budget(AbortReplyBudgetMs), false));
            } catch (const EFtpError& e) {
                // One reply for both is allowed when it is the ABOR answer.
                if (e.Kind() != TFtpErrorKind::Timeout || first.Code >= 400) throw;
            }
        }
        if (!append && FCtrl.IsOpen()) {
            // A cut file looks newer than the local one and would never be
            // replaced; without it the next transfer sends the file again.
            DiscardStaleReplies();
            const QString line = QStringLiteral("DELE ") + remoteName;
            const TFtpWait wait = MakeWait(budget(AbortReplyBudgetMs + AbortDeleteBudgetMs), false);
            SendLine(line, line, wait);
            ReadReply(wait);
        }
    } catch (const EFtpError&) {
        // Out of step with the server: the next operation reconnects.
        FCtrl.Close();
    }
}
