// The dialogs of the date, file size and frame commands, and work that runs
// on a thread of its own.
#include "authoring/DateDlg.h"
#include "authoring/FileSizeDlg.h"
#include "authoring/LinkDialogs.h"
#include "authoring/LongWork.h"

#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <thread>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class CommandDialogs : public TQuillTest {};

// Setup fills the list with the request date in seven formats, each followed by its pattern in
// parentheses, and selects the row given by request.Format.
TEST_F(CommandDialogs, DateDialogShowsTheDayInEveryFormatAndSwitchesThePicker) {
    TDateDialog dialog;
    TDateRequest request;
    request.Date = QDate(2024, 3, 5);
    // Format 4 is the fifth entry, "d. mmm yyyy", which the picker shows with the Qt pattern "d.
    // MMM yyyy".
    request.Format = 4;
    // An English locale fixes the month names "Mar" and "March", so the expected strings do not
    // depend on the machine's locale.
    request.Locale = QLocale(QLocale::English);
    dialog.Setup(request);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select date and format"));
    QStringList entries;
    for (int i = 0; i < dialog.Formats()->count(); ++i)
        entries << dialog.Formats()->item(i)->text();
    EXPECT_EQ(entries,
              (QStringList{"2024-03-05 (yyyy-mm-dd)", "5.3.2024 (d.m.yyyy)", "5.3.24 (d.m.yy)",
                           "05.03.2024 (dd.mm.yyyy)", "5. Mar 2024 (d. mmm yyyy)",
                           "5. March 2024 (d. mmmm yyyy)", "03/05/2024 (mm/dd/yyyy)"}));
    EXPECT_EQ(dialog.Formats()->currentRow(), 4);
    EXPECT_EQ(dialog.Picker()->displayFormat(), QStringLiteral("d. MMM yyyy"));
    EXPECT_EQ(dialog.Picker()->date(), QDate(2024, 3, 5));

    // Picking another row changes the picker's display pattern; row 6, "mm/dd/yyyy", becomes the
    // Qt pattern "MM/dd/yyyy".
    dialog.Formats()->setCurrentRow(6);
    EXPECT_EQ(dialog.Picker()->displayFormat(), QStringLiteral("MM/dd/yyyy"));
    dialog.Picker()->setDate(QDate(2020, 2, 29));
    TDateRequest result;
    // Result reads back the picker's date and the selected row, not the values of the request.
    dialog.Result(result);
    EXPECT_EQ(result.Date, QDate(2020, 2, 29));
    EXPECT_EQ(result.Format, 6);

    // A format outside the list keeps the choice from before.
    request.Format = 42;
    // Setting up again with 42 leaves row 6 selected but still resets the date from the request.
    dialog.Setup(request);
    EXPECT_EQ(dialog.Formats()->currentRow(), 6);
    EXPECT_EQ(dialog.Picker()->date(), QDate(2024, 3, 5));
}

// Decimal chooses MB (powers of 1000) or MiB (powers of 1024), and Comma chooses the decimal
// separator; every button click rewrites the text.
TEST_F(CommandDialogs, FileSizeDialogReformatsOnEveryChoice) {
    TFileSizeDialog dialog;
    TFileSizeRequest request;
    request.File = QuillTest::Home() + QStringLiteral("/a.zip");
    request.Size = 2500000;
    request.Decimal = true;
    request.Comma = true;
    dialog.Setup(request);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert file size value"));
    EXPECT_TRUE(dialog.FileName()->isReadOnly());
    EXPECT_EQ(dialog.SizeText()->text(), QStringLiteral("2,50 MB"));
    // 2500000 / 1048576 is about 2.384, so two decimals give 2,38 while the comma is still
    // selected.
    dialog.BinaryButton()->click();
    EXPECT_EQ(dialog.SizeText()->text(), QStringLiteral("2,38 MiB"));
    dialog.PointButton()->click();
    EXPECT_EQ(dialog.SizeText()->text(), QStringLiteral("2.38 MiB"));
    // Back to decimal from the exact size, not from the rounded text.
    dialog.DecimalButton()->click();
    EXPECT_EQ(dialog.SizeText()->text(), QStringLiteral("2.50 MB"));

    // A typed size is the size from then on.
    dialog.SizeText()->clear();
    // The typed "2 MB" is read as 2000000 bytes; 2000000 / 1048576 is about 1.907, shown as 1.91
    // MiB.
    QTest::keyClicks(dialog.SizeText(), QStringLiteral("2 MB"));
    dialog.BinaryButton()->click();
    EXPECT_EQ(dialog.SizeText()->text(), QStringLiteral("1.91 MiB"));
    TFileSizeRequest result;
    // Accept checks the typed text before Result is read; here it is a valid size.
    ASSERT_TRUE(dialog.Accept());
    dialog.Result(result);
    // The size comes from the typed text rather than the request's 2500000, and Decimal and Comma
    // follow the buttons last clicked.
    EXPECT_EQ(result.Size, 2000000);
    EXPECT_FALSE(result.Decimal);
    EXPECT_FALSE(result.Comma);
    EXPECT_EQ(result.File, request.File);
}

TEST_F(CommandDialogs, FileSizeDialogStaysOpenOnATextThatIsNoSize) {
    TFileSizeDialog dialog;
    TFileSizeRequest request;
    request.Size = 999;
    dialog.Setup(request);
    dialog.show();
    dialog.SizeText()->clear();
    QTest::keyClicks(dialog.SizeText(), QStringLiteral("12 apples"));
    // Queues the expected error message and its OK answer on the scripted prompt before the click
    // that raises it.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("Invalid file size format!"), mbOk);
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    // A result of 0 shows that the dialog was not accepted.
    EXPECT_EQ(dialog.result(), 0);
    // The message opens beside the OK button.
    const TMessageRequest& message = QuillTest::Prompt().Messages().back();
    // The expected spot is the OK button's top right corner (x = its width, y = 0) in screen
    // coordinates.
    const QPoint ok = dialog.OkButton()->mapToGlobal(QPoint(dialog.OkButton()->width(), 0));
    EXPECT_EQ(message.Pos.X, ok.x());
    EXPECT_EQ(message.Pos.Y, ok.y());
    EXPECT_EQ(message.Kind, TMsgKind::Error);
}

// The other file holds 1536 bytes, and both Decimal and Comma are off, so its size should read
// 1536 / 1024 = 1.50 KiB.
TEST_F(CommandDialogs, FileSizeDialogChoosesAnotherFileAndCopiesTheSize) {
    const QString other = QuillTest::WriteFile(QStringLiteral("dl/b.bin"), QByteArray(1536, 'b'));
    TFileSizeDialog dialog;
    TFileSizeRequest request;
    request.File = QuillTest::Home() + QStringLiteral("/dl/a.bin");
    request.Size = 10;
    request.Decimal = false;
    request.Comma = false;
    dialog.Setup(request);
    // The file prompt must open in the folder of the current file, Home/dl, even though a.bin
    // itself is never written.
    QuillTest::Prompt().ExpectFiles([other](TFileRequest& r) {
        EXPECT_EQ(r.Title, QStringLiteral("Select file"));
        EXPECT_EQ(r.Folder, QuillTest::Home() + QStringLiteral("/dl"));
        return QStringList{other};
    });
    dialog.ChooseButton()->click();
    // Choosing a file replaces the size with the new file's size and reformats it with the current
    // settings.
    EXPECT_EQ(dialog.SizeText()->text(), QStringLiteral("1.50 KiB"));
    EXPECT_EQ(dialog.FileName()->text(), other);
    dialog.CopyButton()->click();
    // Copy puts the displayed text, not the byte count, on the system clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1.50 KiB"));
    TFileSizeRequest result;
    dialog.Result(result);
    EXPECT_EQ(result.File, other);
    EXPECT_EQ(result.Size, 1536);
}

TEST_F(CommandDialogs, LinkDialogAsksForAnAddressAndTheSecondField) {
    TLinkHistories histories;
    // The history starts with one entry, which the link box shows as its only item.
    histories.Links = {QStringLiteral("older.html")};
    TLinkDialog dialog(histories);
    TLinkRequest request;
    request.Title = QStringLiteral("Frame contents");
    request.Hint = QStringLiteral("Name:");
    // The folder ends with a slash, and the chosen path is made relative to it.
    request.Folder = QuillTest::Home() + u'/';
    request.Filters = {QStringLiteral("HTML document (*.htm *.html)")};
    dialog.Setup(request);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Frame contents"));
    QuillTest::Prompt().ExpectFiles([](TFileRequest& r) {
        EXPECT_EQ(r.Title, QStringLiteral("Link to internal document"));
        EXPECT_EQ(r.Folder, QuillTest::Home() + u'/');
        EXPECT_EQ(r.Filters, QStringList{QStringLiteral("HTML document (*.htm *.html)")});
        return QStringList{QuillTest::Home() + QStringLiteral("/site/menu.html")};
    });
    EXPECT_EQ(dialog.LinkBox()->count(), 1);
    // ChooseFile opens the file prompt scripted above and puts its answer into the link field.
    dialog.ChooseFile();
    QTest::keyClicks(dialog.TextField(), QStringLiteral("nav"));
    TLinkRequest result;
    dialog.Result(result);
    // A chosen file comes back relative to the document's folder and goes into the history.
    EXPECT_EQ(result.Link, QStringLiteral("site/menu.html"));
    EXPECT_EQ(result.Text, QStringLiteral("nav"));
    // The new link goes to the front of the history, ahead of the older entry.
    EXPECT_EQ(histories.Links, (QStringList{"site/menu.html", "older.html"}));
}

// ---------------------------------------------------------------------------
// Work on a thread of its own

TEST_F(CommandDialogs, BackgroundWorkEndsWithItsContinuationOnTheWindowThread) {
    // The work gets this owner; the second test shows that deleting the owner stops the work.
    QObject owner;
    std::thread::id workThread;
    std::thread::id doneThread;
    int done = 0;
    // No start call follows, and the spy below waits for Finished right after construction.
    auto* work = new TBackgroundWork(
        &owner, QStringLiteral("Work"),
        [&workThread](const std::atomic_bool&, std::atomic_int& percent) {
            workThread = std::this_thread::get_id();
            percent = 100;
        },
        [&] {
            doneThread = std::this_thread::get_id();
            ++done;
        });
    // Finished carries a bool that is true here because the work ran to its end.
    QSignalSpy finished(work, &TBackgroundWork::Finished);
    // wait runs the event loop, which is what lets the continuation run on this thread.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(done, 1);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(doneThread, std::this_thread::get_id());
}

TEST_F(CommandDialogs, StoppedOrOrphanedWorkDropsItsContinuation) {
    // Work that runs until it is told to stop.
    auto endless = [](const std::atomic_bool& stop, std::atomic_int&) {
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    int done = 0;
    {
        QObject owner;
        auto* work = new TBackgroundWork(&owner, QStringLiteral("Work"), endless, [&] { ++done; });
        QSignalSpy finished(work, &TBackgroundWork::Finished);
        // The progress window's Cancel stops it.
        ASSERT_NE(work->Progress(), nullptr);
        // Emitting canceled stands in for a click on the progress window's Cancel button.
        emit work->Progress()->canceled();
        ASSERT_TRUE(finished.wait(5000));
        // False means the work was stopped, and the continuation must then not run.
        EXPECT_FALSE(finished.first().first().toBool());
    }
    {
        auto* owner = new QObject;
        new TBackgroundWork(owner, QStringLiteral("Work"), endless, [&] { ++done; });
        delete owner; // closing the document: the thread is stopped and waited for
        // Events still queued are processed, so a continuation posted late would be caught by the
        // check below.
        QApplication::processEvents();
    }
    EXPECT_EQ(done, 0);
}

} // namespace
