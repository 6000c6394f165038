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

// A small scripted FTP server inside the test process (plain FTP only) for
// the cases real servers do not produce on demand: odd replies, dropped
// connections, foreign addresses, intruders on the data port. It serves one
// control connection at a time, like the client uses it. Files live in
// memory; every command line received is recorded.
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
    QString Password = QStringLiteral("secret"); // empty: any password
    bool Epsv = true;
    QString PasvAddress = QStringLiteral("127,0,0,1"); // as it appears in the PASV reply
    bool Intruder = false; // in active mode connect from 127.0.0.2 first
    QByteArray Listing;    // LIST and MLSD send this
    // Called first for every command; true when it answered.
    std::function<bool(TFakeFtpServer&, const QString& verb, const QString& arg)> Hook;

    // State (lock with Lock() while the server runs).
    QSet<QString> Dirs = {QStringLiteral("/")};
    QMap<QString, QByteArray> Files;
    QMap<QString, QString> Times;
    QString Cwd = QStringLiteral("/");

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(FMutex); }
    QStringList Commands();
    int Connections();
    int IntruderBytes(); // what the intruder received

    // For hooks (server thread).
    void Reply(const QString& line);
    void Drop();
    QString Resolve(const QString& name) const;
    // Opens the data connection, reads until its end.
    QByteArray ReceiveData();
    void SendData(const QByteArray& data);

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
    int FIntruderBytes = 0;
};
