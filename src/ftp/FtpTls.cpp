/*
 * Builds the OpenSSL client context for FTPS and turns a server certificate into the fields shown
 * for confirmation. The constructor makes the context, loads the system trust store and an
 * optional root file, then reads the client key through ReadKey and PassCallback, asking for the
 * pass phrase again when it is wrong. After that it loads the certificate chain and checks it
 * against the key. Each failure frees the context and throws EFtpError with the text from
 * TakeOpenSslErrors. CertificateInfo combines NameLine, CertificateFingerprint and VerifyErrorText
 * into one TCerticateInfo.
 */
#include "ftp/FtpTls.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "ftp/FtpError.h"

#include <QFile>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>

namespace {

// Carries the pass phrase into PassCallback and reports back whether OpenSSL called it, so a
// missing or wrong pass phrase can be told apart from a file that is not a key at all.
struct TPassState {
    const QByteArray* Password = nullptr;
    bool Asked = false; // OpenSSL wanted a pass phrase
};

// Returns -1 when there is no pass phrase, which makes the PEM read fail rather than wait for one.
// Otherwise it copies at most `size` bytes without a terminator and returns that count, so a
// 10-byte pass phrase with a 1024-byte buffer gives 10.
int PassCallback(char* buf, int size, int, void* userdata) {
    auto* state = static_cast<TPassState*>(userdata);
    state->Asked = true;
    if (!state->Password || state->Password->isEmpty()) return -1;
    const int n = std::min<int>(size, static_cast<int>(state->Password->size()));
    std::memcpy(buf, state->Password->constData(), static_cast<size_t>(n));
    return n;
}

// Returns nullptr when the file cannot be opened; then `askedForPassword` is left untouched, and
// the caller's value of false stops the pass phrase loop.
EVP_PKEY* ReadKey(const QString& file, const QByteArray& password, bool& askedForPassword) {
    BIO* bio = BIO_new_file(QFile::encodeName(file).constData(), "r");
    if (!bio) return nullptr;
    TPassState state{&password, false};
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, PassCallback, &state);
    BIO_free(bio);
    askedForPassword = state.Asked;
    return key;
}

// Prints the name on one line into a memory BIO. Removing ASN1_STRFLGS_ESC_MSB leaves bytes above
// 0x7F unescaped, so the UTF-8 decoding shows non-ASCII names. The BIO data is not terminated, so
// its length is passed explicitly. A null name gives an empty string.
QString NameLine(X509_NAME* name) {
    if (!name) return QString();
    BIO* bio = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    QString text = QString::fromUtf8(data, static_cast<qsizetype>(len));
    BIO_free(bio);
    return text;
}

// Overwrites the buffer's bytes with OPENSSL_cleanse before clearing it.
void Wipe(QByteArray& secret) {
    if (!secret.isEmpty()) OPENSSL_cleanse(secret.data(), static_cast<size_t>(secret.size()));
    secret.clear();
}

} // namespace

// Pops every entry of the calling thread's OpenSSL error queue and joins them with "; ". An empty
// queue gives an empty string, and any text longer than 255 characters is cut off.
QString TakeOpenSslErrors() {
    QStringList parts;
    while (const unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof(buf));
        parts << QString::fromLatin1(buf);
    }
    return parts.join(QStringLiteral("; "));
}

TFtpTlsContext::TFtpTlsContext(const TFtpTlsSettings& files, QByteArray& keyPassword,
                               const TAskPassword& ask)
    : FRoot(files.RootCertFile), FCert(files.ClientCertFile), FKey(files.ClientKeyFile) {
    // Starts with an empty queue, so the texts thrown below come only from this constructor's
    // calls.
    ERR_clear_error();
    FCtx = SSL_CTX_new(TLS_client_method());
    if (!FCtx) throw EFtpError(TFtpErrorKind::Tls, TakeOpenSslErrors());
    SSL_CTX_set_min_proto_version(FCtx, TLS1_2_VERSION);
    // Servers often close data connections without close_notify; the FTP
    // reply tells whether the transfer was complete.
    SSL_CTX_set_options(FCtx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // The chain is checked after the handshake, so that a certificate that
    // does not verify can still be shown to the user.
    SSL_CTX_set_verify(FCtx, SSL_VERIFY_NONE, nullptr);
    // The system store is loaded first and the optional root file is added to it, so both are
    // trusted.
    SSL_CTX_set_default_verify_paths(FCtx);
    // A throwing constructor gets no destructor call, so each failure path frees FCtx itself
    // before throwing.
    if (!FRoot.isEmpty() &&
        SSL_CTX_load_verify_locations(FCtx, QFile::encodeName(FRoot).constData(), nullptr) != 1) {
        const QString reason = TakeOpenSslErrors();
        SSL_CTX_free(FCtx);
        FCtx = nullptr;
        throw EFtpError(TFtpErrorKind::Tls,
                        FormatSafe(Tr("Cannot use the root certificate %s: %s"), {FRoot, reason}));
    }
    // A client certificate is used only when both the certificate and the key are named; otherwise
    // FClientCert stays false.
    if (FCert.isEmpty() || FKey.isEmpty()) return;

    // Works on a copy so that `keyPassword` changes only once a pass phrase has opened the key.
    QByteArray password = keyPassword;
    EVP_PKEY* key = nullptr;
    // Makes at most four reads: the given pass phrase, then up to three asked for. It stops early
    // when the file never asked for one, when there is no `ask`, or when the user cancels or
    // enters nothing. Trace: round 0 fails and asks, rounds 1–2 fail and ask, and round 3 fails
    // and breaks.
    for (int round = 0; round < 4 && !key; ++round) {
        bool asked = false;
        key = ReadKey(FKey, password, asked);
        if (key) break;
        // Drops the failed read's errors so they do not show up in a later TakeOpenSslErrors.
        ERR_clear_error();
        if (!asked || round == 3 || !ask) break;
        Wipe(password);
        if (!ask(password) || password.isEmpty()) break;
    }
    if (!key) {
        Wipe(password);
        SSL_CTX_free(FCtx);
        FCtx = nullptr;
        throw EFtpError(TFtpErrorKind::Tls,
                        FormatSafe(Tr("Cannot read the client key %s"), {FKey}));
    }
    // Hands back the pass phrase that worked so the caller can reuse it.
    keyPassword = password;
    Wipe(password);
    // Runs in order and stops at the first failure: load the chain, then the key, then check that
    // the key matches the certificate.
    const bool ok =
        SSL_CTX_use_certificate_chain_file(FCtx, QFile::encodeName(FCert).constData()) == 1 &&
        SSL_CTX_use_PrivateKey(FCtx, key) == 1 && SSL_CTX_check_private_key(FCtx) == 1;
    // The context holds its own reference to the key, so the local one is released on both paths.
    EVP_PKEY_free(key);
    if (!ok) {
        const QString reason = TakeOpenSslErrors();
        SSL_CTX_free(FCtx);
        FCtx = nullptr;
        throw EFtpError(
            TFtpErrorKind::Tls,
            FormatSafe(Tr("Cannot use the client certificate %s: %s"), {FCert, reason}));
    }
    // Set only after the chain and the key have both been accepted.
    FClientCert = true;
}

TFtpTlsContext::~TFtpTlsContext() {
    if (FCtx) SSL_CTX_free(FCtx);
}

// Exact comparison of the three paths, so a caller can reuse this context only for the very same
// files.
bool TFtpTlsContext::SameFiles(const TFtpTlsSettings& files) const {
    return FRoot == files.RootCertFile && FCert == files.ClientCertFile &&
           FKey == files.ClientKeyFile;
}

// SHA-256 gives 32 bytes, so the result is 32 upper-case pairs joined by ':' (95 characters); byte
// 0x0a becomes "0A". A null certificate or a failed digest gives an empty string.
QString CertificateFingerprint(X509* cert) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!cert || X509_digest(cert, EVP_sha256(), md, &len) != 1) return QString();
    QStringList pairs;
    for (unsigned int i = 0; i < len; ++i)
        pairs << QStringLiteral("%1").arg(md[i], 2, 16, QLatin1Char('0')).toUpper();
    return pairs.join(u':');
}

// Several OpenSSL codes share one translated sentence. Codes not listed fall through to OpenSSL's
// own English text.
QString VerifyErrorText(long verifyResult) {
    switch (verifyResult) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return Tr("The certificate is self-signed.");
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return Tr("The certificate chain ends in a self-signed certificate that is not trusted.");
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return Tr("The issuer of the certificate is not known.");
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
        return Tr("The certificate is not trusted.");
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return Tr("The certificate has expired.");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return Tr("The certificate is not valid yet.");
    case X509_V_ERR_CERT_REVOKED:
        return Tr("The certificate has been revoked.");
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return Tr("The certificate was issued for another server name.");
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_CERT_CHAIN_TOO_LONG:
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_INVALID_PURPOSE:
        return Tr("The certificate is not valid for this use.");
    case X509_V_ERR_UNSPECIFIED:
        return Tr("The server sent no certificate.");
    default:
        return QString::fromUtf8(X509_verify_cert_error_string(verifyResult));
    }
}

// Server and VerifyError are filled even without a certificate. VerifyError stays empty when the
// result is X509_V_OK.
TCerticateInfo CertificateInfo(X509* cert, const QString& host, int port, long verifyResult) {
    TCerticateInfo info;
    info.Server = host.contains(u':') ? QStringLiteral("ftps://[%1]:%2").arg(host).arg(port)
                                      : QStringLiteral("ftps://%1:%2").arg(host).arg(port);
    if (verifyResult != X509_V_OK) info.VerifyError = VerifyErrorText(verifyResult);
    if (!cert) return info;
    // X509_get_version counts from zero, so a v3 certificate reports 2 and is stored as 3.
    info.Version = static_cast<int32_t>(X509_get_version(cert) + 1);
    info.SerialNumber = static_cast<int32_t>(ASN1_INTEGER_get(X509_get0_serialNumber(cert)));
    info.Subject = NameLine(X509_get_subject_name(cert));
    info.Issuer = NameLine(X509_get_issuer_name(cert));
    info.Fingerprint = CertificateFingerprint(cert);
    // struct tm counts years from 1900 and months from 0, hence the adjustments. When the
    // conversion fails, ValidUntil stays invalid.
    struct tm t {};
    if (ASN1_TIME_to_tm(X509_get0_notAfter(cert), &t) == 1)
        info.ValidUntil = QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                                    QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
    return info;
}
