#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <sys/socket.h>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_session_st SSL_SESSION;

// Until when a socket operation may wait, and what may end it early. The
// deadline belongs to a whole step (a reply, a connection with its greeting),
// so a server that sends one byte at a time cannot stretch the step. Waits
// run in slices of 50 ms so that a stop request or the idle hook is seen
// promptly. Failures throw EFtpError.
struct TFtpWait {
    const std::atomic<bool>* Stop = nullptr;
    const std::function<void()>* Idle = nullptr;
    QDeadlineTimer Deadline{60000};
};

struct TSockAddr {
    sockaddr_storage Storage{};
    socklen_t Length = 0;

    bool IsValid() const { return Length > 0; }
    bool IsIPv6() const;
    QString Address() const; // numeric, without brackets
    uint16_t Port() const;
    void SetPort(uint16_t port);
    bool SameHost(const TSockAddr& other) const;
};

// A TCP connection with optional TLS, non-blocking underneath.
class TFtpSocket {
public:
    TFtpSocket() = default;
    ~TFtpSocket();
    TFtpSocket(const TFtpSocket&) = delete;
    TFtpSocket& operator=(const TFtpSocket&) = delete;

    bool IsOpen() const { return FFd >= 0; }
    bool IsTls() const { return FSsl != nullptr; }
    SSL* Ssl() const { return FSsl; }

    // Connects to the first address of `host` that answers.
    void Connect(const QString& host, uint16_t port, const TFtpWait& wait);
    void ConnectTo(const TSockAddr& address, const TFtpWait& wait);
    // Listens on the given address with a port of the system's choice.
    void Listen(const TSockAddr& local);
    // Takes a waiting connection from `allowedPeer` into `into`; others are
    // closed at once. False when none is waiting.
    bool TryAccept(TFtpSocket& into, const TSockAddr& allowedPeer);
    int Handle() const { return FFd; }

    TSockAddr LocalAddress() const;
    TSockAddr PeerAddress() const;

    // TLS client handshake. `sniHost` (a name, not an address) goes into the
    // ClientHello; `verifyHost` is what the certificate must name; `session`
    // is offered for resumption (the data connections must reuse the control
    // connection's session).
    void StartTls(SSL_CTX* ctx, const QString& sniHost, const QString& verifyHost,
                  SSL_SESSION* session, const TFtpWait& wait);

    // Reads what is there (waiting for at least one byte); 0 at the end.
    int Read(char* buffer, int size, const TFtpWait& wait);
    void WriteAll(const char* data, qsizetype size, const TFtpWait& wait);
    void WriteAll(const QByteArray& data, const TFtpWait& wait) {
        WriteAll(data.constData(), data.size(), wait);
    }

    // A line without its CR LF. Throws Closed at the end of the stream.
    QByteArray ReadLine(const TFtpWait& wait);
    bool HasBufferedLine() const { return FIn.contains('\n'); }
    // Bytes read from the socket but not taken yet.
    bool HasBufferedData() const { return !FIn.isEmpty(); }
    // Reads what already arrived without waiting. False when the peer
    // closed the connection or it failed.
    bool ReadPending();
    // Something to read (buffered, or arrived on the socket).
    bool Readable();

    // Ends the sending side: TLS close_notify, then TCP FIN.
    void FinishSending(const TFtpWait& wait);
    // Closes at once. A TLS connection is marked as shut down first (with a
    // close_notify when it can go out without waiting), so that its session
    // stays resumable for the next data connection.
    void Close();

private:
    void WaitFor(short events, const TFtpWait& wait);
    int RawRead(char* buffer, int size, const TFtpWait& wait);
    [[noreturn]] void ThrowSslError(int rc, const char* what);

    int FFd = -1;
    SSL* FSsl = nullptr;
    bool FSslFailed = false; // OpenSSL forbids SSL_shutdown after a fatal error
    QByteArray FIn;          // read but not yet taken
};

// Waits until one of the sockets is readable (or ready to accept). Returns
// its index.
int WaitReadableAny(TFtpSocket* const* sockets, int count, const TFtpWait& wait);
