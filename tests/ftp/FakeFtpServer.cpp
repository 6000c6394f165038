/*
 * A scripted FTP server for tests: it listens on a loopback port chosen by the system and serves
 * one control connection at a time on its own thread. Run accepts a client, sends the greeting,
 * and loops Serve, which reads one command line, logs it, and offers it to the optional Hook
 * before falling back to Default. Default works on an in-memory tree held in Dirs, Files, Links
 * and Times, with the current folder in Cwd and Logical, and moves data over passive or active
 * connections through OpenData. The command log, the counters and the tree are changed under Lock,
 * so the test thread can read them while the server runs.
 */
#include "FakeFtpServer.h"

#include "ftp/FtpReply.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Takes a dotted IPv4 string and a port in host order; a string inet_pton cannot parse leaves the
// address at zero.
sockaddr_in Address(const char* ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// True when poll reports any event within the timeout; both a timeout and an error give false.
bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; an error or a zero return quietly ends
// the loop, so a short write goes unreported.
void WriteAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done,
                                 static_cast<size_t>(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0) return;
        done += n;
    }
}

// With fromIp set, the socket is bound to that address with port 0 before connecting, so the
// connection comes from that address; a failed connect closes the socket and returns -1.
int ConnectFrom(const char* fromIp, const QString& host, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fromIp) {
        const sockaddr_in from = Address(fromIp, 0);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof(from));
    }
    const sockaddr_in to = Address(host.toLatin1().constData(), port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// '/a/b' gives '/a', while '/a' and a path with no slash both give '/'.
QString Parent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString LastPart(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Empty parts and '.' are dropped, and '..' removes the previous part but never climbs above the
// root; for example 'a/./b/../../..' gives '/'.
QString Clean(QString path) {
    QStringList parts;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    return u'/' + parts.join(u'/');
}

} // namespace

// Port 0 lets the system pick a free port, read back into FPort by getsockname. Listening starts
// here, so a client may connect before Start and wait in the backlog of eight.
TFakeFtpServer::TFakeFtpServer() {
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a = Address("127.0.0.1", 0);
    ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(FListen, 8);
    socklen_t len = sizeof(a);
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
}

TFakeFtpServer::~TFakeFtpServer() {
    // Run and ReadLine check FStop at least every 50 ms, so the join returns once the current step
    // ends; the sockets are closed only after the thread has finished with them.
    FStop = true;
    if (FThread.joinable()) FThread.join();
    if (FCtrl >= 0) ::close(FCtrl);
    if (FPassive >= 0) ::close(FPassive);
    if (FDecoy >= 0) ::close(FDecoy);
    for (int fd : FAbandoned)
        ::close(fd);
    ::close(FListen);
}

void TFakeFtpServer::Start() {
    // The thread captures this, so the server object has to outlive it; the destructor joins it.
    FThread = std::thread([this] { Run(); });
}

QStringList TFakeFtpServer::Commands() {
    // Each accessor copies under the lock, so the test thread gets a consistent snapshot while the
    // server thread keeps adding.
    auto lock = Lock();
    return FCommands;
}

int TFakeFtpServer::Connections() {
    auto lock = Lock();
    return FConnections;
}

int TFakeFtpServer::IntruderBytes() {
    auto lock = Lock();
    return FIntruderBytes;
}

int TFakeFtpServer::DecoyConnections() {
    auto lock = Lock();
    return FDecoyConnections;
}

void TFakeFtpServer::Reply(const QString& line) {
    // The line is encoded with EncodeRemoteName and ended with CR LF; with no client connected,
    // the reply is dropped.
    if (FCtrl >= 0) WriteAll(FCtrl, EncodeRemoteName(line) + "\r\n");
}

void TFakeFtpServer::SendRaw(const QByteArray& bytes) {
    if (FCtrl >= 0) WriteAll(FCtrl, bytes);
}

// Sends one byte at a time with a pause after each, to split a reply over many reads; it stops
// with false on FStop, a dropped connection or a failed send, leaving the rest unsent.
bool TFakeFtpServer::Drip(const QByteArray& bytes, int pauseMs) {
    for (char c : bytes) {
        if (FStop || FCtrl < 0) return false;
        if (::send(FCtrl, &c, 1, MSG_NOSIGNAL) != 1) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
}

void TFakeFtpServer::Drop() {
    // A closed control socket makes Serve return false, which ends the session in Run.
    if (FCtrl >= 0) ::close(FCtrl);
    FCtrl = -1;
}

// The socket stays open but the server forgets it, so the client sees neither a close nor further
// replies; only the destructor closes it, and Run meanwhile waits for the next client.
void TFakeFtpServer::Abandon() {
    if (FCtrl >= 0) FAbandoned.push_back(FCtrl);
    FCtrl = -1;
}

// Relative names are joined to Cwd. The folder part is rewritten through the first matching entry
// of Links, and with followLast the last part is looked up in Links as well; for example, with
// '/l' linked to '/real', '/l/x/f' gives '/real/x/f'. Only one link is applied, and a link's
// target is not resolved again.
QString TFakeFtpServer::Resolve(const QString& name, bool followLast) const {
    const QString path = Clean(name.startsWith(u'/') ? name : Cwd + u'/' + name);
    if (path == QLatin1String("/")) return path;
    const QString parent = Parent(path);
    const QString last = LastPart(path);
    // Links in the folders above: the longest one that leads the way.
    QString base = parent;
    for (auto it = Links.begin(); it != Links.end(); ++it)
        if (parent == it.key() || parent.startsWith(it.key() + u'/')) {
            base = it.value() + parent.mid(it.key().size());
            break;
        }
    // The root needs no separator added; otherwise the result would start with '//'.
    const QString full = base == QLatin1String("/") ? u'/' + last : base + u'/' + last;
    if (followLast && Links.contains(full)) return Links.value(full);
    return full;
}

QString TFakeFtpServer::Pwd() const {
    // Logical is the path as the client walked it; it is empty after connecting and after CDUP,
    // and then the resolved Cwd is shown.
    return PwdPhysical || Logical.isEmpty() ? Cwd : Logical;
}

// Lists the direct children of Cwd from the tree, either as MLSD fact lines or as LIST lines in
// the style of ls -l; the entries are copied under the lock and formatted after it is released.
QByteArray TFakeFtpServer::StateListing(bool mlsd, bool all) {
    struct TEntry {
        QString Name;
        bool Dir;
        bool Link;
        qsizetype Size;
        QString Time;
    };
    std::vector<TEntry> entries;
    {
        auto lock = Lock();
        for (const QString& d : Dirs)
            if (d != Cwd && Parent(d) == Cwd) entries.push_back({LastPart(d), true, false, 0, {}});
        for (auto it = Links.begin(); it != Links.end(); ++it)
            if (Parent(it.key()) == Cwd) entries.push_back({LastPart(it.key()), true, true, 0, {}});
        for (auto it = Files.begin(); it != Files.end(); ++it)
            if (Parent(it.key()) == Cwd)
                entries.push_back(
                    {LastPart(it.key()), false, false, it.value().size(), Times.value(it.key())});
    }
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });
    QByteArray out;
    // Only LIST -a gets the '.' and '..' lines, and only a LIST without -a hides names starting
    // with a dot.
    if (!mlsd && all) {
        out += "drwxr-xr-x   2 u        g            4096 Jan  1  2020 .\r\n";
        out += "drwxr-xr-x   2 u        g            4096 Jan  1  2020 ..\r\n";
    }
    for (const TEntry& e : entries) {
        if (!mlsd && !all && e.Name.startsWith(u'.')) continue;
        // Entries without a time set by MFMT get a fixed time.
        const QString time = e.Time.isEmpty() ? QStringLiteral("20200101000000") : e.Time;
        if (mlsd) {
            const QString type = e.Link && ShowLinks ? QStringLiteral("OS.unix=symlink")
                                 : e.Dir             ? QStringLiteral("dir")
                                                     : QStringLiteral("file");
            out += QStringLiteral("type=%1;size=%2;modify=%3; ")
                       .arg(type)
                       .arg(e.Size)
                       .arg(time)
                       .toLatin1();
        } else {
            const QDateTime t = QDateTime::fromString(time, QStringLiteral("yyyyMMddHHmmss"));
            const char kind = e.Link && ShowLinks ? 'l' : e.Dir ? 'd' : '-';
            // The size is right-aligned in eight columns, and the C locale keeps the month names
            // English whatever the machine's locale.
            out += QStringLiteral("%1rw-r--r--   1 u        g        %2 %3 ")
                       .arg(QChar::fromLatin1(kind))
                       .arg(e.Size, 8)
                       .arg(QLocale::c().toString(t, QStringLiteral("MMM dd  yyyy")))
                       .toLatin1();
        }
        out += EncodeRemoteName(e.Name) + "\r\n";
    }
    return out;
}

// Returns the next line from FIn without its line feed and any trailing carriage return, receiving
// more in 4096-byte chunks as needed; bytes after the line stay in FIn for the next call. A
// negative timeout waits without limit, yet FStop or a closed control socket still ends the wait.
bool TFakeFtpServer::ReadLine(QString& line, int timeoutMs) {
    int waited = 0;
    for (;;) {
        const qsizetype nl = FIn.indexOf('\n');
        if (nl >= 0) {
            QByteArray raw = FIn.left(nl);
            FIn.remove(0, nl + 1);
            if (raw.endsWith('\r')) raw.chop(1);
            line = DecodeRemoteName(raw);
            return true;
        }
        if (FStop || FCtrl < 0) return false;
        if (!WaitReadable(FCtrl, 50)) {
            // Only idle polls are counted, in 50 ms steps, so time spent receiving does not count
            // toward the timeout.
            waited += 50;
            if (timeoutMs >= 0 && waited >= timeoutMs) return false;
            continue;
        }
        char buf[4096];
        const ssize_t n = ::recv(FCtrl, buf, sizeof(buf), 0);
        if (n <= 0) return false;
        FIn.append(buf, static_cast<qsizetype>(n));
    }
}

void TFakeFtpServer::Run() {
    while (!FStop) {
        if (!WaitReadable(FListen, 50)) continue;
        // Each client resets the current folder and is counted, while Dirs, Files, Links and the
        // settings carry over from one connection to the next.
        FCtrl = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (FCtrl < 0) continue;
        {
            auto lock = Lock();
            ++FConnections;
            Cwd = QStringLiteral("/");
            Logical.clear();
        }
        // Bytes left over from the previous client must not be read as this client's commands.
        FIn.clear();
        for (const QString& line : Greeting)
            if (GreetingPauseMs > 0)
                Drip(EncodeRemoteName(line) + "\r\n", GreetingPauseMs);
            else
                Reply(line);
        while (Serve()) {
        }
        if (FCtrl >= 0) ::close(FCtrl);
        FCtrl = -1;
        // A passive listener left from this session is closed so that the next client cannot reach
        // it.
        if (FPassive >= 0) ::close(FPassive);
        FPassive = -1;
    }
}

bool TFakeFtpServer::Serve() {
    QString line;
    if (!ReadLine(line, -1)) return false;
    {
        auto lock = Lock();
        FCommands << line;
    }
    // The verb is upper-cased, while the argument keeps its case and everything after the first
    // blank; a Hook returning true has handled the line, and Default is skipped.
    const qsizetype blank = line.indexOf(u' ');
    const QString verb = (blank < 0 ? line : line.left(blank)).toUpper();
    const QString arg = blank < 0 ? QString() : line.mid(blank + 1);
    if (!(Hook && Hook(*this, verb, arg))) Default(verb, arg);
    // False once the command closed or abandoned the control socket, which ends the session.
    return FCtrl >= 0;
}

// In passive mode it waits up to five seconds for the client and then closes the listener, so each
// PASV or EPSV serves one transfer; in active mode it connects to the address from PORT and clears
// the port. It returns -1 when neither mode is set up or no connection is made.
int TFakeFtpServer::OpenData() {
    if (FPassive >= 0) {
        int fd = -1;
        if (WaitReadable(FPassive, 5000)) fd = ::accept4(FPassive, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(FPassive);
        FPassive = -1;
        // A client that dialled the address named in the passive reply reached the decoy listener
        // instead; a connection already pending there is accepted only to be counted and closed,
        // without waiting.
        if (FDecoy >= 0) {
            if (WaitReadable(FDecoy, 0)) {
                const int caught = ::accept4(FDecoy, nullptr, nullptr, SOCK_CLOEXEC);
                if (caught >= 0) ::close(caught);
                auto lock = Lock();
                ++FDecoyConnections;
            }
            ::close(FDecoy);
            FDecoy = -1;
        }
        return fd;
    }
    if (FActivePort == 0) return -1;
    if (Intruder) {
        // Someone else on the machine races the server to the client's port.
        const int evil = ConnectFrom("127.0.0.2", FActiveHost, FActivePort);
        if (evil >= 0) {
            if (WaitReadable(evil, 300)) {
                char buf[4096];
                const ssize_t n = ::recv(evil, buf, sizeof(buf), 0);
                auto lock = Lock();
                FIntruderBytes += n > 0 ? static_cast<int>(n) : 0;
            }
            ::close(evil);
        }
    }
    const int fd = ConnectFrom(nullptr, FActiveHost, FActivePort);
    FActivePort = 0;
    return fd;
}

// Reads until the client closes the connection, an error occurs, or ten seconds pass without data;
// a connection that cannot be opened yields an empty array.
QByteArray TFakeFtpServer::ReceiveData() {
    const int fd = OpenData();
    QByteArray data;
    if (fd < 0) return data;
    char buf[65536];
    for (;;) {
        if (!WaitReadable(fd, 10000)) break;
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) break;
        data.append(buf, static_cast<qsizetype>(n));
    }
    ::close(fd);
    return data;
}

void TFakeFtpServer::DripData(const QByteArray& data, int pauseMs) {
    const int fd = OpenData();
    if (fd < 0) return;
    for (char c : data) {
        // A failed send or FStop stops the drip early; the connection is closed either way.
        if (FStop || ::send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    ::close(fd);
}

void TFakeFtpServer::SendData(const QByteArray& data) {
    const int fd = OpenData();
    if (fd < 0) return;
    WriteAll(fd, data);
    ::close(fd);
}

// The built-in replies, working on the in-memory tree; any unknown verb gets 500 naming it.
void TFakeFtpServer::Default(const QString& verb, const QString& arg) {
    if (verb == QLatin1String("USER")) {
        Reply(QStringLiteral("331 Password required"));
    } else if (verb == QLatin1String("PASS")) {
        // An empty Password accepts any password.
        Reply(Password.isEmpty() || arg == Password ? QStringLiteral("230 Logged in")
                                                    : QStringLiteral("530 Login incorrect."));
    } else if (verb == QLatin1String("ACCT")) {
        Reply(QStringLiteral("230 Account ok"));
    } else if (verb == QLatin1String("FEAT")) {
        // Empty Features makes the server behave like one without FEAT support.
        if (Features.isEmpty()) {
            Reply(QStringLiteral("500 'FEAT': command unrecognized."));
        } else {
            Reply(QStringLiteral("211-Features:"));
            for (const QString& f : Features)
                Reply(u' ' + f);
            Reply(QStringLiteral("211 End"));
        }
    } else if (verb == QLatin1String("OPTS") || verb == QLatin1String("TYPE") ||
               verb == QLatin1String("SITE") || verb == QLatin1String("OPEN")) {
        Reply(QStringLiteral("200 OK"));
    } else if (verb == QLatin1String("SYST")) {
        Reply(QStringLiteral("215 UNIX Type: L8"));
    } else if (verb == QLatin1String("PWD")) {
        QString quoted = Pwd();
        // Quote marks inside the path are doubled within the quoted name of the 257 reply.
        quoted.replace(u'"', QLatin1String("\"\""));
        Reply(QStringLiteral("257 \"%1\" is the current directory").arg(quoted));
    } else if (verb == QLatin1String("CWD")) {
        // Cwd takes the resolved path with links followed, while Logical keeps the path as typed,
        // joined to the current Pwd; both change only when that folder exists in Dirs.
        const QString target = Resolve(arg);
        auto lock = Lock();
        if (Dirs.contains(target)) {
            Logical = Clean(arg.startsWith(u'/') ? arg : Pwd() + u'/' + arg);
            Cwd = target;
            lock.unlock();
            Reply(QStringLiteral("250 CWD command successful"));
        } else {
            lock.unlock();
            Reply(QStringLiteral("550 %1: No such file or directory").arg(arg));
        }
    } else if (verb == QLatin1String("CDUP")) {
        auto lock = Lock();
        // CdupToRoot makes CDUP jump straight to the root.
        Cwd = CdupToRoot ? QStringLiteral("/") : Parent(Cwd);
        Logical.clear();
        lock.unlock();
        Reply(QStringLiteral("250 CDUP command successful"));
    } else if (verb == QLatin1String("MKD")) {
        const QString target = Resolve(arg);
        auto lock = Lock();
        // MKD always succeeds, even when the folder already exists or its parent does not.
        Dirs.insert(target);
        lock.unlock();
        Reply(QStringLiteral("257 \"%1\" - Directory successfully created").arg(target));
    } else if (verb == QLatin1String("RMD")) {
        auto lock = Lock();
        // The last part is not followed through Links, and the folder may only be removed when no
        // file or folder lies below it.
        const QString target = Resolve(arg, false);
        bool empty = true;
        for (const QString& d : Dirs)
            empty = empty && !d.startsWith(target + u'/');
        for (auto it = Files.begin(); it != Files.end(); ++it)
            empty = empty && !it.key().startsWith(target + u'/');
        const bool ok = empty && Dirs.remove(target);
        lock.unlock();
        Reply(ok ? QStringLiteral("250 RMD command successful")
                 : QStringLiteral("550 No such directory"));
    } else if (verb == QLatin1String("DELE")) {
        auto lock = Lock();
        const QString target = Resolve(arg, false);
        // A file of that name is tried first, then a link; the stored time is dropped only when
        // something was deleted.
        const bool ok = Files.remove(target) > 0 || Links.remove(target) > 0;
        if (ok) Times.remove(target);
        lock.unlock();
        Reply(ok ? QStringLiteral("250 DELE command successful")
                 : QStringLiteral("550 No such file"));
    } else if (verb == QLatin1String("MDTM")) {
        auto lock = Lock();
        const QString t = Times.value(Resolve(arg));
        lock.unlock();
        Reply(t.isEmpty() ? QStringLiteral("550 No such file") : QStringLiteral("213 ") + t);
    } else if (verb == QLatin1String("MFMT")) {
        const qsizetype blank = arg.indexOf(u' ');
        auto lock = Lock();
        // The argument is "time path": the text before the first blank becomes the time of the
        // path after it, and the reply echoes both parts.
        Times[Resolve(arg.mid(blank + 1))] = arg.left(blank);
        lock.unlock();
        Reply(QStringLiteral("213 Modify=%1; %2").arg(arg.left(blank), arg.mid(blank + 1)));
    } else if (verb == QLatin1String("EPSV") || verb == QLatin1String("PASV")) {
        // EPSV is refused unless Epsv is set.
        if (verb == QLatin1String("EPSV") && !Epsv) {
            Reply(QStringLiteral("500 'EPSV': command unrecognized."));
            return;
        }
        // A fresh listener on a free loopback port replaces any earlier one.
        if (FPassive >= 0) ::close(FPassive);
        FPassive = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Address("127.0.0.1", 0);
        ::bind(FPassive, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(FPassive, 4);
        socklen_t len = sizeof(a);
        ::getsockname(FPassive, reinterpret_cast<sockaddr*>(&a), &len);
        const uint16_t port = ntohs(a.sin_port);
        // When the address to advertise is not loopback, a decoy listener is opened on that
        // address and the same port, after the commas of the PASV form become dots, so OpenData
        // can tell whether the client went there.
        QString decoy = verb == QLatin1String("EPSV") ? EpsvAddress : PasvAddress;
        decoy.replace(u',', u'.');
        if (!decoy.isEmpty() && decoy != QLatin1String("127.0.0.1")) {
            if (FDecoy >= 0) ::close(FDecoy);
            FDecoy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in d = Address(decoy.toLatin1().constData(), port);
            ::bind(FDecoy, reinterpret_cast<const sockaddr*>(&d), sizeof(d));
            ::listen(FDecoy, 4);
        }
        // The PASV reply gives the port as two numbers, high byte first; for example, port 50000
        // is sent as 195,80.
        if (verb == QLatin1String("EPSV") && !EpsvAddress.isEmpty())
            Reply(QStringLiteral("229 Entering Extended Passive Mode (|1|%1|%2|)")
                      .arg(EpsvAddress)
                      .arg(port));
        else if (verb == QLatin1String("EPSV"))
            Reply(QStringLiteral("229 Entering Extended Passive Mode (|||%1|)").arg(port));
        else
            Reply(QStringLiteral("227 Entering Passive Mode (%1,%2,%3).")
                      .arg(PasvAddress)
                      .arg(port >> 8)
                      .arg(port & 0xFF));
    } else if (verb == QLatin1String("PORT")) {
        // The argument is h1,h2,h3,h4,p1,p2: the first four fields join into the host, the port is
        // p1*256+p2, and missing port fields count as zero.
        const QStringList n = arg.split(u',');
        FActiveHost = QStringList(n.mid(0, 4)).join(u'.');
        FActivePort = static_cast<uint16_t>(n.value(4).toInt() * 256 + n.value(5).toInt());
        Reply(QStringLiteral("200 PORT command successful"));
    } else if (verb == QLatin1String("LIST") || verb == QLatin1String("MLSD")) {
        // Only the exact argument "-a" counts as the option; loRefused rejects it, and loAsName
        // answers it with an empty listing.
        const bool dashA = verb == QLatin1String("LIST") && arg == QLatin1String("-a");
        if (dashA && ListOption == loRefused) {
            Reply(QStringLiteral("501 Invalid option"));
            return;
        }
        Reply(QStringLiteral("150 Opening data connection"));
        // Unless ListFromState is set, the fixed Listing bytes are sent whatever the current
        // folder.
        if (!ListFromState)
            SendData(Listing);
        else if (dashA && ListOption == loAsName)
            SendData(QByteArray());
        else
            SendData(StateListing(verb == QLatin1String("MLSD"), dashA));
        Reply(QStringLiteral("226 Transfer complete"));
    } else if (verb == QLatin1String("STOR") || verb == QLatin1String("APPE")) {
        Reply(QStringLiteral("150 Opening data connection"));
        // The data is read to its end before the control line is looked at.
        const QByteArray data = ReceiveData();
        // An ABOR sent while the data came in.
        QString pending;
        // A line already buffered, or one arriving within 100 ms, is read; if it is ABOR, the data
        // received so far is stored, the command is logged, and 426 then 226 are sent.
        if ((FIn.contains('\n') || WaitReadable(FCtrl, 100)) && ReadLine(pending, 200) &&
            pending.toUpper() == QLatin1String("ABOR")) {
            {
                auto lock = Lock();
                FCommands << pending;
                Files[Resolve(arg)] = data;
            }
            Reply(QStringLiteral("426 Transfer aborted"));
            Reply(QStringLiteral("226 ABOR command successful"));
            return;
        }
        {
            auto lock = Lock();
            if (verb == QLatin1String("APPE"))
                Files[Resolve(arg)] += data;
            else
                Files[Resolve(arg)] = data;
        }
        // Any other line read here goes back to the front of FIn, so Serve handles and logs it
        // next.
        if (!pending.isEmpty()) FIn.prepend(pending.toUtf8() + "\r\n");
        Reply(QStringLiteral("226 Transfer complete"));
    } else if (verb == QLatin1String("ABOR")) {
        Reply(QStringLiteral("225 No transfer to abort"));
    } else if (verb == QLatin1String("QUIT")) {
        Reply(QStringLiteral("221 Goodbye"));
        // The control socket is closed after the reply, so Serve ends the session.
        Drop();
    } else {
        Reply(QStringLiteral("500 '%1': command unrecognized.").arg(verb));
    }
}
