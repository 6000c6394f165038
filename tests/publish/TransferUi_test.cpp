// The transfer dialog, the status window and the controller that the main
// window calls: what the user chooses and sees, the questions, the log
// switch, stopping a run from the status window, and the refusals.
#include "TransferTestKit.h"
#include "ftp/FtpTestServers.h"

#include "foundation/AppPaths.h"
#include "foundation/IniFileUtils.h"
#include "projects/PasswordPrompt.h"
#include "publish/Prgrss.h"
#include "publish/TransferController.h"
#include "publish/TransferDlg.h"
#include "publish/TransferStat.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include "common/HListBox.h"

using namespace TransferKit;

namespace {

// ------------------------------------------------------------------ dialog

TEST(TransferDialog, StartsWithChangedFilesWithoutCurrentFile) {
    // With an empty current file and request 0, the dialog opens on mode 4, the changed files, as
    // the checks below show.
    TTransferDialog dlg;
    const QString root = QuillTest::MakeDir(QStringLiteral("site"));
    // The destination has no '|', so the caption reads "Path:" rather than "Server:". The "a,b"
    // history fills the folder box with two entries, and that box stays disabled while mode 4 is
    // checked.
    dlg.Prepare(QStringLiteral("/srv/www"), root, QString(), QStringLiteral("a,b"), QString(), 0,
                QPoint(10, 10));
    EXPECT_TRUE(dlg.rbTransferMode4->isChecked());
    EXPECT_EQ(dlg.lblServerCaption->text(), "Path:");
    EXPECT_TRUE(dlg.lblDirCaption->isHidden());
    EXPECT_EQ(dlg.edPath->count(), 2);
    EXPECT_FALSE(dlg.edPath->isEnabled());
    EXPECT_TRUE(dlg.cbSync->isEnabled());
    EXPECT_EQ(dlg.edFilter->currentText(), "*.*");
    // Sync is checked by hand, so the request comes back as the mode, 4, plus 16 for the sync
    // flag.
    dlg.cbSync->setChecked(true);
    QString filter, subDirs, file;
    int request = -1;
    dlg.TakeResult(filter, subDirs, file, request);
    EXPECT_EQ(request, 4 + 16);
    EXPECT_EQ(filter, "*.*");
}

// Each case runs on a fresh dialog, so no choice carries over from the case before it.
TEST(TransferDialog, RequestsFromTheChoices) {
    const QString root = QuillTest::MakeDir(QStringLiteral("site"));
    QuillTest::MakeDir(QStringLiteral("site/sub"));
    const QString file = QuillTest::WriteFile(QStringLiteral("site/sub/page.html"), "x");
    struct TCase {
        // A pointer to member lets one table name a different radio button per case; it is applied
        // with .* to the dialog.
        QRadioButton* TTransferDialog::*Button;
        bool Sync, Overwrite;
        int Expected;
    };
    // The expected requests add 16 where sync stays checked and 32 where overwrite is checked.
    // Mode 0 stays 0 even with sync checked.
    const TCase cases[] = {
        {&TTransferDialog::rbTransferMode0, true, false, 0}, // no sync for one file
        {&TTransferDialog::rbTransferMode1, true, false, 1 + 16},
        {&TTransferDialog::rbTransferMode2, false, true, 10 + 32},
        {&TTransferDialog::rbTransferMode4, true, true, 4 + 16 + 32},
    };
    for (const TCase& c : cases) {
        TTransferDialog dlg;
        // Here the destination has the "host|path" form: the part before the bar is shown as the
        // server, and the current file is shown relative to the project root.
        dlg.Prepare(QStringLiteral("ftp.example.org|/www"), root, QString(), QString(), file, 0,
                    QPoint(10, 10));
        EXPECT_EQ(dlg.lblServerCaption->text(), "Server:");
        EXPECT_EQ(dlg.lblServer->text(), "ftp.example.org");
        EXPECT_EQ(dlg.lblFile->text(), "sub/page.html");
        (dlg.*c.Button)->click();
        dlg.cbSync->setChecked(c.Sync);
        dlg.cbOverwrite->setChecked(c.Overwrite);
        // name starts as the current file, and TakeResult leaves it unchanged in all four modes.
        QString filter, subDirs, name = file;
        int request = -1;
        dlg.TakeResult(filter, subDirs, name, request);
        EXPECT_EQ(request, c.Expected);
        EXPECT_EQ(name, file);
    }
}

TEST_F(TQuillTest, TransferDialogChosenFolderFilterHistoryAndMissingFolder) {
    const QString root = QuillTest::MakeDir(QStringLiteral("site"));
    QuillTest::MakeDir(QStringLiteral("site/docs"));
    const QString file = QuillTest::WriteFile(QStringLiteral("site/index.html"), "x");
    // The filter history is read from and written to this ini file below the home folder.
    const QString ini = QuillTest::Home() + QStringLiteral("/quill.ini");
    {
        TTransferDialog dlg;
        dlg.LoadFromIni(ini);
        // Request 3 + 8 opens the dialog on mode 3 with the sub-folder box checked. No folder is
        // typed yet, so the folder label shows "<root>".
        dlg.Prepare(QStringLiteral("/srv/www"), root, QString(), QStringLiteral("old"), file, 3 + 8,
                    QPoint(10, 10));
        EXPECT_EQ(dlg.edPath->currentText(), "");
        EXPECT_EQ(dlg.lblDir->text(), "<root>");
        EXPECT_TRUE(dlg.rbTransferMode3->isChecked());
        EXPECT_TRUE(dlg.cbSubDir->isChecked());
        EXPECT_TRUE(dlg.edFilter->isEnabled());

        // Start is refused while the folder does not exist.
        dlg.edPath->setEditText(QStringLiteral("nothing"));
        // The box is scripted before accept so the refusal is answered with OK instead of
        // blocking; accept then leaves the result unaccepted.
        QuillTest::Prompt().ExpectMessage(QStringLiteral("not found!"), mbOk);
        dlg.accept();
        EXPECT_NE(dlg.result(), QDialog::Accepted);

        dlg.edPath->setEditText(QStringLiteral("docs"));
        dlg.edFilter->setEditText(QStringLiteral("*.html"));
        QString filter, subDirs, name;
        int request = -1;
        // The typed folder comes back as a full path with a trailing slash, and the folder history
        // gets "docs" placed before the older "old".
        dlg.TakeResult(filter, subDirs, name, request);
        EXPECT_EQ(request, 3 + 8);
        EXPECT_EQ(filter, "*.html");
        EXPECT_EQ(name, root + QStringLiteral("/docs/"));
        EXPECT_EQ(subDirs, "docs,old");
        // "*.*" is never remembered.
        dlg.edFilter->setEditText(QStringLiteral("*.*"));
        dlg.TakeResult(filter, subDirs, name, request);
        EXPECT_EQ(filter, "*.*");
    }
    // The dialog lived in its own block, so it is destroyed before the ini file is read back. The
    // file holds "*.html" as the only entry, with no second entry for "*.*".
    const TUnicodeIniFile read = TUnicodeIniFile::CreateForRead(ini);
    EXPECT_EQ(
        read.ReadString(QStringLiteral("TransferFilter"), QStringLiteral("History0"), QString()),
        "*.html");
    EXPECT_FALSE(read.ValueExists(QStringLiteral("TransferFilter"), QStringLiteral("History1")));
}

// ----------------------------------------------------------- status window

TEST(TransferStatusWindow, OutcomeTexts) {
    // Stopped, Deleted and Copied are passed to ResultText, and a Deleted of -1 marks a failed
    // run.
    struct TCase {
        bool Stopped;
        int Deleted, Copied;
        const char* Text;
        bool Error;
    };
    // A stop wins over both the counts and the -1 failure. Only the unstopped -1 case sets the
    // error flag.
    const TCase cases[] = {
        {false, 0, 0, "Nothing to do!", false},
        {false, 0, 3, "3 file(s) copied", false},
        {false, 2, 0, "2 file(s) deleted!", false},
        {false, 2, 3, "2 file(s) deleted\r\n3 file(s) copied!", false},
        {false, -1, 3, "Error during file transfer!", true},
        {true, 2, 3, "Canceled by user!", false},
        {true, -1, 0, "Canceled by user!", false},
    };
    // error starts as the opposite of the expected value, so each case proves that ResultText
    // writes the flag rather than leaving it as it was.
    for (const TCase& c : cases) {
        bool error = !c.Error;
        EXPECT_EQ(TTransferStatus::ResultText(c.Stopped, c.Deleted, c.Copied, &error), c.Text);
        EXPECT_EQ(error, c.Error) << c.Text;
    }
    // The total comes first: 3 MB in all with 1536 KB done reads "1.5 MB of 3.0 MB copied", with
    // one decimal for megabytes; 999 bytes stay in bytes.
    EXPECT_EQ(TTransferStatus::ProgressText(3 * 1024 * 1024, 1536 * 1024),
              "1.5 MB of 3.0 MB copied");
    EXPECT_EQ(TTransferStatus::SizeText(999), "999 B");
}

TEST(TransferStatusWindow, CancelThenFinalState) {
    TTransferStatus w;
    w.WaitForOk = false;
    int cancels = 0;
    // Counting CancelRequested tells the first click, a cancel, apart from the second, which only
    // closes.
    QObject::connect(&w, &TTransferStatus::CancelRequested, [&] { ++cancels; });
    w.ShowWindow(QStringLiteral("FTP: host"), QStringLiteral("Trying to connect"),
                 QStringLiteral("/www"));
    EXPECT_EQ(w.windowTitle(), "FTP: host");
    EXPECT_EQ(w.Button->text(), "Cancel");
    // StartSync adds a "Delete files:" line; StartCopy takes its place while nothing else has been
    // logged.
    w.StartSync();
    w.StartCopy();
    EXPECT_EQ(w.lbxLog->count(), 1); // the single "Delete files:" line gave way
    // SetStatus adds the file as a new line indented by two spaces, after the single line at index
    // 0.
    w.SetStatus(QStringLiteral("index.html"));
    EXPECT_EQ(w.lbxLog->item(1)->text(), "  index.html");
    // The bar shows done over total as a percentage: 50 of 200 gives 25.
    w.UpdateProgress(200, 50);
    EXPECT_EQ(w.pbTransfer->Position(), 25);
    // The first click while running emits CancelRequested and marks the window stopped.
    w.Button->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(w.Stopped());
    // Because the window was stopped, CloseWindow shows the cancel text whatever counts it is
    // given, and the button turns into OK.
    w.CloseWindow(0, 5);
    EXPECT_TRUE(w.Finished());
    EXPECT_EQ(w.StatusLabel->text(), "Canceled by user!");
    EXPECT_EQ(w.Button->text(), "OK");
    // Clicking OK on a finished window only hides it; the cancel count stays at 1.
    w.Button->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(w.isVisible());
}

TEST(TransferStatusWindow, OverallProgressAndTimeLeft) {
    TTransferStatus w;
    w.WaitForOk = false;
    int64_t now = 0;
    // The clock is injected in milliseconds, so speed and time left come from the values set here,
    // not from real time.
    w.Clock = [&] { return now; };
    w.ShowWindow(QStringLiteral("FTP: host"), QStringLiteral("Trying to connect"),
                 QStringLiteral("/www"));
    // Before the copy phase is counted there is no overall bar.
    EXPECT_TRUE(w.pbTotal->isHidden());
    EXPECT_EQ(w.TotalLabel->text(), "");
    w.StartCopy();
    // SetTotal with 4 files and 4 MB shows the overall bar and a zeroed line. Time left stays
    // blank until something has been sent.
    w.SetTotal(4, 4 * 1024 * 1024);
    EXPECT_FALSE(w.pbTotal->isHidden());
    EXPECT_EQ(w.TotalLabel->text(), "0 of 4 files, 0 B of 4.0 MB");
    EXPECT_EQ(w.TimeLabel->text(), "");
    // A skipped file counts as done but says nothing about the speed.
    now = 2000;
    // One of the four megabytes is done, so the overall bar is at 25 percent.
    w.FileHandled(1024 * 1024, false);
    EXPECT_EQ(w.pbTotal->Position(), 25);
    EXPECT_EQ(w.TimeLabel->text(), "");
    // 1 MB sent in 4 s in all: the 2 MB left take 8 s more.
    now = 4000;
    // The 512 KB reported for the file in flight is dropped once FileHandled counts the whole
    // file. The totals then read 2 files, 2.0 MB, 50 percent.
    w.UpdateProgress(1024 * 1024, 512 * 1024);
    w.FileHandled(1024 * 1024, true);
    EXPECT_EQ(w.TotalLabel->text(), "2 of 4 files, 2.0 MB of 4.0 MB");
    EXPECT_EQ(w.pbTotal->Position(), 50);
    // Only the sent megabyte counts toward the speed, over 4 s from the clock's zero: 0.25 MB/s,
    // so the 2 MB left take 8 s, shown as m:ss.
    EXPECT_EQ(w.TimeLabel->text(), "Time left: 0:08");
    // The file being sent counts with its bytes so far.
    w.UpdateProgress(1024 * 1024, 512 * 1024);
    EXPECT_EQ(w.TotalLabel->text(), "2 of 4 files, 2.5 MB of 4.0 MB");
    // Files and bytes never go past the total.
    for (int i = 0; i < 5; ++i)
        w.FileHandled(2 * 1024 * 1024, true);
    // Five more 2 MB files would make 7 files and 12 MB. Both are clamped to the totals, and the
    // bar stops at 100.
    EXPECT_EQ(w.TotalLabel->text(), "4 of 4 files, 4.0 MB of 4.0 MB");
    EXPECT_EQ(w.pbTotal->Position(), 100);
    // The next run starts without the last one's figures.
    w.CloseWindow(0, 4);
    w.ShowWindow(QStringLiteral("FTP: host"), QStringLiteral("Trying to connect"),
                 QStringLiteral("/www"));
    // CloseWindow followed by a new ShowWindow resets the overall figures, so the bar is hidden
    // and the line is empty.
    EXPECT_TRUE(w.pbTotal->isHidden());
    EXPECT_EQ(w.TotalLabel->text(), "");
}

TEST(TransferStatusWindow, LongPathsAreShortenedInTheMiddle) {
    TTransferStatus w;
    w.WaitForOk = false;
    // The 200-character folder name makes the path far wider than the label.
    const QString path = QStringLiteral("/srv/www/") + QString(200, u'x') + QStringLiteral("/end");
    w.ShowWindow(QStringLiteral("FTP: host"), QStringLiteral("Copying to"), path);
    const QString shown = w.DestLabel->text();
    // The label keeps the start and the end of the path and drops characters from the middle.
    EXPECT_TRUE(shown.startsWith(QLatin1String("/srv/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QLatin1String("/end"))) << shown.toStdString();
    EXPECT_LT(shown.size(), path.size());
    // A wider window shows more of it.
    w.resize(w.width() + 300, w.height());
    // The shortened text is computed again on resize, so 300 more pixels let more characters
    // through.
    EXPECT_GT(w.DestLabel->text().size(), shown.size());
}

// -------------------------------------------------------------- controller

class THostStub final : public TTransferHost {
public:
    // Tests set these fields before a command and read them afterwards; each override below just
    // returns or records them.
    QWidget Window;
    TProjectInfo Project;
    TAppPaths PathsOfTest;
    QString ActiveDocument;
    QStringList Changed;
    bool UseLog = true;
    // Counts calls to SaveChangedDocuments; each Transfer here saves once before its run.
    int Saves = 0;
    bool SaveSucceeds = true;
    QString NamedBySave; // a new document that the save gives this name
    // Records every BusyChanged call in order. A whole run gives {true, false}, and a command that
    // starts no run leaves it empty.
    QList<bool> BusyStates;

    QWidget* HostWindow() override { return &Window; }
    TProjectInfo* ActiveProject() override { return &Project; }
    QString ActiveDocumentName() override { return ActiveDocument; }
    void MarkChangedDocuments() override {}
    QStringList ChangedDocumentFiles() override { return Changed; }
    // A successful save appends NamedBySave to Changed, so a controller that reads the list after
    // saving sees the new name.
    bool SaveChangedDocuments() override {
        ++Saves;
        if (SaveSucceeds && !NamedBySave.isEmpty()) Changed << NamedBySave;
        return SaveSucceeds;
    }
    const TAppPaths& AppPaths() override { return PathsOfTest; }
    TFtpTlsSettings TlsSettings() override { return TFtpTlsSettings(); }
    bool UseLogFile() override { return UseLog; }
    void SetUseLogFile(bool on) override { UseLog = on; }
    void BusyChanged(bool busy) override { BusyStates << busy; }
    // With no Asker set, the stub falls back to NoPasswordAsker().
    TPasswordAsker& Passwords() override { return Asker ? *Asker : NoPasswordAsker(); }
    TPasswordAsker* Asker = nullptr;
};

class TScriptedAsker final : public TPasswordAsker {
public:
    QStringList Prompts;
    TPasswordAnswer Answer = paOk;
    QString Password;
    // Records the title and prompt joined by '|', hands back the scripted password and returns the
    // scripted answer, whatever was asked.
    TPasswordAnswer AskPassword(const QString& title, const QString& prompt,
                                QString& password) override {
        Prompts << title + u'|' + prompt;
        password = Password;
        return Answer;
    }
};

class TransferController : public TQuillTest {
protected:
    void SetUp() override {
        // Each test gets a project folder "site" and a destination, "published", beside it below
        // home. The project uses tmDirect and has its own log file.
        site = QuillTest::MakeDir(QStringLiteral("site"));
        dest = QuillTest::Home() + QStringLiteral("/published");
        host.Project.ProjFileName = QuillTest::Home() + QStringLiteral("/p.prj");
        host.Project.ProjPath = site + u'/';
        host.Project.TransferMode = tmDirect;
        host.Project.RemotePath = dest;
        host.PathsOfTest.LogName = QuillTest::Home() + QStringLiteral("/quill.log");
        host.Window.setWindowTitle(QStringLiteral("Quill (Version 0.1.0)"));
        controller = std::make_unique<TTransferController>(host);
        // Turned off so that runs end without waiting for a confirmation; one test turns it back
        // on.
        controller->ConfirmAtEnd = false;
        // Replaces the dialog. It records what the controller offered, then answers with the "*.*"
        // filter and the fixture's answer. A negative answer acts as a cancelled dialog.
        controller->AskRequest = [this](const QString& d, const QString& root, QString& filter,
                                        QString& subDirs, QString& fileName, int& request, QPoint) {
            ++asked;
            askedDest = d;
            askedRoot = root;
            askedRequest = request;
            filter = QStringLiteral("*.*");
            request = answer;
            (void)subDirs;
            (void)fileName;
            return answer >= 0;
        };
    }
    void TearDown() override { TQuillTest::TearDown(); }
    QString FinalText() const { return controller->StatusWindow()->StatusLabel->text(); }
    // A command returns once its run has started; this waits for its end.
    void Run(void (TTransferController::*command)()) {
        (controller.get()->*command)();
        QElapsedTimer timer;
        timer.start();
        // Events are pumped so the worker's results reach the UI thread. The loop gives up after
        // 60 s, so a hung run fails instead of blocking.
        while (controller->Busy() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_FALSE(controller->Busy()) << "the run did not end";
    }

    // The project sends index.html to "/www" on a server of the test.
    void PublishToFtpServer(int port, bool tls) {
        Put(site, QStringLiteral("index.html"), "home");
        host.Project.TransferMode = tmFtp;
        host.Project.Host = QStringLiteral("127.0.0.1");
        host.Project.Port = port;
        host.Project.Username = QStringLiteral("test");
        host.Project.Passive = true;
        // Only the TLS case sets SecureMode to 2; each test supplies the password itself.
        if (tls) host.Project.SecureMode = 2;
        host.Project.RemotePath = QStringLiteral("/www");
    }

    THostStub host;
    std::unique_ptr<TTransferController> controller;
    QString site, dest;
    // The request AskRequest returns; -1 stands for a cancelled dialog.
    int answer = 10;
    int asked = 0;
    int askedRequest = -1;
    QString askedDest, askedRoot;
};

TEST_F(TransferController, PublishesOnAWorkerAndLogs) {
    Put(site, QStringLiteral("index.html"), "home");
    Put(site, QStringLiteral("css/site.css"), "css");
    // With no active document, Transfer asks once, offering the destination and request 4.
    Run(&TTransferController::Transfer);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedDest, dest);
    EXPECT_EQ(askedRequest, 4); // no document: "All changed files"
    // The changed documents are saved once, before the run starts.
    EXPECT_EQ(host.Saves, 1);
    EXPECT_EQ(Tree(dest), (QStringList{"css/site.css", "index.html"}));
    EXPECT_EQ(FinalText(), "2 file(s) copied");
    EXPECT_FALSE(controller->Busy());
    EXPECT_EQ(host.BusyStates, (QList<bool>{true, false}));
    // ReadLog drops only the split's final empty string. The log ends with a blank line after
    // "Finished: ", which is why that line is second to last.
    const QStringList log = ReadLog(host.PathsOfTest.LogName);
    ASSERT_GE(log.size(), 4);
    EXPECT_TRUE(log[0].startsWith(QLatin1String("Quill (Vers. ")));
    EXPECT_TRUE(log[1].startsWith(QLatin1String("Transfer files to server: ")));
    // The count line appears in the log indented by four spaces.
    EXPECT_TRUE(log.contains(QStringLiteral("    2 file(s) copied")));
    EXPECT_TRUE(log[log.size() - 2].startsWith(QLatin1String("Finished: ")));

    // "&Off": later runs write no log at all.
    QMenu* menu = controller->CreateLogMenu(&host.Window);
    // The menu action is found by object name, and triggering it stores false through
    // SetUseLogFile.
    menu->findChild<QAction*>(QStringLiteral("itmNoLog"))->trigger();
    EXPECT_FALSE(host.UseLog);
    QFile::remove(host.PathsOfTest.LogName);
    // Only index.html gets a newer time, 60 s after T0, so it alone counts as changed and one file
    // is copied.
    SetTime(site + QStringLiteral("/index.html"), 60);
    Run(&TTransferController::Transfer);
    EXPECT_EQ(FinalText(), "1 file(s) copied");
    EXPECT_FALSE(QFileInfo::exists(host.PathsOfTest.LogName));
    // ShowLog finds no log file and shows the scripted not-found box.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("Log file not found!"), mbOk);
    controller->ShowLog();
}

TEST_F(TransferController, TheDialogStartsOnTheLastChoiceWithoutItsRiskyOptions) {
    Put(site, QStringLiteral("index.html"), "home");
    // The first answer adds sync and overwrite to "all files" with sub-folders.
    answer = selAllFiles | TransferSubDirsBit | TransferSyncBit | TransferOverwriteBit;
    Run(&TTransferController::Transfer);
    EXPECT_EQ(askedRequest, selChangedDocs);
    Run(&TTransferController::Transfer);
    // The selection comes back; synchronising and overwriting do not.
    EXPECT_EQ(askedRequest, selAllFiles | TransferSubDirsBit);
    answer = -1; // a cancelled dialog changes nothing
    Run(&TTransferController::Transfer);
    EXPECT_EQ(askedRequest, selAllFiles | TransferSubDirsBit);
    // A second cancel in a row again shows the remembered choice.
    Run(&TTransferController::Transfer);
    EXPECT_EQ(askedRequest, selAllFiles | TransferSubDirsBit);
}

TEST(TransferDialog, FocusStartsOnTheCheckedChoice) {
    const QString root = QuillTest::MakeDir(QStringLiteral("site"));
    const QString file = QuillTest::WriteFile(QStringLiteral("site/page.html"), "x");
    // One pass for each of three selections, each on a fresh dialog.
    for (int request : {int(selChosenDir), int(selChangedDocs), int(selCurrentDir)}) {
        TTransferDialog dlg;
        dlg.Prepare(QStringLiteral("/srv/www"), root, QString(), QString(), file, request,
                    QPoint(10, 10));
        dlg.show();
        // The dialog is made the active window so that focusWidget reports its focus rather than
        // null.
        QApplication::setActiveWindow(&dlg);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        auto* radio = qobject_cast<QRadioButton*>(focus);
        ASSERT_NE(radio, nullptr) << request;
        EXPECT_TRUE(radio->isChecked()) << request;
        dlg.hide();
    }
}

TEST_F(TransferController, RefusalsAndQuestions) {
    Put(site, QStringLiteral("index.html"), "home");
    // A document outside the project.
    host.ActiveDocument = QuillTest::WriteFile(QStringLiteral("elsewhere/x.html"), "x");
    // The refusal ends the command before AskRequest, so the dialog is never asked.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("is not part of project"), mbOk);
    Run(&TTransferController::Transfer);
    EXPECT_EQ(asked, 0);
    host.ActiveDocument.clear();

    // The project folder as destination.
    host.Project.RemotePath = site;
    // A destination equal to the project folder is refused by both commands before any log is
    // written and before anything is deleted.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("must be an absolute path outside"), mbOk);
    Run(&TTransferController::Transfer);
    EXPECT_FALSE(QFileInfo::exists(host.PathsOfTest.LogName));
    QuillTest::Prompt().ExpectMessage(QStringLiteral("must be an absolute path outside"), mbOk);
    Run(&TTransferController::DeleteRemoteDirectory);
    EXPECT_EQ(Tree(site), QStringList{"index.html"});
    host.Project.RemotePath = dest;

    // Deleting asks first, with No as the default answer.
    Put(dest, QStringLiteral("old.html"), "old");
    // The callback sees the whole request. Answering with its default button means No, so the
    // destination keeps old.html.
    QuillTest::Prompt().ExpectMessage([&](const TMessageRequest& r) {
        EXPECT_EQ(r.Text, QStringLiteral("Delete whole directory: \r\n") + dest + u'?');
        EXPECT_EQ(r.DefaultButton, mbNo);
        return r.DefaultButton;
    });
    Run(&TTransferController::DeleteRemoteDirectory);
    EXPECT_EQ(Tree(dest), QStringList{"old.html"});
    QuillTest::Prompt().ExpectMessage(QStringLiteral("Delete whole directory"), mbYes);
    Run(&TTransferController::DeleteRemoteDirectory);
    // With Yes the whole destination folder is removed, and its one file is counted as deleted.
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_EQ(FinalText(), "1 file(s) deleted!");

    // A log that cannot be written is reported once; the run goes on.
    host.PathsOfTest.LogName = QStringLiteral("/dev/full");
    // Every write to /dev/full fails. The box is scripted only once, and index.html is still
    // copied into the destination removed above.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("The transfer log could not be written"),
                                      mbOk);
    Run(&TTransferController::Transfer);
    EXPECT_EQ(FinalText(), "1 file(s) copied");
}

TEST_F(TransferController, CancelFromTheStatusWindowStopsTheWorker) {
    Put(site, QStringLiteral("a.html"), "a");
    // At 96 MB, big.png's copy takes long enough for the cancel to land while it runs. a.html is
    // sent first, and z.html never is.
    Put(site, QStringLiteral("big.png"), QByteArray(96 * 1024 * 1024, 'b'));
    Put(site, QStringLiteral("z.html"), "z");
    TTransferStatus* status = controller->StatusWindow();
    int again = 0;
    // The hook fires on each new status line but acts only when big.png's line appears, while the
    // worker is busy with it.
    QObject::connect(status->lbxLog->model(), &QAbstractItemModel::rowsInserted, status, [&] {
        if (status->lbxLog->item(status->lbxLog->count() - 1)->text() != "  big.png") return;
        // F9 again while busy does nothing; Cancel stops the worker.
        const int before = asked;
        // A second Transfer while busy must not open the dialog; again records how many more times
        // AskRequest ran.
        controller->Transfer();
        again = asked - before;
        EXPECT_TRUE(controller->Busy());
        status->Button->click();
    });
    Run(&TTransferController::Transfer);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(FinalText(), "Canceled by user!");
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/z.html")));
    // Either the copy was cut short and left nothing, or it had just ended.
    const QStringList left = Tree(dest);
    // In either case no partial big.png is left: if it is present, it has its full size.
    EXPECT_TRUE(left == QStringList{"a.html"} || left == (QStringList{"a.html", "big.png"}))
        << left.join(u',').toStdString();
    if (left.contains(QStringLiteral("big.png"))) {
        EXPECT_EQ(QFileInfo(dest + QStringLiteral("/big.png")).size(), 96 * 1024 * 1024);
    }

    // Without the hook, the next run completes, and all three files end up at the destination.
    QObject::disconnect(status->lbxLog->model(), nullptr, status, nullptr);
    Run(&TTransferController::Transfer);
    EXPECT_EQ(Tree(dest), (QStringList{"a.html", "big.png", "z.html"}));
}

TEST_F(TransferController, StopAndWaitDuringARunEndsItBeforeReturning) {
    Put(site, QStringLiteral("a.html"), "a");
    Put(site, QStringLiteral("big.png"), QByteArray(96 * 1024 * 1024, 'b'));
    Put(site, QStringLiteral("z.html"), "z");
    TTransferStatus* status = controller->StatusWindow();
    int finished = 0;
    QObject::connect(controller.get(), &TTransferController::RunFinished, [&] { ++finished; });
    std::optional<bool> stopped;
    bool busyAfter = true;
    qint64 waitedMs = -1;
    QObject::connect(status->lbxLog->model(), &QAbstractItemModel::rowsInserted, status, [&] {
        // The stopped guard makes StopAndWait run only once, on the first big.png line.
        if (stopped || status->lbxLog->item(status->lbxLog->count() - 1)->text() != "  big.png")
            return;
        QElapsedTimer timer;
        timer.start();
        // StopAndWait is called on the UI thread from inside the event handler. It must stop the
        // worker and handle the run's end before it returns, within the 10 s limit.
        stopped = controller->StopAndWait(10000);
        waitedMs = timer.elapsed();
        busyAfter = controller->Busy();
    });
    controller->ConfirmAtEnd = true; // a program-side stop never waits for "OK"
    Run(&TTransferController::Transfer);
    ASSERT_TRUE(stopped.has_value()) << "the run ended before it could be stopped";
    EXPECT_TRUE(*stopped);
    EXPECT_FALSE(busyAfter) << "the end of the run was handled before StopAndWait returned";
    EXPECT_LT(waitedMs, 5000);
    // The end is reported exactly once: one RunFinished, and a single false in BusyStates.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(host.BusyStates, (QList<bool>{true, false}));
    EXPECT_EQ(FinalText(), "Canceled by user!");
    // Though ConfirmAtEnd is on, a stop from the program does not leave the status window modal.
    EXPECT_FALSE(status->isModal());
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/z.html")));
    // Nothing runs: StopAndWait has nothing to wait for.
    EXPECT_TRUE(controller->StopAndWait(0));
}

TEST_F(TransferController, AFailedSaveEndsTheCommandAndNewNamesAreSent) {
    Put(site, QStringLiteral("index.html"), "home");
    Put(site, QStringLiteral("other.html"), "other");
    // The failed save stops the command before any run, so BusyChanged is never called and the
    // destination is never created.
    host.Changed = {site + QStringLiteral("/index.html")};
    answer = selChangedDocs;
    host.SaveSucceeds = false;
    Run(&TTransferController::Transfer);
    EXPECT_EQ(host.Saves, 1);
    EXPECT_TRUE(host.BusyStates.isEmpty()) << "no run started";
    EXPECT_FALSE(QFileInfo::exists(dest));

    // The list of changed files is read after the save, which may name new documents.
    host.SaveSucceeds = true;
    // This time the save adds other.html to the changed list, and both files are sent.
    host.NamedBySave = site + QStringLiteral("/other.html");
    Run(&TTransferController::Transfer);
    EXPECT_EQ(Tree(dest), (QStringList{"index.html", "other.html"}));
}

TEST_F(TransferController, MissingFtpPasswordIsAskedBeforeConnecting) {
    using namespace FtpTest;
    // TPortBlock supplies the port, and the server serves files from home.
    TPortBlock ports;
    TServerProcess server;
    const QString home = QuillTest::MakeDir(QStringLiteral("ftphome"));
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home));
    PublishToFtpServer(ports.Control(), false);
    TScriptedAsker asker;
    host.Asker = &asker;

    // Cancelling the password prompt ends the run before anything is sent, yet the log still gets
    // its header and closing lines.
    asker.Answer = paCancel;
    Run(&TTransferController::Transfer);
    EXPECT_EQ(asker.Prompts.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/www")));
    QStringList log = ReadLog(host.PathsOfTest.LogName);
    ASSERT_EQ(log.size(), 4); // header, closing line, empty line
    EXPECT_TRUE(log[2].startsWith(QLatin1String("Finished: ")));

    asker.Answer = paOk;
    asker.Password = QStringLiteral("secret");
    Run(&TTransferController::Transfer);
    ASSERT_EQ(asker.Prompts.size(), 2);
    // The prompt names host:port and the user, with lines split by CRLF.
    EXPECT_EQ(asker.Prompts[1],
              QStringLiteral("FTP connection|The connection to server:\r\n  127.0.0.1:%1\r\nfor "
                             "user: \"test\" requires a password!")
                  .arg(ports.Control()));
    EXPECT_EQ(FinalText(), "1 file(s) copied");
    EXPECT_EQ(Tree(home + QStringLiteral("/www")), QStringList{"index.html"});
    EXPECT_EQ(host.Project.Password, "secret"); // kept for this session ...
    EXPECT_FALSE(host.Project.Changed);         // ... but not written for it

    // A server that is gone: the connection error ends the run.
    server.Stop();
    // Once the server is stopped, the connect fails: the failure shows as a box and as a log line
    // starting with "*** ".
    QuillTest::Prompt().ExpectMessage(
        QStringLiteral("Connection to FTP server:\r\n127.0.0.1 failed!"), mbOk);
    Run(&TTransferController::Transfer);
    log = Body(ReadLog(host.PathsOfTest.LogName));
    EXPECT_FALSE(
        log.filter(QStringLiteral("*** Connection to FTP server: 127.0.0.1 failed!")).isEmpty());
}

TEST_F(TransferController, UnverifiedCertificateIsAskedOnTheUiThreadAndRemembered) {
    using namespace FtpTest;
    TPortBlock ports;
    TServerProcess server;
    const QString home = QuillTest::MakeDir(QStringLiteral("ftphome"));
    // The server presents a self-signed certificate, which the client cannot verify.
    const TCertificates certs = TCertificates::Make(QuillTest::Home() + QStringLiteral("/certs"));
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home, TPyOptions(certs.SelfPem)));
    PublishToFtpServer(ports.Control(), true);
    host.Project.Password = QStringLiteral("secret");

    // Refused: nothing is sent and nothing remembered.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("could not be verified"), mbNo);
    QuillTest::Prompt().ExpectMessage(QStringLiteral("Connection to FTP server"), mbOk);
    Run(&TTransferController::Transfer);
    EXPECT_TRUE(host.Project.CertFingerprint.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/www")));

    // Yes lets the transfer go on, stores the fingerprint in the project and marks the project
    // changed.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("could not be verified"), mbYes);
    Run(&TTransferController::Transfer);
    EXPECT_EQ(FinalText(), "1 file(s) copied");
    EXPECT_FALSE(host.Project.CertFingerprint.isEmpty());
    EXPECT_TRUE(host.Project.Changed);

    // The same certificate again: no question.
    SetTime(site + QStringLiteral("/index.html"), 60);
    // index.html was made newer so this run has something to send. With the fingerprint stored, no
    // box is scripted for it.
    Run(&TTransferController::Transfer);
    EXPECT_EQ(FinalText(), "1 file(s) copied");
}

TEST_F(TransferController, ChangedCertificateIsAWarningOfItsOwn) {
    using namespace FtpTest;
    TPortBlock ports;
    TServerProcess server;
    const QString home = QuillTest::MakeDir(QStringLiteral("ftphome"));
    const TCertificates certs = TCertificates::Make(QuillTest::Home() + QStringLiteral("/certs"));
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home, TPyOptions(certs.SelfPem)));
    PublishToFtpServer(ports.Control(), true);
    host.Project.Password = QStringLiteral("secret");
    // Accepted earlier: another certificate.
    const QString pinned = QStringLiteral("00:11:22:33");
    host.Project.CertFingerprint = pinned;

    const QString server_ = QStringLiteral("ftps://127.0.0.1:%1").arg(ports.Control());
    // This local TMessageRequest shadows the fixture's counter of the same name; the callbacks
    // copy each request into it.
    TMessageRequest asked;
    // warning(answer) builds a callback that records the request and returns the given button.
    auto warning = [&](int answer) {
        return [&asked, answer](const TMessageRequest& r) {
            asked = r;
            return answer;
        };
    };
    // The changed-certificate box names the stored fingerprint. Answering No keeps that
    // fingerprint, and the run ends with the connection failure.
    QuillTest::Prompt().ExpectMessage(warning(mbNo));
    QuillTest::Prompt().ExpectMessage(QStringLiteral("Connection to FTP server"), mbOk);
    Run(&TTransferController::Transfer);
    EXPECT_TRUE(
        asked.Text.startsWith(QStringLiteral("The certificate of %1 has changed").arg(server_)))
        << asked.Text.toStdString();
    EXPECT_TRUE(asked.Text.contains(pinned));
    EXPECT_EQ(asked.Kind, TMsgKind::Warning);
    EXPECT_EQ(asked.DefaultButton, mbNo);
    EXPECT_EQ(host.Project.CertFingerprint, pinned);
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/www")));
    // The log line names the server and the old fingerprint, followed by an arrow leading to the
    // new one.
    EXPECT_FALSE(
        Body(ReadLog(host.PathsOfTest.LogName))
            .filter(
                QStringLiteral("The certificate of %1 has changed - %2 -> ").arg(server_, pinned))
            .isEmpty());

    // "Yes" trusts the new one from then on.
    QuillTest::Prompt().ExpectMessage(warning(mbYes));
    // Yes replaces the stored fingerprint with the one the warning showed and marks the project
    // changed.
    Run(&TTransferController::Transfer);
    EXPECT_EQ(FinalText(), "1 file(s) copied");
    EXPECT_NE(host.Project.CertFingerprint, pinned);
    EXPECT_TRUE(asked.Text.contains(host.Project.CertFingerprint));
    EXPECT_TRUE(host.Project.Changed);
}

TEST_F(TransferController, RefusedLoginShowsTheReplyAndAsksAgain) {
    using namespace FtpTest;
    TPortBlock ports;
    TServerProcess server;
    const QString home = QuillTest::MakeDir(QStringLiteral("ftphome"));
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home));
    PublishToFtpServer(ports.Control(), false);
    TScriptedAsker asker;
    host.Asker = &asker;

    // A typo: the box says what the server answered ...
    asker.Password = QStringLiteral("secrte");
    // The prompted password is wrong, so the server refuses the login, and the box shows its 530
    // reply.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("530 Authentication failed."), mbOk);
    Run(&TTransferController::Transfer);
    EXPECT_EQ(asker.Prompts.size(), 1);
    // ... and the next run asks again instead of repeating the typo.
    asker.Password = QStringLiteral("secret");
    // The refused password was not kept, so this run prompts again.
    Run(&TTransferController::Transfer);
    EXPECT_EQ(asker.Prompts.size(), 2);
    EXPECT_EQ(FinalText(), "1 file(s) copied");

    // A stored password is not forgotten when refused (it is corrected in
    // the project's settings).
    host.Project.Password = QStringLiteral("changed-on-the-server");
    // A password stored in the project is used without a prompt, and it stays as it is when
    // refused.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("530 Authentication failed."), mbOk);
    Run(&TTransferController::Transfer);
    EXPECT_EQ(asker.Prompts.size(), 2);
    EXPECT_EQ(host.Project.Password, "changed-on-the-server");
}

} // namespace
