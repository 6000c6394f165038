#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One running program per user and configuration file. The first instance
// holds a lock file and listens on a local socket beside it (both in the
// user's runtime folder, named after the configuration file); a later start
// with the same configuration hands its file names over that socket and ends.
//
// Message: the magic "QUIL", a version and the file names (absolute), in a
// QDataStream; the answer is one byte once the names have arrived.
namespace InstanceMessage {

// More names than any command line holds, and more bytes than they take,
// mark a peer that is not one of us.
inline constexpr quint32 MaxFiles = 10000;
inline constexpr qint64 MaxBytes = 4 * 1024 * 1024;

QByteArray Encode(const QStringList& files);
enum TDecode { mdComplete, mdIncomplete, mdInvalid };
// Reads a message from the bytes received so far; `length` gets its size.
TDecode Decode(const QByteArray& bytes, QStringList& files, qint64* length = nullptr);

} // namespace InstanceMessage

class TSingleInstance final : public QObject {
    Q_OBJECT
public:
    TSingleInstance(const QString& folder, const QString& configFile, QObject* parent = nullptr);
    ~TSingleInstance() override;

    enum TStart {
        siFirst,      // this is the instance: it listens for the others
        siHandedOver, // the running instance took the files
        siNoAnswer,   // one holds the configuration but did not answer in time
    };
    TStart Start(const QStringList& files, int timeoutMs = 5000);
    // Stops listening and frees the configuration (before a restart).
    void Release();
    bool Listening() const;
    // Receives the file names of later starts; those that came before it was
    // set are handed to it at once.
    void SetReceiver(std::function<void(const QStringList&)> receiver);

    // The lock file is BaseName + ".lock"; the socket is beside it unless
    // that path is too long for a socket.
    static QString BaseName(const QString& folder, const QString& configFile);
    static QString SocketName(const QString& folder, const QString& configFile);

private:
    bool HandOver(const QStringList& files, int timeoutMs);
    void Accept();
    void Read(QLocalSocket* socket);
    void Deliver(const QStringList& files);

    QString FBase;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
    std::function<void(const QStringList&)> FReceiver;
    QList<QStringList> FPending;
};
