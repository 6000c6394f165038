#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A small scripted FTP server inside the test process (plain FTP only) for
// the cases real servers do not produce on demand: odd replies, dropped
// connections, foreign addresses, intruders on the data port, folder links
// that lead elsewhere, names in any encoding. It serves one control
// connection at a time, like the client uses it. Files live in memory, their
// names keep the bytes the client sent (as the client's own name codec reads
// them); every command line received is recorded.
class TFakeFtpServer {
public:
    TFakeFtpServer();
    ~TFakeFtpServer();
    void Start();
    uint16_t Port() const { return FPort; }

    // Set before Start().
    QStringList Features = {QStringLiteral("MLST type*;size*;modify*;"), QStringLiteral("MFMT"),
                            QStringLiteral("UTF8"), QStringLiteral("EPSV")}; // empty: FEAT fails
    QStringList Greeting = {QStringLiteral("220 Fake FTP ready")};
    int GreetingPauseMs = 0;                     // > 0: the greeting comes a byte at a time
    QString Password = QStringLiteral("secret"); // empty: any password
    bool Epsv = true;
    QString PasvAddress = QStringLiteral("127,0,0,1"); // as it appears in the PASV reply
    QString EpsvAddress; // named in the EPSV reply ("|1|addr|port|") when set
    // Another loopback address named in PASV or EPSV gets a listener of its
    // own on the same port, which counts who connects to it.
    bool Intruder = false;      // in active mode connect from 127.0.0.2 first
    QByteArray Listing;         // LIST and MLSD send this ...
    bool ListFromState = false; // ... or a listing of the current folder made from the state
    // How a LIST-only server takes "LIST -a": as asked, refused, or as the
    // name of something it does not have (an empty listing).
    enum TListOption { loUnderstood, loRefused, loAsName };
    TListOption ListOption = loUnderstood;
    // Folder links: a path that leads to another folder. CWD into one shows
    // the path asked for in PWD (unless PwdPhysical), CDUP goes to the
    // parent of the folder it leads to (or to "/" with CdupToRoot).
    QMap<QString, QString> Links;
    bool PwdPhysical = false;
    bool CdupToRoot = false;
    bool ShowLinks = false; // listings show links as links (else as folders)
    // Called first for every command; true when it answered.
    using THook = std::function<bool(TFakeFtpServer&, const QString& verb, const QString& arg)>;
    THook Hook;

    // State (lock with Lock() while the server runs).
    QSet<QString> Dirs = {QStringLiteral("/")};
    QMap<QString, QByteArray> Files;
    QMap<QString, QString> Times;
    QString Cwd = QStringLiteral("/");
    QString Logical; // what PWD names when it differs from Cwd

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(FMutex); }
    QStringList Commands();
    int Connections();
    int IntruderBytes(); // what the intruder received
    int DecoyConnections();

    // For hooks (server thread).
    void Reply(const QString& line);
    void SendRaw(const QByteArray& bytes);
    // Sends a byte at a time with a pause after each (false when the client left).
    bool Drip(const QByteArray& bytes, int pauseMs);
    void Drop();
    // Stops serving the connection without closing it: the client sees
    // nothing more, as from a server that hangs; the next one is served.
    void Abandon();
    // The place of a name, links followed (the last part only with `followLast`).
    QString Resolve(const QString& name, bool followLast = true) const;
    // The path of the current folder that PWD shows.
    QString Pwd() const;
    // Opens the data connection, reads until its end.
    QByteArray ReceiveData();
    void SendData(const QByteArray& data);
    // Opens the data connection and sends a byte at a time.
    void DripData(const QByteArray& data, int pauseMs);
    // The listing of the current folder (MLSD or LIST lines).
    QByteArray StateListing(bool mlsd, bool all);

private:
    void Run();
    bool Serve();
    void Default(const QString& verb, const QString& arg);
    int OpenData();
    bool ReadLine(QString& line, int timeoutMs);

    int FListen = -1;
    uint16_t FPort = 0;
    int FCtrl = -1;
    int FPassive = -1;
    QString FActiveHost;
    uint16_t FActivePort = 0;
    QByteArray FIn;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    std::mutex FMutex;
    QStringList FCommands;
    int FConnections = 0;
    std::vector<int> FAbandoned;
    int FIntruderBytes = 0;
    int FDecoy = -1;
    int FDecoyConnections = 0;
};
