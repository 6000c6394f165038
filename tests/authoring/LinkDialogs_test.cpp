// The URL, image, mail address and list dialogs, driven as a user would.
#include "authoring/ImageDlg.h"
#include "authoring/LinkDialogs.h"

#include "support/QtPrint.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Draws a solid blue width-by-height picture and returns its PNG bytes. These serve both as files
// on disk and as the HTTP server's body.
QByteArray Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class LinkDialogs : public TQuillTest {};

} // namespace

TEST_F(LinkDialogs, UrlDialogReadsAndWritesTitleAndTarget) {
    TLinkHistories histories;
    histories.Urls = {"old.html"};
    // The dialog keeps the histories object, so Result writes its new entries back into this
    // local.
    TURLEingabeDialog dialog(histories);
    TRefRequest request;
    request.Caption = "Insert reference";
    request.Folder = QuillTest::Home() + u'/';
    // The dialog reads title and target from these attributes. "_TOP" matches in any case and
    // shows as "top window". The class attribute is not carried into the rebuilt attributes below.
    request.Attributes = " class=\"x\" title=\"Home\" target=\"_TOP\"";
    request.Text = "Start";
    dialog.Setup(request);
    EXPECT_EQ(dialog.windowTitle(), "Insert reference");
    EXPECT_EQ(dialog.TitleField()->text(), "Home");
    EXPECT_EQ(dialog.TargetBox()->currentText(), "top window");
    // The single history entry is the only item in the file box.
    EXPECT_EQ(dialog.FileBox()->count(), 1);
    dialog.FileBox()->setEditText("http://example.org/");
    // The copy-title button copies the link text "Start" into the title field, as the rebuilt
    // attributes show.
    dialog.findChild<QPushButton*>("btnCopyTitle")->click();
    // Target index 1 is written as "_blank".
    dialog.TargetBox()->setCurrentIndex(1);
    TRefRequest result = request;
    dialog.Result(result);
    EXPECT_EQ(result.Address, "http://example.org/");
    EXPECT_EQ(result.Text, "Start");
    EXPECT_EQ(result.Attributes, " title=\"Start\" target=\"_blank\"");
    // The new address goes in front of the older entry.
    EXPECT_EQ(histories.Urls, (QStringList{"http://example.org/", "old.html"}));
    // An address is no local file to remember.
    EXPECT_EQ(histories.LastLocalFile, "");
}

TEST_F(LinkDialogs, UrlDialogLinksToAnAnchorOfTheChosenFile) {
    const QString site = QuillTest::MakeDir("Site");
    const QString page = QuillTest::WriteFile(
        "Site/Sub/Page.html", "<a name=\"intro\">Intro</a>\n<a name=\"more\">More</a>");
    TLinkHistories histories;
    TURLEingabeDialog dialog(histories);
    TRefRequest request;
    request.Folder = site + u'/';
    request.CaseMode = tcLower;
    // With both flags false, the size put on the clipboard is a plain byte count followed by " B".
    request.SizeDecimal = false;
    request.SizeComma = false;
    dialog.Setup(request);
    // Before any file is chosen, there is nothing to read anchors from and the button is off.
    EXPECT_FALSE(dialog.AnchorButton()->isEnabled());

    // The scripted file prompt checks the request's title, start folder and first filter, then
    // answers with the page inside Sub.
    QuillTest::Prompt().ExpectFiles([site](TFileRequest& r) {
        EXPECT_EQ(r.Title, "Select local file");
        EXPECT_EQ(r.Folder, site + u'/');
        EXPECT_EQ(r.Filters.first(), "HTML document (*.htm *.html)");
        return QStringList{site + "/Sub/Page.html"};
    });
    dialog.SelectFile();
    // The chosen path becomes relative to the request folder and is lower-cased by tcLower, which
    // gives a name that is not on disk.
    EXPECT_EQ(dialog.FileBox()->currentText(), "sub/page.html");
    // The chosen file's size is on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::number(QFileInfo(page).size()) + " B");

    // The letter case mode names a file that does not exist here; with the
    // file's real name the anchors can be read.
    dialog.FileBox()->setEditText("Sub/Page.html");
    // Once the box names the file as it exists, the anchor button turns on.
    EXPECT_TRUE(dialog.AnchorButton()->isEnabled());
    // AddLocalAnchor opens a modal list and blocks. The zero-delay timer runs inside that modal
    // loop, where it inspects the list and accepts it.
    QTimer::singleShot(0, [] {
        auto* list = qobject_cast<TSelectFromListDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->windowTitle(), "Select local anchor");
        EXPECT_FALSE(list->PromptButton()->isVisible());
        ASSERT_EQ(list->List()->count(), 2);
        EXPECT_EQ(list->List()->item(1)->text(), "more (2): More");
        list->List()->setCurrentRow(1);
        list->accept();
    });
    dialog.AddLocalAnchor();
    // The chosen anchor name is appended to the file after '#'.
    EXPECT_EQ(dialog.FileBox()->currentText(), "Sub/Page.html#more");
    TRefRequest result;
    dialog.Result(result);
    // Only the part before '#' is remembered as the last local file.
    EXPECT_EQ(histories.LastLocalFile, "Sub/Page.html");
}

TEST_F(LinkDialogs, AreaModeOffersTheGivenAnchors) {
    TLinkHistories histories;
    TURLEingabeDialog dialog(histories);
    TRefRequest request;
    request.AreaMode = true;
    // The '|' marks around the given names are dropped in the list, as item 0 shows.
    request.Anchors = {"|a| (1): A", "|b| (4): B"};
    request.Title = "T";
    dialog.Setup(request);
    // In area mode the target choice is hidden.
    EXPECT_TRUE(dialog.TargetBox()->isHidden());
    EXPECT_TRUE(dialog.AnchorButton()->isEnabled());
    QTimer::singleShot(0, [] {
        auto* list = qobject_cast<TSelectFromListDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->List()->item(0)->text(), "a (1): A");
        // Accepting without moving the row takes the first entry, "a".
        list->accept();
    });
    dialog.AddLocalAnchor();
    EXPECT_EQ(dialog.FileBox()->currentText(), "#a");
    TRefRequest result = request;
    dialog.Result(result);
    // The title set on the request comes back unchanged, while the attributes stay empty.
    EXPECT_EQ(result.Title, "T");
    EXPECT_EQ(result.Attributes, "");
}

TEST_F(LinkDialogs, MailDialogJoinsNameAndBaseAndKeepsThemFirst) {
    TLinkHistories histories;
    histories.MailBases = {"@old.de"};
    TMailAdrDialog dialog(histories);
    // Setup splits the address at '@', and the base keeps its '@'.
    dialog.Setup("info@example.org");
    EXPECT_EQ(dialog.NameBox()->currentText(), "info");
    EXPECT_EQ(dialog.BaseBox()->currentText(), "@example.org");
    // A base typed without '@' gets one when the address is joined.
    dialog.BaseBox()->setEditText("example.net");
    EXPECT_EQ(dialog.Result(), "info@example.net");
    EXPECT_EQ(histories.MailNames, QStringList{"info"});
    // Names and bases are kept in separate histories, and the new base goes in front of the old
    // one.
    EXPECT_EQ(histories.MailBases, (QStringList{"@example.net", "@old.de"}));
}

TEST_F(LinkDialogs, ImageDialogMeasuresAChosenFileAndKeepsItsAttributes) {
    const QString folder = QuillTest::MakeDir("site");
    const QString png = QuillTest::WriteFile("site/pics/a.png", Png(40, 30));
    // A file with a picture extension but no picture in it, for the error path below.
    QuillTest::WriteFile("site/pics/broken.png", "not a picture");
    TLinkHistories histories;
    TImageDialog dialog(histories);
    TImageRequest request;
    request.Folder = folder + u'/';
    // alt and width fill the dialog's fields. usemap and onclick come back in the result after the
    // spacing attributes.
    request.Attributes = " alt=\"Old\" usemap=\"#m\" onclick=\"f()\" width=\"9\"";
    dialog.Setup(request);
    EXPECT_EQ(dialog.HintField()->text(), "Old");
    EXPECT_EQ(dialog.WidthField()->text(), "9");
    // With no border attribute given, the frame is 0.
    EXPECT_EQ(dialog.FrameBox()->value(), 0);

    // Choosing the PNG measures it, and the measured 40 replaces the old width 9.
    QuillTest::Prompt().ExpectFiles({png});
    dialog.SelectImage();
    EXPECT_EQ(dialog.ImageBox()->currentText(), "pics/a.png");
    EXPECT_EQ(dialog.WidthField()->text(), "40");
    EXPECT_EQ(dialog.HeightField()->text(), "30");
    EXPECT_FALSE(dialog.PreviewBox()->pixmap().isNull());

    // Left alignment brings spacing; Reset clears the fields but not the image.
    dialog.AlignBox()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the test emits it to run the alignment handler.
    // For index 1 that handler sets the horizontal spacing to 5.
    emit dialog.AlignBox()->activated(1);
    EXPECT_EQ(dialog.HSpaceBox()->value(), 5);
    TImageRequest result;
    dialog.Result(result);
    EXPECT_EQ(result.Image, "pics/a.png");
    EXPECT_EQ(result.Attributes, " alt=\"Old\" width=\"40\" height=\"30\" align=\"left\""
                                 " border=\"0\" hspace=\"5\" usemap=\"#m\" onclick=\"f()\"");
    EXPECT_EQ(histories.Images, QStringList{"pics/a.png"});
    // The chosen image's folder is remembered without a trailing '/'.
    EXPECT_EQ(histories.LastImageFolder, folder + "/pics");
    // Reset clears the fields while the chosen image stays.
    dialog.Reset();
    EXPECT_EQ(dialog.HintField()->text(), "");
    EXPECT_EQ(dialog.HSpaceBox()->value(), 0);

    // A file that is no image, and one that is missing, say so and clear the size.
    QuillTest::Prompt().ExpectFiles({folder + "/pics/broken.png"});
    // The message is queued before SelectImage, because the scripted prompt must expect it before
    // the dialog shows it.
    QuillTest::Prompt().ExpectMessage("Invalid image format!", mbOk);
    dialog.SelectImage();
    EXPECT_EQ(dialog.WidthField()->text(), "");
    // No such file exists under the folder, so measuring fails with a message.
    dialog.ImageBox()->setEditText("gone.png");
    QuillTest::Prompt().ExpectMessage("Image dimensions not available!", mbOk);
    dialog.CalculateSize();
}

TEST_F(LinkDialogs, ImageDialogMeasuresARemoteImage) {
    // One response, from 127.0.0.1 only.
    QTcpServer server;
    // Port 0 lets the system choose a free port, and serverPort reports which one.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QByteArray body = Png(12, 34);
    QObject::connect(&server, &QTcpServer::newConnection, [&server, body] {
        QTcpSocket* s = server.nextPendingConnection();
        // The first data on a connection is read and discarded as the request. The PNG is then
        // sent with its length, and the connection is closed.
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, body] {
            s->readAll();
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body);
            s->disconnectFromHost();
        });
    });
    TLinkHistories histories;
    TImageDialog dialog(histories);
    TImageRequest request;
    request.Folder = QuillTest::Home() + u'/';
    dialog.Setup(request);
    QSignalSpy loaded(&dialog, &TImageDialog::ImageLoaded);
    dialog.ImageBox()->setEditText(
        QStringLiteral("http://127.0.0.1:%1/logo.png").arg(server.serverPort()));
    dialog.CalculateSize();
    // A remote image is fetched asynchronously. CalculateSize returns while loading, and
    // ImageLoaded later reports the outcome.
    EXPECT_TRUE(dialog.Loading());
    ASSERT_TRUE(loaded.wait(10000));
    // The signal's first argument is true when the picture was loaded.
    EXPECT_TRUE(loaded.first().at(0).toBool());
    EXPECT_EQ(dialog.WidthField()->text(), "12");
    EXPECT_EQ(dialog.HeightField()->text(), "34");
}
