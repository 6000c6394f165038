/*
 * Downloads an http or https address into a temporary file without blocking the calling thread.
 * Fetch cancels any earlier transfer, checks the address, opens the file and starts a GET. The
 * reply's redirected, metaDataChanged, readyRead and finished signals feed the handlers here. Each
 * handler stores a reason in FError and aborts the reply, and OnFinished turns that reason, or the
 * reply's own error, into one Finished signal. FFile, FReply, FWritten and FError are shared by
 * these handlers and reset by each Fetch.
 */
#include "authoring/ImageFetch.h"

#include "foundation/Gettext.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {

bool IsWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

TImageFetcher::TImageFetcher(QObject* parent)
    : QObject(parent), FNetwork(new QNetworkAccessManager(this)) {}

TImageFetcher::~TImageFetcher() {
    Cancel();
}

// For "photo.jpeg" this gives "jpeg" and for "a.tar.gz" it gives "gz"; "page.webpage" (seven
// characters after the dot) and a name without a dot give empty.
QString TImageFetcher::SafeSuffix(const QUrl& url) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return QString();
    const QString suffix = name.mid(dot + 1);
    return safe.match(suffix).hasMatch() ? suffix : QString();
}

bool TImageFetcher::Fetch(const QString& address) {
    Cancel();
    // The earlier file goes with its QTemporaryFile, so FileName() stays empty until this fetch
    // succeeds.
    FFile.reset();
    const QUrl url(address, QUrl::StrictMode);
    // In these cases no Finished follows.
    if (!url.isValid() || !IsWebScheme(url) || url.host().isEmpty()) return false;

    const QString suffix = SafeSuffix(url);
    // QTemporaryFile fills in the X's, so only the checked suffix comes from the address.
    QString pattern = QDir::tempPath() + QStringLiteral("/quill-image-XXXXXX");
    if (!suffix.isEmpty()) pattern += u'.' + suffix;
    FFile = std::make_unique<QTemporaryFile>(pattern);
    if (!FFile->open()) {
        const QString error = FFile->errorString();
        FFile.reset();
        FError = error;
        // Reported like every other failure: after Fetch has returned.
        QMetaObject::invokeMethod(
            this, [this, error] { emit Finished(false, error); }, Qt::QueuedConnection);
        // True because a Finished will follow; queuing it lets the caller see the return value
        // before its handlers run.
        return true;
    }
    FWritten = 0;
    FError.clear();

    QNetworkRequest request(url);
    // With UserVerifiedRedirectPolicy, each redirect waits for redirectAllowed, which the handler
    // below emits only for web targets.
    request.setTransferTimeout(FTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    FReply = FNetwork->get(request);
    connect(FReply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        if (IsWebScheme(target)) {
            emit FReply->redirectAllowed();
            return;
        }
        FError = Tr("The server sent the image elsewhere than to a web address.");
        FReply->abort();
    });
    connect(FReply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the cap aborts before the body arrives; without the header,
        // OnReadyRead enforces the cap.
        if (length.isValid() && length.toLongLong() > FMaxBytes) {
            FError = Tr("The image is too large.");
            FReply->abort();
        }
    });
    connect(FReply, &QNetworkReply::readyRead, this, &TImageFetcher::OnReadyRead);
    connect(FReply, &QNetworkReply::finished, this, &TImageFetcher::OnFinished);
    return true;
}

void TImageFetcher::OnReadyRead() {
    if (!FReply || !FFile) return;
    const QByteArray data = FReply->readAll();
    // The running total keeps the cap across chunks: with the 32 MiB default, 30 MiB written plus
    // a 3 MiB chunk aborts.
    if (FWritten + data.size() > FMaxBytes) {
        FError = Tr("The image is too large.");
        FReply->abort();
        return;
    }
    if (FFile->write(data) != data.size()) {
        FError = FFile->errorString();
        FReply->abort();
        return;
    }
    FWritten += data.size();
}

void TImageFetcher::OnFinished() {
    QNetworkReply* reply = FReply;
    if (!reply) return;
    // Picks up bytes still buffered when finished arrives.
    if (FError.isEmpty() && reply->error() == QNetworkReply::NoError) OnReadyRead();
    // Cleared first so Running() is false once Finished is emitted; the reply is deleted later
    // because it is the sender of the current signal.
    FReply = nullptr;
    reply->deleteLater();
    QString error = FError;
    // A reason set by a handler wins over the generic error the abort leaves on the reply.
    if (error.isEmpty() && reply->error() != QNetworkReply::NoError) error = reply->errorString();
    if (error.isEmpty() && FWritten == 0) error = Tr("The server sent no data.");
    // The flush puts the whole body in the file before listeners open it by name.
    if (error.isEmpty() && !FFile->flush()) error = FFile->errorString();
    if (!error.isEmpty()) {
        Fail(error);
        return;
    }
    emit Finished(true, QString());
}

void TImageFetcher::Fail(const QString& error) {
    // The partial file is removed, so FileName() is empty after any failure.
    FFile.reset();
    emit Finished(false, error);
}

void TImageFetcher::Cancel() {
    if (!FReply) return;
    QNetworkReply* reply = FReply;
    FReply = nullptr;
    // Disconnecting before abort keeps finished from reaching OnFinished, so a cancel emits no
    // Finished.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    FFile.reset();
}

QString TImageFetcher::FileName() const {
    return FFile ? FFile->fileName() : QString();
}
