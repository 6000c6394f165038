/*
 * Runs a TCP connection, optionally under OpenSSL TLS, on a non-blocking descriptor, and turns
 * every wait into a poll loop in 50 ms slices. WaitFor and WaitReadableAny check the stop flag and
 * the step's deadline on each slice and call the idle hook in between. Failures are thrown as
 * EFtpError. Received bytes collect in FIn, which ReadLine, Read, ReadPending and the readiness
 * checks all share. A connection is made by Connect/ConnectTo or by Listen with TryAccept.
 * StartTls may follow, then reads and writes, then FinishSending or Close. Close frees the TLS
 * object in a way that keeps its session resumable.
 */
#include "ftp/FtpSocket.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "ftp/FtpError.h"
#include "ftp/FtpTls.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <optional>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

// Upper bound of each poll, so a stop request or the idle hook is seen at least this often.
constexpr int SliceMs = 50;
// 1 MiB. ReadLine gives up once more than this is buffered without a newline.
constexpr qsizetype MaxLineLength = 1 << 20;

// OpenSSL writes to the socket with write(), which raises SIGPIPE when the
// server has gone; that must end the transfer, not the program.
void IgnoreSigPipe() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction old {};
        // The handler is replaced only while it is still the default, so a handler the program
        // installed itself is kept.
        if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    });
}

QString SystemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// A broken pipe or reset is reported as Closed, so that callers can tell a server that went away
// from other socket failures.
[[noreturn]] void ThrowSocket(int err) {
    if (err == EPIPE || err == ECONNRESET)
        throw EFtpError(TFtpErrorKind::Closed,
                        FormatSafe(Tr("Connection lost: %s"), {SystemText(err)}));
    throw EFtpError(TFtpErrorKind::Socket, FormatSafe(Tr("Socket error: %s"), {SystemText(err)}));
}

void CheckStop(const TFtpWait& wait) {
    if (wait.Stop && wait.Stop->load())
        throw EFtpError(TFtpErrorKind::Stopped, Tr("Stopped by the user"));
}

// How long the next poll may wait; throws when the step's time is up.
int SliceOf(const TFtpWait& wait) {
    // Example: with 20 ms left the slice is 20 ms, and with 300 ms left it is 50 ms. An expired
    // deadline throws before any poll.
    const qint64 left = wait.Deadline.remainingTime(); // -1: no deadline
    if (left == 0) throw EFtpError(TFtpErrorKind::Timeout, Tr("Read timed out."));
    return static_cast<int>(left < 0 ? SliceMs : std::min<qint64>(left, SliceMs));
}

// The buffer is large enough for either family. The result decides between SNI and name
// verification on one side and IP verification on the other.
bool IsIpLiteral(const QString& host) {
    unsigned char buf[sizeof(in6_addr)];
    const QByteArray h = host.toLatin1();
    return inet_pton(AF_INET, h.constData(), buf) == 1 ||
           inet_pton(AF_INET6, h.constData(), buf) == 1;
}

} // namespace

bool TSockAddr::IsIPv6() const {
    return Storage.ss_family == AF_INET6;
}

QString TSockAddr::Address() const {
    // The buffer is zeroed, so an unknown family gives an empty string.
    char buf[INET6_ADDRSTRLEN] = {};
    if (Storage.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&Storage)->sin_addr, buf,
                  sizeof(buf));
    else if (Storage.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&Storage)->sin6_addr, buf,
                  sizeof(buf));
    return QString::fromLatin1(buf);
}

uint16_t TSockAddr::Port() const {
    if (Storage.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&Storage)->sin_port);
    if (Storage.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&Storage)->sin6_port);
    return 0;
}

void TSockAddr::SetPort(uint16_t port) {
    if (Storage.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in*>(&Storage)->sin_port = htons(port);
    if (Storage.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&Storage)->sin6_port = htons(port);
}

// Only the address is compared and the port is ignored, so a peer connecting from any port of the
// same host matches.
bool TSockAddr::SameHost(const TSockAddr& other) const {
    if (Storage.ss_family != other.Storage.ss_family) return false;
    if (Storage.ss_family == AF_INET)
        return std::memcmp(&reinterpret_cast<const sockaddr_in*>(&Storage)->sin_addr,
                           &reinterpret_cast<const sockaddr_in*>(&other.Storage)->sin_addr,
                           sizeof(in_addr)) == 0;
    if (Storage.ss_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(&Storage)->sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(&other.Storage)->sin6_addr,
                           sizeof(in6_addr)) == 0;
    return false;
}

TFtpSocket::~TFtpSocket() {
    Close();
}

void TFtpSocket::Close() {
    if (FSsl) {
        // OpenSSL drops the session of a connection freed without a
        // close_notify from the resumable ones. Under TLS 1.2 the data
        // connections share the control connection's session, and servers
        // that require its reuse then refuse every later data connection.
        if (!FSslFailed && SSL_is_init_finished(FSsl)) {
            // The error queue is cleared before and after, so the shutdown's errors cannot leak
            // into a later SSL_get_error on this thread.
            ERR_clear_error();
            SSL_shutdown(FSsl);
            ERR_clear_error();
        }
        // Marking both directions as shut down before SSL_free keeps the session resumable even
        // when no close_notify could be sent.
        SSL_set_shutdown(FSsl, SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
        SSL_free(FSsl);
        FSsl = nullptr;
        // Reset so that a later StartTls on this object starts without the fatal-error mark.
        FSslFailed = false;
    }
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    // Leftover bytes of the old connection must not appear on the next one.
    FIn.clear();
}

void TFtpSocket::WaitFor(short events, const TFtpWait& wait) {
    for (;;) {
        CheckStop(wait);
        const int slice = SliceOf(wait);
        pollfd p{FFd, events, 0};
        const int rc = ::poll(&p, 1, slice);
        // Error and hang-up conditions also make poll return a positive count. The failure then
        // surfaces in the following read or write.
        if (rc > 0) return; // errors show in the next call
        if (rc < 0 && errno != EINTR) ThrowSocket(errno);
        if (wait.Idle && *wait.Idle) (*wait.Idle)();
    }
}

void TFtpSocket::Connect(const QString& host, uint16_t port, const TFtpWait& wait) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is always the numeric port, so no service lookup is needed. AF_UNSPEC yields
    // IPv4 and IPv6 addresses in the resolver's order.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int rc = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list);
    if (rc != 0 || !list)
        throw EFtpError(TFtpErrorKind::Socket,
                        FormatSafe(Tr("Host not found: %s (%s)"),
                                   {host, QString::fromLocal8Bit(gai_strerror(rc))}));
    // Frees the address list on every exit, including throws.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, &freeaddrinfo);
    std::optional<EFtpError> last;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        TSockAddr address;
        std::memcpy(&address.Storage, ai->ai_addr, ai->ai_addrlen);
        address.Length = ai->ai_addrlen;
        try {
            ConnectTo(address, wait);
            return;
        } catch (const EFtpError& e) {
            // A stop ends the whole attempt, while other failures move on to the next address. The
            // list is non-null, so at least one attempt sets `last` before the final throw.
            if (e.Kind() == TFtpErrorKind::Stopped) throw;
            last = e;
        }
    }
    throw *last;
}

void TFtpSocket::ConnectTo(const TSockAddr& address, const TFtpWait& wait) {
    IgnoreSigPipe();
    // Any previous connection of this object is dropped first.
    Close();
    FFd = ::socket(address.Storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (FFd < 0) ThrowSocket(errno);
    const int one = 1;
    ::setsockopt(FFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // On a non-blocking socket connect usually returns EINPROGRESS. Completion is signalled by
    // POLLOUT and its outcome is read from SO_ERROR. An immediate success skips the wait.
    if (::connect(FFd, reinterpret_cast<const sockaddr*>(&address.Storage), address.Length) != 0) {
        if (errno != EINPROGRESS) {
            const int err = errno;
            Close();
            ThrowSocket(err);
        }
        try {
            WaitFor(POLLOUT, wait);
        } catch (const EFtpError& e) {
            Close();
            // SliceOf speaks of reading, so its timeout is replaced by a connect-specific message.
            if (e.Kind() == TFtpErrorKind::Timeout)
                throw EFtpError(TFtpErrorKind::Timeout, Tr("Connect timed out."));
            throw;
        }
        int err = 0;
        socklen_t len = sizeof(err);
        ::getsockopt(FFd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            Close();
            throw EFtpError(TFtpErrorKind::Socket,
                            FormatSafe(Tr("Socket error: %s"), {SystemText(err)}));
        }
    }
}

void TFtpSocket::Listen(const TSockAddr& local) {
    IgnoreSigPipe();
    Close();
    TSockAddr address = local;
    // Port 0 lets the system choose. The caller learns the chosen port through LocalAddress.
    address.SetPort(0);
    FFd = ::socket(address.Storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (FFd < 0) ThrowSocket(errno);
    if (::bind(FFd, reinterpret_cast<const sockaddr*>(&address.Storage), address.Length) != 0 ||
        ::listen(FFd, 4) != 0) {
        const int err = errno;
        Close();
        ThrowSocket(err);
    }
}

// The accept loop discards connections from other hosts until one from `allowedPeer` arrives or
// the non-blocking queue is empty. `into` drops its old connection and takes the new descriptor.
bool TFtpSocket::TryAccept(TFtpSocket& into, const TSockAddr& allowedPeer) {
    for (;;) {
        TSockAddr peer;
        peer.Length = sizeof(peer.Storage);
        const int fd = ::accept4(FFd, reinterpret_cast<sockaddr*>(&peer.Storage), &peer.Length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return false;
            ThrowSocket(errno);
        }
        if (!peer.SameHost(allowedPeer)) {
            // Someone else got to our port first: not our server.
            ::close(fd);
            continue;
        }
        into.Close();
        into.FFd = fd;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        return true;
    }
}

TSockAddr TFtpSocket::LocalAddress() const {
    TSockAddr a;
    a.Length = sizeof(a.Storage);
    // Length 0 (IsValid false) when the socket is closed or the query fails.
    if (FFd < 0 || ::getsockname(FFd, reinterpret_cast<sockaddr*>(&a.Storage), &a.Length) != 0)
        a.Length = 0;
    return a;
}

TSockAddr TFtpSocket::PeerAddress() const {
    TSockAddr a;
    a.Length = sizeof(a.Storage);
    if (FFd < 0 || ::getpeername(FFd, reinterpret_cast<sockaddr*>(&a.Storage), &a.Length) != 0)
        a.Length = 0;
    return a;
}

void TFtpSocket::ThrowSslError(int rc, const char* what) {
    const int err = SSL_get_error(FSsl, rc);
    // After these errors Close must not call SSL_shutdown.
    if (err == SSL_ERROR_SYSCALL || err == SSL_ERROR_SSL) FSslFailed = true;
    // errno is saved before TakeOpenSslErrors can change it.
    const int sysErr = errno;
    const QString queue = TakeOpenSslErrors();
    // A system-call error with an empty queue and errno 0 means the peer closed TCP without a
    // close_notify, so it is reported as Closed. With errno set it becomes a socket error.
    // Everything else becomes a TLS error showing the queue, or the numeric code when the queue is
    // empty.
    if (err == SSL_ERROR_SYSCALL) {
        if (queue.isEmpty() && sysErr == 0)
            throw EFtpError(TFtpErrorKind::Closed, Tr("Connection closed by the server"));
        if (queue.isEmpty()) ThrowSocket(sysErr);
    }
    throw EFtpError(
        TFtpErrorKind::Tls,
        FormatSafe(Tr("TLS error (%s): %s"),
                   {QString::fromLatin1(what), queue.isEmpty() ? QString::number(err) : queue}));
}

void TFtpSocket::StartTls(SSL_CTX* ctx, const QString& sniHost, const QString& verifyHost,
                          SSL_SESSION* session, const TFtpWait& wait) {
    ERR_clear_error();
    FSsl = SSL_new(ctx);
    if (!FSsl) throw EFtpError(TFtpErrorKind::Tls, TakeOpenSslErrors());
    SSL_set_fd(FSsl, FFd);
    SSL_set_mode(FSsl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // SNI carries names only. An IP literal is verified with set1_ip_asc and a name with
    // set1_host. An empty verifyHost adds no name check.
    if (!sniHost.isEmpty() && !IsIpLiteral(sniHost))
        SSL_set_tlsext_host_name(FSsl, sniHost.toUtf8().constData());
    if (!verifyHost.isEmpty()) {
        if (IsIpLiteral(verifyHost))
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(FSsl), verifyHost.toLatin1().constData());
        else
            SSL_set1_host(FSsl, verifyHost.toUtf8().constData());
    }
    if (session) SSL_set_session(FSsl, session);
    for (;;) {
        // SSL_get_error() looks at the thread's error queue: a stale entry
        // (chain building leaves some) would turn WANT_READ into a failure.
        ERR_clear_error();
        // Cleared so that ThrowSslError can tell a plain end of stream from a system error.
        errno = 0;
        const int rc = SSL_connect(FSsl);
        if (rc == 1) return;
        const int err = SSL_get_error(FSsl, rc);
        if (err == SSL_ERROR_WANT_READ)
            WaitFor(POLLIN, wait);
        else if (err == SSL_ERROR_WANT_WRITE)
            WaitFor(POLLOUT, wait);
        else
            ThrowSslError(rc, "handshake");
    }
}

// Buffered bytes, for instance those left after a line taken by ReadLine, come first. Only the
// buffer is used in that case, even when the socket holds more.
int TFtpSocket::Read(char* buffer, int size, const TFtpWait& wait) {
    if (!FIn.isEmpty()) {
        const int n = static_cast<int>(std::min<qsizetype>(size, FIn.size()));
        std::memcpy(buffer, FIn.constData(), static_cast<size_t>(n));
        FIn.remove(0, n);
        return n;
    }
    return RawRead(buffer, size, wait);
}

int TFtpSocket::RawRead(char* buffer, int size, const TFtpWait& wait) {
    for (;;) {
        if (FSsl) {
            ERR_clear_error();
            errno = 0;
            const int rc = SSL_read(FSsl, buffer, size);
            if (rc > 0) return rc;
            const int err = SSL_get_error(FSsl, rc);
            // A clean TLS close (ZERO_RETURN) and a TCP end without close_notify both count as end
            // of stream and return 0.
            if (err == SSL_ERROR_ZERO_RETURN) return 0;
            if (err == SSL_ERROR_WANT_READ)
                WaitFor(POLLIN, wait);
            else if (err == SSL_ERROR_WANT_WRITE)
                WaitFor(POLLOUT, wait);
            else if (err == SSL_ERROR_SYSCALL && errno == 0 && ERR_peek_error() == 0)
                return 0;
            else
                ThrowSslError(rc, "read");
        } else {
            const ssize_t rc = ::recv(FFd, buffer, static_cast<size_t>(size), 0);
            if (rc >= 0) return static_cast<int>(rc);
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                WaitFor(POLLIN, wait);
            else
                ThrowSocket(errno);
        }
    }
}

void TFtpSocket::WriteAll(const char* data, qsizetype size, const TFtpWait& wait) {
    qsizetype done = 0;
    while (done < size) {
        CheckStop(wait);
        // Chunks of at most 1 MiB fit the int that SSL_write and the return value use. After a
        // WANT_* wait the same pointer and length are retried, because `done` has not changed.
        const int chunk = static_cast<int>(std::min<qsizetype>(size - done, 1 << 20));
        if (FSsl) {
            ERR_clear_error();
            errno = 0;
            const int rc = SSL_write(FSsl, data + done, chunk);
            if (rc > 0) {
                done += rc;
                continue;
            }
            const int err = SSL_get_error(FSsl, rc);
            if (err == SSL_ERROR_WANT_WRITE)
                WaitFor(POLLOUT, wait);
            else if (err == SSL_ERROR_WANT_READ)
                WaitFor(POLLIN, wait);
            else
                ThrowSslError(rc, "write");
        } else {
            // MSG_NOSIGNAL keeps the plain path free of SIGPIPE. The TLS path relies on
            // IgnoreSigPipe.
            const ssize_t rc = ::send(FFd, data + done, static_cast<size_t>(chunk), MSG_NOSIGNAL);
            if (rc >= 0) {
                done += rc;
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                WaitFor(POLLOUT, wait);
            else
                ThrowSocket(errno);
        }
    }
}

// Example: with FIn "220 Hi\r\n331", the call returns "220 Hi" and keeps "331". A bare LF also
// ends a line. An end of stream throws Closed even when a partial line is buffered.
QByteArray TFtpSocket::ReadLine(const TFtpWait& wait) {
    for (;;) {
        const qsizetype nl = FIn.indexOf('\n');
        if (nl >= 0) {
            QByteArray line = FIn.left(nl);
            FIn.remove(0, nl + 1);
            if (line.endsWith('\r')) line.chop(1);
            return line;
        }
        if (FIn.size() > MaxLineLength)
            throw EFtpError(TFtpErrorKind::Other, Tr("The server sent a line that is too long"));
        char buf[16384];
        const int n = RawRead(buf, sizeof(buf), wait);
        if (n == 0) throw EFtpError(TFtpErrorKind::Closed, Tr("Connection closed by the server"));
        FIn.append(buf, n);
    }
}

// Drains what has already arrived into FIn without waiting. It returns true when the connection is
// still open and nothing more is there yet. It returns false at end of stream or on any other
// failure, and under TLS the error queue is cleared in that case.
bool TFtpSocket::ReadPending() {
    if (FFd < 0) return false;
    for (;;) {
        if (!FSsl) {
            char buf[4096];
            const ssize_t rc = ::recv(FFd, buf, sizeof(buf), 0);
            if (rc > 0) {
                FIn.append(buf, static_cast<qsizetype>(rc));
                continue;
            }
            if (rc == 0) return false;
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
        char buf[4096];
        ERR_clear_error();
        errno = 0;
        const int rc = SSL_read(FSsl, buf, sizeof(buf));
        if (rc > 0) {
            FIn.append(buf, rc);
            continue;
        }
        const int err = SSL_get_error(FSsl, rc);
        ERR_clear_error();
        return err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE;
    }
}

bool TFtpSocket::Readable() {
    // SSL_pending counts decrypted bytes that OpenSSL holds and poll cannot see. Buffered data
    // counts only when it contains a complete line.
    if (HasBufferedLine() || (FSsl && SSL_pending(FSsl) > 0)) return true;
    if (FFd < 0) return false;
    pollfd p{FFd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

void TFtpSocket::FinishSending(const TFtpWait& wait) {
    if (FFd < 0) return;
    if (FSsl) {
        // SSL_shutdown returns 0 once our close_notify is out and 1 when the peer's has also
        // arrived. Either ends the loop. The 100 rounds bound the retries.
        for (int round = 0; round < 100; ++round) {
            ERR_clear_error();
            errno = 0;
            const int rc = SSL_shutdown(FSsl);
            if (rc >= 0) break; // close_notify is out
            const int err = SSL_get_error(FSsl, rc);
            if (err == SSL_ERROR_WANT_WRITE)
                WaitFor(POLLOUT, wait);
            else if (err == SSL_ERROR_WANT_READ)
                break; // sent; the answer does not matter
            else
                ThrowSslError(rc, "shutdown");
        }
    }
    ::shutdown(FFd, SHUT_WR);
}

// Each round first checks buffered lines and TLS-pending bytes, which poll cannot see. It then
// polls all descriptors and returns the lowest index that is ready. For a listening socket,
// readiness means a connection is waiting to be accepted.
int WaitReadableAny(TFtpSocket* const* sockets, int count, const TFtpWait& wait) {
    std::vector<pollfd> fds(static_cast<size_t>(count));
    for (;;) {
        CheckStop(wait);
        for (int i = 0; i < count; ++i) {
            if (sockets[i]->HasBufferedLine() ||
                (sockets[i]->Ssl() && SSL_pending(sockets[i]->Ssl()) > 0))
                return i;
            fds[static_cast<size_t>(i)] = pollfd{sockets[i]->Handle(), POLLIN, 0};
        }
        const int rc = ::poll(fds.data(), static_cast<nfds_t>(count), SliceOf(wait));
        if (rc < 0 && errno != EINTR) ThrowSocket(errno);
        // Error or hang-up flags also count, so the caller finds the failure on its next call.
        for (int i = 0; rc > 0 && i < count; ++i)
            if (fds[static_cast<size_t>(i)].revents) return i;
        if (wait.Idle && *wait.Idle) (*wait.Idle)();
    }
}
