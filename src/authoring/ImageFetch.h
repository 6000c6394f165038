#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;

class QTemporaryFile;

// Fetches a remote image (http or https only) into a temporary file so that
// it can be measured and shown. The address may come from a foreign
// document, so nothing of it decides where the data goes: the file is a
// QTemporaryFile in the system's temporary folder whose suffix is taken from
// the address's file name only when that is 1 to 5 letters or digits.
// A redirect to any other scheme is refused; the transfer ends after a
// timeout or when the data grows past a size cap.
//
// Runs on the window's thread without blocking it: Finished follows Fetch.
class TImageFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultMaxBytes = qint64(32) << 20;
    static constexpr int DefaultTimeoutMs = 20000;

    explicit TImageFetcher(QObject* parent = nullptr);
    ~TImageFetcher() override;

    void SetMaxBytes(qint64 bytes) { FMaxBytes = bytes; }
    void SetTimeoutMs(int ms) { FTimeoutMs = ms; }

    // Starts fetching; a fetch still running is cancelled first. False (and
    // no Finished) when the address is not an http or https address.
    bool Fetch(const QString& address);
    void Cancel();
    bool Running() const { return FReply != nullptr; }

    // The file of the last successful fetch (removed with the next fetch or
    // with this object).
    QString FileName() const;

    // The suffix the temporary file gets for an address: empty unless the
    // last part of the path ends in "." and 1 to 5 letters or digits.
    static QString SafeSuffix(const QUrl& url);

signals:
    // ok: the image's bytes are in FileName(); otherwise `error` says why.
    void Finished(bool ok, const QString& error);

private:
    void OnReadyRead();
    void OnFinished();
    void Fail(const QString& error);

    QNetworkAccessManager* FNetwork;
    QPointer<QNetworkReply> FReply;
    std::unique_ptr<QTemporaryFile> FFile;
    qint64 FMaxBytes = DefaultMaxBytes;
    int FTimeoutMs = DefaultTimeoutMs;
    qint64 FWritten = 0;
    QString FError;
};
