/*
 * Tests TImageFetcher against a tiny HTTP server on the loopback address that answers each request
 * path with a canned response. FetchNow starts one fetch, waits for the fetcher's Finished signal
 * and collects its outcome and the downloaded file's name. The fixture points TMPDIR at a fresh
 * folder, so FilesBelow can count what fetches leave behind. The tests cover successful downloads,
 * including a redirect and a path without a suffix. They also cover reported failures, including a
 * byte cap, and hostile paths and redirects, which must neither write outside the temporary folder
 * nor yield an unsafe suffix.
 */
#include "authoring/ImageFetch.h"
#include "authoring/ImageProbe.h"

#include "support/QtPrint.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Encodes a solid-colour picture of the given size as PNG bytes in memory, so the server serves a
// real image whose dimensions ProbeImage must report back.
QByteArray Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small HTTP server on 127.0.0.1: each path answers with a fixed response
// (status line and headers included); unknown paths get 404. It records the
// request lines it saw.
class TLocalHttpServer {
public:
    // Port 0 lets the system pick a free port. Each accepted socket sends its data to Serve and
    // deletes itself once the client disconnects. The socket is also the lambdas' context object,
    // so the connections end with it.
    TLocalHttpServer() {
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = FServer.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Serve(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // Uses the port chosen in the constructor; `path` must start with "/".
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(path);
    }
    // The Content-Length header and Connection: close let the client know where the body ends. An
    // empty body gives "Content-Length: 0".
    void Ok(const QByteArray& path, const QByteArray& body) {
        FReplies[path] = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                         "Content-Length: " +
                         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    // A 302 with an empty body. `location` is sent unchecked, so it may name a non-web scheme, as
    // the hostile-address test needs.
    void Redirect(const QByteArray& path, const QByteArray& location) {
        FReplies[path] = "HTTP/1.1 302 Found\r\nLocation: " + location +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    // Stores the complete response as given. This is used for a reply that has no Content-Length
    // header.
    void Raw(const QByteArray& path, const QByteArray& reply) { FReplies[path] = reply; }
    // The request lines received, in arrival order.
    QList<QByteArray> Requests;

private:
    // A request may arrive in several readyRead calls, so the bytes collect per socket until the
    // blank line that ends the headers appears. The path is the second space-separated word of the
    // first line, for example "/img/logo.png" from "GET /img/logo.png HTTP/1.1". It is looked up
    // exactly as sent, query and percent escapes included. A malformed line gives an empty path
    // and a 404. The pending entry is dropped after the single reply.
    void Serve(QTcpSocket* s) {
        QByteArray& pending = FPending[s];
        pending += s->readAll();
        if (!pending.contains("\r\n\r\n")) return;
        const QByteArray line = pending.left(pending.indexOf("\r\n"));
        Requests << line;
        const QByteArray path = line.split(' ').value(1);
        s->write(FReplies.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                                      "Connection: close\r\n\r\n"));
        s->disconnectFromHost();
        FPending.remove(s);
    }
    QTcpServer FServer;
    // Keyed by the exact request path, so "/pic.png?name=..." must be registered with its query.
    QHash<QByteArray, QByteArray> FReplies;
    QHash<QTcpSocket*, QByteArray> FPending;
};

// Started is Fetch's return value. Ok and Error are the first two arguments of the first Finished
// signal. File is the fetcher's file name read after it finished.
struct TFetchResult {
    bool Started = false;
    bool Ok = false;
    QString Error;
    QString File;
};

// The spy is created before Fetch, so a Finished emitted during the Fetch call itself is still
// counted. The count check then skips waiting. wait() runs the event loop, which also drives the
// server in this thread. If no signal arrives within 10 s, the result keeps Ok false and an empty
// File.
TFetchResult FetchNow(TImageFetcher& fetcher, const QString& address) {
    TFetchResult r;
    QSignalSpy done(&fetcher, &TImageFetcher::Finished);
    r.Started = fetcher.Fetch(address);
    if (!r.Started) return r;
    EXPECT_TRUE(done.count() > 0 || done.wait(10000)) << address.toStdString();
    if (done.isEmpty()) return r;
    r.Ok = done.first().at(0).toBool();
    r.Error = done.first().at(1).toString();
    r.File = fetcher.FileName();
    return r;
}

// Every file below `root`, with its size: what a fetch may have left behind.
QStringList FilesBelow(const QString& root) {
    QStringList out;
    // Hidden and system files are included so that no leftover goes unnoticed; sorting makes two
    // listings comparable with ==.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

class ImageFetch : public ::testing::Test {
protected:
    // Canonical paths are compared so that a symlinked temporary root still matches. The assertion
    // fails the test early if QDir::tempPath() does not follow TMPDIR.
    void SetUp() override {
        FTemp = QuillTest::MakeDir("tmp");
        FOldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", FTemp.toLocal8Bit());
        ASSERT_EQ(QDir(QDir::tempPath()).canonicalPath(), QDir(FTemp).canonicalPath());
    }
    void TearDown() override { qputenv("TMPDIR", FOldTemp); }
    QString FTemp;
    QByteArray FOldTemp;
};

} // namespace

// /noext must keep no suffix. /moved.png is followed to /img/logo.png, so its file holds the 40×30
// picture.
TEST_F(ImageFetch, RemoteImageIsFetchedAndMeasured) {
    TLocalHttpServer server;
    server.Ok("/img/logo.png", Png(40, 30));
    server.Ok("/noext", Png(7, 9));
    server.Redirect("/moved.png", server.Url("/img/logo.png").toUtf8());
    TImageFetcher fetcher;

    struct TCase {
        const char* Path;
        QSize Size;
        const char* Suffix;
    } cases[] = {
        {"/img/logo.png", {40, 30}, "png"},
        {"/noext", {7, 9}, ""},
        {"/moved.png", {40, 30}, "png"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        const TFetchResult r = FetchNow(fetcher, server.Url(QLatin1String(c.Path)));
        ASSERT_TRUE(r.Started);
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_TRUE(r.File.startsWith(FTemp + u'/')) << r.File.toStdString();
        EXPECT_EQ(QFileInfo(r.File).suffix(), QLatin1String(c.Suffix));
        const TImageProbe probe = ProbeImage(r.File);
        EXPECT_TRUE(probe.Ok);
        EXPECT_EQ(probe.Size, c.Size);
    }
    // One file at a time: the last fetch's, removed with the fetcher.
    EXPECT_EQ(FilesBelow(FTemp).size(), 1);
    // The test expects any new Fetch call, even one the fetcher refuses, to delete the previous
    // download.
    const QString last = fetcher.FileName();
    fetcher.Fetch(QStringLiteral("ftp://127.0.0.1/x.png"));
    EXPECT_FALSE(QFileInfo::exists(last));
}

// With a cap of 1000 bytes, /big.png announces 4096 bytes in its header and /stream.png sends 5000
// bytes without a length. Both must fail, as must a 404 and an empty body. After each failure
// FileName must be empty.
TEST_F(ImageFetch, FailuresAreReported) {
    TLocalHttpServer server;
    server.Ok("/empty.png", QByteArray());
    server.Ok("/big.png", QByteArray(4096, 'x'));
    server.Ok("/text.png", "not an image");
    // No length given: the cap applies while the data arrives.
    server.Raw("/stream.png",
               "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(5000, 'y'));
    TImageFetcher fetcher;
    fetcher.SetMaxBytes(1000);

    for (const char* path : {"/missing.png", "/empty.png", "/big.png", "/stream.png"}) {
        SCOPED_TRACE(path);
        const TFetchResult r = FetchNow(fetcher, server.Url(QLatin1String(path)));
        ASSERT_TRUE(r.Started);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Error.isEmpty());
        EXPECT_TRUE(fetcher.FileName().isEmpty());
    }
    // The fetcher does not look at the content: the text download succeeds, and only ProbeImage
    // rejects it.
    const TFetchResult text = FetchNow(fetcher, server.Url("/text.png"));
    ASSERT_TRUE(text.Ok);
    const TImageProbe probe = ProbeImage(text.File);
    EXPECT_FALSE(probe.Ok);
    EXPECT_EQ(probe.Error, "Invalid image format!");

    // Only web addresses are fetched at all.
    for (const char* address : {"file:///etc/hostname", "ftp://127.0.0.1/a.png", "img/a.png",
                                "http://", "data:image/png;base64,AAAA"})
        EXPECT_FALSE(fetcher.Fetch(QLatin1String(address))) << address;
    // This includes the text.png download, which the refused Fetch calls above were expected to
    // remove.
    EXPECT_TRUE(FilesBelow(FTemp).isEmpty());
}

// Percent-encoded slashes and a "../" in the query must neither change the file's folder nor
// supply its suffix. Redirects to file: and ftp: must start but end with an error.
TEST_F(ImageFetch, HostileAddressesWriteNothingOutsideTheTemporaryFolder) {
    TLocalHttpServer server;
    const QByteArray png = Png(3, 2);
    for (const QByteArray& path :
         {QByteArray("/a/..%2F..%2Fescape.png"), QByteArray("/pic.png?name=../../../escape.sh"),
          QByteArray("/x.png%2F..%2F..%2Fescape"), QByteArray("/long.abcdef"),
          QByteArray("/dots..")})
        server.Ok(path, png);
    server.Redirect("/to-file.png", "file:///etc/passwd");
    server.Redirect("/to-ftp.png", "ftp://127.0.0.1/x.png");

    // Listing the test's home before and after shows whether any fetch wrote somewhere other than
    // the temporary folder, which lies inside it.
    const QString home = QuillTest::Home();
    const QStringList before = FilesBelow(home);
    TImageFetcher fetcher;
    struct TCase {
        const char* Address;
        bool Ok;
        const char* Suffix;
    } cases[] = {
        {"/a/..%2F..%2Fescape.png", true, "png"},
        {"/pic.png?name=../../../escape.sh", true, "png"},
        {"/x.png%2F..%2F..%2Fescape", true, ""},
        {"/long.abcdef", true, ""},
        {"/dots..", true, ""},
        {"/to-file.png", false, ""},
        {"/to-ftp.png", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Address);
        const TFetchResult r = FetchNow(fetcher, server.Url(QLatin1String(c.Address)));
        ASSERT_TRUE(r.Started);
        EXPECT_EQ(r.Ok, c.Ok) << r.Error.toStdString();
        if (!c.Ok) continue;
        EXPECT_EQ(QFileInfo(r.File).canonicalPath(), QDir(FTemp).canonicalPath());
        EXPECT_EQ(QFileInfo(r.File).suffix(), QLatin1String(c.Suffix));
        EXPECT_TRUE(ProbeImage(r.File).Ok);
    }
    // Nothing new anywhere in the test's home but the one file in the temporary folder.
    QStringList after = FilesBelow(home);
    // Files inside the temporary folder are taken out, leaving only files elsewhere to compare.
    after.removeIf([this](const QString& f) { return f.startsWith(FTemp + u'/'); });
    EXPECT_EQ(after, before);
    EXPECT_LE(FilesBelow(FTemp).size(), 1);

    // Case is kept ("JPEG"). A trailing slash, an encoded slash or a space gives no suffix, as do
    // the six letters of "/long.abcdef" and the bare dots of "/dots.." above.
    EXPECT_EQ(TImageFetcher::SafeSuffix(QUrl("http://h/a.JPEG")), "JPEG");
    EXPECT_EQ(TImageFetcher::SafeSuffix(QUrl("http://h/a.png/")), "");
    EXPECT_EQ(TImageFetcher::SafeSuffix(QUrl("http://h/a.p%2Fg")), "");
    EXPECT_EQ(TImageFetcher::SafeSuffix(QUrl("http://h/a.we bp")), "");
}
