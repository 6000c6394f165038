/*
 * Lets only one instance run per configuration file. The first start takes a lock file and listens
 * on a local socket, and a later start hands its file list to that instance. The lock and socket
 * names come from a hash of the configuration file's path inside the given folder. A message is a
 * QDataStream of a magic number, a version, a count and that many strings, and the listener
 * answers a complete message with one Ack byte. Each received list goes to the receiver, or waits
 * in a queue until SetReceiver supplies one.
 */
#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 Magic = 0x5155494C; // "QUIL"
constexpr quint32 ProtocolVersion = 1;
constexpr char Ack = 'K';
// Limits how long the listener waits for one peer's message before dropping it.
constexpr int ClientTimeoutMs = 10000;
// A socket's path must fit into sockaddr_un (108 bytes with the NUL).
constexpr qsizetype MaxSocketPath = 100;

// A deep runtime folder gives a path too long for a socket: then the socket
// goes into a folder of this user's own below /tmp (never one another user
// made or can enter).
QString SocketPath(const QString& base) {
    // A path that fits is used as it is. If the fallback folder cannot be confirmed as a directory
    // owned by this user with no group or other access, the long path is returned anyway.
    const QString path = base + QStringLiteral(".socket");
    if (QFile::encodeName(path).size() <= MaxSocketPath) return path;
    const QByteArray folder = "/tmp/quill-" + QByteArray::number(::getuid());
    ::mkdir(folder.constData(), 0700);
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return path;
    // Only the last part of base goes into /tmp. It carries the hash, so two configurations still
    // get different sockets.
    return QFile::decodeName(folder) + u'/' + QFileInfo(base).fileName() +
           QStringLiteral(".socket");
}

} // namespace

namespace InstanceMessage {

QByteArray Encode(const QStringList& files) {
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << Magic << ProtocolVersion << quint32(files.size());
    for (const QString& file : files)
        out << file;
    return message;
}

// A short buffer gives mdIncomplete, so the caller can wait for more bytes. Once the buffer
// exceeds MaxBytes it gives mdInvalid instead. For example, eight bytes hold the magic number and
// the version but no count: the read fails and the result is mdIncomplete. files is left empty
// unless the result is mdComplete, and length then receives the number of bytes consumed.
TDecode Decode(const QByteArray& bytes, QStringList& files, qint64* length) {
    files.clear();
    QDataStream in(bytes);
    quint32 magic = 0, version = 0, count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok) return bytes.size() > MaxBytes ? mdInvalid : mdIncomplete;
    // The count is checked before anything is reserved for it.
    if (magic != Magic || version != ProtocolVersion || count > MaxFiles) return mdInvalid;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString file;
        in >> file;
        files << file;
    }
    if (in.status() == QDataStream::ReadPastEnd) {
        files.clear();
        return bytes.size() > MaxBytes ? mdInvalid : mdIncomplete;
    }
    if (in.status() != QDataStream::Ok) {
        files.clear();
        return mdInvalid;
    }
    if (length) *length = in.device()->pos();
    return mdComplete;
}

} // namespace InstanceMessage

TSingleInstance::TSingleInstance(const QString& folder, const QString& configFile, QObject* parent)
    : QObject(parent), FBase(BaseName(folder, configFile)) {}

TSingleInstance::~TSingleInstance() {
    Release();
}

// When the file does not exist, canonicalFilePath is empty and the cleaned absolute path is used
// instead. The name keeps the first 16 hex digits of the SHA-256 hash.
QString TSingleInstance::BaseName(const QString& folder, const QString& configFile) {
    // The same file named two ways is one configuration.
    QFileInfo info(configFile);
    QString key = info.canonicalFilePath();
    if (key.isEmpty()) key = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return QDir(folder).filePath(QStringLiteral("quill-") +
                                 QString::fromLatin1(hash.toHex().left(16)));
}

QString TSingleInstance::SocketName(const QString& folder, const QString& configFile) {
    return SocketPath(BaseName(folder, configFile));
}

// tryLock(0) does not wait. The first instance returns siFirst even when listening fails, and
// Listening then reports false. A later instance drops its lock object and tries to hand its files
// over.
TSingleInstance::TStart TSingleInstance::Start(const QStringList& files, int timeoutMs) {
    QDir().mkpath(QFileInfo(FBase).absolutePath());
    FLock = std::make_unique<QLockFile>(FBase + QStringLiteral(".lock"));
    // The lock is held for the whole run: only a dead holder makes it stale.
    FLock->setStaleLockTime(0);
    if (FLock->tryLock(0)) {
        const QString name = SocketPath(FBase);
        QLocalServer::removeServer(name); // left by a run that crashed
        FServer = new QLocalServer(this);
        FServer->setSocketOptions(QLocalServer::UserAccessOption);
        connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
        if (!FServer->listen(name)) {
            qWarning("quill: cannot listen on %s: %s", qPrintable(name),
                     qPrintable(FServer->errorString()));
            delete FServer;
            FServer = nullptr;
        }
        return siFirst;
    }
    FLock.reset();
    return HandOver(files, timeoutMs) ? siHandedOver : siNoAnswer;
}

// Retries the connection every 50 ms until the deadline. Once connected it does not retry: only a
// received Ack counts as handed over. The waits use at least 1 ms, so a nearly expired deadline
// still gets one attempt.
bool TSingleInstance::HandOver(const QStringList& files, int timeoutMs) {
    const QByteArray message = InstanceMessage::Encode(files);
    // The running instance may hold the lock a moment before it listens.
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath(FBase));
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(message);
            bool answered = socket.waitForBytesWritten(int(deadline.remainingTime()));
            while (answered && socket.bytesAvailable() < 1)
                answered =
                    socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            if (answered) {
                char c = 0;
                return socket.getChar(&c) && c == Ack;
            }
            return false;
        }
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
}

// The destructor calls this too. Null checks make a second call do nothing.
void TSingleInstance::Release() {
    if (FServer) {
        FServer->close();
        delete FServer;
        FServer = nullptr;
    }
    if (FLock) {
        FLock->unlock();
        FLock.reset();
    }
}

bool TSingleInstance::Listening() const {
    return FServer && FServer->isListening();
}

// Each socket deletes itself on disconnect. The abort timer has the socket as its context, so it
// is cancelled if the socket goes first. Bytes that arrived before readyRead was connected are
// read at once.
void TSingleInstance::Accept() {
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(ClientTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0) Read(socket);
    }
}

// peek leaves a partial message in the socket's buffer until the whole message is there. readAll
// then discards the buffer, including any bytes after the message. The files are delivered only
// after the Ack has been sent.
void TSingleInstance::Read(QLocalSocket* socket) {
    QStringList files;
    switch (InstanceMessage::Decode(socket->peek(socket->bytesAvailable()), files)) {
    case InstanceMessage::mdIncomplete:
        return;
    case InstanceMessage::mdInvalid:
        socket->abort();
        return;
    case InstanceMessage::mdComplete:
        break;
    }
    socket->readAll();
    socket->putChar(Ack);
    socket->flush();
    socket->disconnectFromServer();
    Deliver(files);
}

void TSingleInstance::Deliver(const QStringList& files) {
    if (FReceiver)
        FReceiver(files);
    else
        FPending << files;
}

// FPending is emptied before replay, so lists arriving during the replay go to the receiver
// directly. With an empty receiver, the queued lists are dropped.
void TSingleInstance::SetReceiver(std::function<void(const QStringList&)> receiver) {
    FReceiver = std::move(receiver);
    const QList<QStringList> pending = std::exchange(FPending, {});
    if (FReceiver)
        for (const QStringList& files : pending)
            FReceiver(files);
}
