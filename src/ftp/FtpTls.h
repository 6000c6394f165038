#pragma once

#include "ftp/FtpSettings.h"
#include "ftp/FtpTypes.h"

#include <QByteArray>
#include <QString>
#include <functional>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct x509_st X509;

// One OpenSSL client context per set of certificate files: TLS 1.2 or
// newer, the system's trust store plus the optional root certificate, and
// the optional client certificate. It is built once and shared by the
// control and data connections, so the trust store is read once.
class TFtpTlsContext {
public:
    // Asked for the key's pass phrase; false gives up.
    using TAskPassword = std::function<bool(QByteArray& password)>;

    // `keyPassword` is tried first and receives the pass phrase that worked.
    // Throws EFtpError (Tls) when a configured file cannot be used.
    TFtpTlsContext(const TFtpTlsSettings& files, QByteArray& keyPassword, const TAskPassword& ask);
    ~TFtpTlsContext();
    TFtpTlsContext(const TFtpTlsContext&) = delete;
    TFtpTlsContext& operator=(const TFtpTlsContext&) = delete;

    SSL_CTX* Handle() const { return FCtx; }
    bool UsesClientCertificate() const { return FClientCert; }
    // Built from the same files.
    bool SameFiles(const TFtpTlsSettings& files) const;

private:
    SSL_CTX* FCtx = nullptr;
    bool FClientCert = false;
    QString FRoot, FCert, FKey;
};

// The details of a server certificate for the confirmation.
TCerticateInfo CertificateInfo(X509* cert, const QString& host, int port, long verifyResult);
// Why a certificate was not accepted, in the UI language (OpenSSL's own
// English text for the rare reasons without a translation of ours).
QString VerifyErrorText(long verifyResult);
// SHA-256 fingerprint as "AB:CD:...".
QString CertificateFingerprint(X509* cert);
// The texts of OpenSSL's error queue (emptied), one line.
QString TakeOpenSslErrors();
