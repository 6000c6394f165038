/*
 * Tests the pure viewer logic first (decoding, marker search, status text, popup sizes and print
 * line breaking), then the viewer dialog on files written to the test home. The fixture opens each
 * file through Execute with an error marker and a section marker, and the navigation buttons walk
 * between those lines, giving a status message at either end. Questions and messages for deleting,
 * choosing code pages and searching go through the scripted prompt, and printing goes to a PDF
 * whose page objects are counted.
 */
#include "common/ShowMemo.h"
#include "common/TextViewLogic.h"

#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

using QuillTest::ReadFile;
using QuillTest::WriteFile;

TEST(TextViewLogic, DecodesAfterRemovingZeroBytes) {
    // Each case pairs raw bytes and a code page with the expected text and whether the code page
    // was rejected; the first literal contains zero bytes, so its length of 10 is given
    // explicitly.
    struct Case {
        QByteArray Bytes;
        int CodePage;
        QString Text;
        bool Invalid;
    } cases[] = {
        {QByteArray("\xFF\xFE"
                    "A\0B\0\r\0\n\0",
                    10),
         0, "AB\r\n", false}, // UTF-16 read as bytes
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9",
         1252, QString::fromUtf8("caf\xC3\xA9"), false}, // the mark wins
        {"caf\xC3\xA9", 0, QString::fromUtf8("caf\xC3\xA9"), false},
        {"\x80 \xE9", 1252, QString::fromUtf8("\xE2\x82\xAC \xC3\xA9"), false},
        {"abc", 12345, "abc", true}, // unknown code page: the system one
    };
    for (const Case& c : cases) {
        const TDecodedText d = DecodeViewerBytes(c.Bytes, c.CodePage);
        EXPECT_EQ(d.Text, c.Text) << c.Bytes.toHex().toStdString();
        // An unknown code page still yields text, decoded with the system code page, and only sets
        // the flag.
        EXPECT_EQ(d.InvalidCodePage, c.Invalid);
    }
    EXPECT_FALSE(ViewerCodePages().empty());
    EXPECT_EQ(CodePageCaption({1252, "windows-1252", "ANSI - Latin I"}), "ANSI - Latin I - (1252)");
}

TEST(TextViewLogic, MarkersLinesAndSizes) {
    // Offsets: the first marker starts at 3, and the second starts at 9, just after the newline at
    // 8.
    const QString text = "ab *** x\n*** y";
    EXPECT_EQ(FindMarker(text, "*** ", 0, true), 3);
    EXPECT_EQ(FindMarker(text, "*** ", 7, true), 9);
    // A backward search looks only before the start, so from 9 it finds 3 and from 3 it finds
    // nothing, giving -1.
    EXPECT_EQ(FindMarker(text, "*** ", 9, false), 3);
    EXPECT_EQ(FindMarker(text, "*** ", 3, false), -1);
    EXPECT_EQ(FindMarker(text, "", 0, true), -1);
    EXPECT_EQ(LineStatusText(3, 10), " Line: 3 of 11");
    // In all three cases the width is the first value plus 22, or the second value when that is
    // larger: 122, 80 and 52.
    EXPECT_EQ(ListPopupSize(100, 50, 3, 0), QSize(122, 57));
    EXPECT_EQ(ListPopupSize(30, 80, 20, 100), QSize(80, 100));
    EXPECT_EQ(ListPopupSize(30, 0, 2, 500), QSize(52, 40));
}

TEST(TextViewLogic, PrintLinesBreakAtBlanksBackslashesAndBraces) {
    // A piece fits when it has at most ten characters, and the '* ' that starts each continuation
    // piece counts toward that limit.
    auto fits10 = [](const QString& s) { return s.size() <= 10; };
    EXPECT_EQ(BreakPrintLine("short", fits10), QStringList({"short"}));
    EXPECT_EQ(BreakPrintLine("aaaa bbbb cccc", fits10), QStringList({"aaaa bbbb ", "* cccc"}));
    EXPECT_EQ(BreakPrintLine("C:\\dir\\sub\\file.txt", fits10),
              QStringList({"C:\\dir\\", "* sub\\", "* file.txt"}));
    // The break comes after the last closing brace that still fits.
    EXPECT_EQ(BreakPrintLine("a{b}c{d}efgh", fits10), QStringList({"a{b}c{d}", "* efgh"}));
    // No break character: cut at the character that no longer fits.
    EXPECT_EQ(BreakPrintLine("abcdefghijklmnopqrstu", fits10),
              QStringList({"abcdefghij", "* klmnopqr", "* stu"}));
    // The middle folders become '...', leaving 22 characters within the limit of 25.
    EXPECT_EQ(ShortenFileName("/home/user/very/long/folder/log.txt", 25), "/home/user/.../log.txt");
    EXPECT_EQ(ShortenFileName("/short/log.txt", 25), "/short/log.txt");
    EXPECT_EQ(ShortenFileName("/a/" + QString(30, u'x'), 12).size(), 12);
}

namespace {

const QByteArray Log =
    "Quill 1.0 upload\r\nsent a.html\r\n*** error one\r\nQuill 1.0 upload\r\nsent b.html\r\n";

class TextViewerTest : public TQuillTest {
protected:
    // firstLine 0 opens at the end of the text, as the first test shows.
    void Open(const QString& name, int buttons = 0xFF, int firstLine = 0) {
        ASSERT_TRUE(FViewer.Execute("Quill 1.0", name, 0, buttons, false, firstLine, {20, 20},
                                    "*.log", "*** ", "Next error", "Previous error", "Quill",
                                    "Next section", "Previous section"));
    }
    // blockNumber counts from zero; adding one matches the line numbers of the status line.
    int CaretLine() const { return FViewer.Memo->textCursor().blockNumber() + 1; }
    TShowTextDialog FViewer;
};

} // namespace

TEST_F(TextViewerTest, ShowsTheEndAndWalksThroughSectionsAndErrors) {
    const QString name = WriteFile("quill.log", Log);
    Open(name);
    EXPECT_EQ(FViewer.windowTitle(), "Quill 1.0 [" + name + "]");
    EXPECT_EQ(FViewer.StatusLine(), " Line: 6 of 6");
    EXPECT_EQ(FViewer.NextErrBtn->toolTip(), "Next error");

    FViewer.PrevSectBtn->click();
    EXPECT_EQ(CaretLine(), 4);
    EXPECT_EQ(FViewer.Memo->textCursor().selectedText(), "Quill");
    FViewer.PrevSectBtn->click();
    EXPECT_EQ(CaretLine(), 1);
    FViewer.PrevSectBtn->click();
    EXPECT_EQ(FViewer.StatusMessage(), "No further sections!");
    EXPECT_EQ(FViewer.Memo->textCursor().position(), 0);
    FViewer.NextErrBtn->click();
    EXPECT_EQ(CaretLine(), 3);
    EXPECT_EQ(FViewer.StatusMessage(), "");
    FViewer.NextErrBtn->click();
    EXPECT_EQ(FViewer.StatusMessage(), "No further errors!");
    EXPECT_TRUE(FViewer.Memo->textCursor().atEnd());
    FViewer.hide();
}

TEST_F(TextViewerTest, ALogWithoutSectionsMovesToTheEnd) {
    const QString name = WriteFile("plain.log", "one\r\ntwo\r\nthree\r\n");
    Open(name, 0xFF, 2);
    EXPECT_EQ(CaretLine(), 2);
    FViewer.NextSectBtn->click();
    EXPECT_EQ(FViewer.StatusMessage(), "No further sections!");
    EXPECT_TRUE(FViewer.Memo->textCursor().atEnd());
    FViewer.hide();
}

TEST_F(TextViewerTest, DeletingSelectedTextWritesUtf8WithBomByButtonAndWithoutByKey) {
    const QString name = WriteFile("quill.log", Log);
    Open(name);
    auto& prompt = QuillTest::Prompt();
    // Select the first line with its line break.
    auto selectFirstLine = [&] {
        QTextCursor c(FViewer.Memo->document());
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        FViewer.Memo->setTextCursor(c);
    };
    selectFirstLine();
    prompt.ExpectMessage("Delete selected text?", mbYes);
    FViewer.DeleteBtn->click();
    // The button rewrites the file as UTF-8 that begins with a byte order mark.
    EXPECT_EQ(ReadFile(name),
              "\xEF\xBB\xBF"
              "sent a.html\r\n*** error one\r\nQuill 1.0 upload\r\nsent b.html\r\n");

    selectFirstLine();
    prompt.ExpectMessage("Delete selected text?", mbYes);
    FViewer.Memo->setFocus();
    QTest::keyClick(FViewer.Memo, Qt::Key_Delete);
    // The Delete key writes the remaining text without that mark.
    EXPECT_EQ(ReadFile(name), "*** error one\r\nQuill 1.0 upload\r\nsent b.html\r\n");

    selectFirstLine();
    prompt.ExpectMessage("Delete selected text?", mbNo);
    QTest::keyClick(FViewer.Memo, Qt::Key_Delete);
    EXPECT_EQ(ReadFile(name), "*** error one\r\nQuill 1.0 upload\r\nsent b.html\r\n");
    FViewer.hide();
}

TEST_F(TextViewerTest, DeletingTheFileClosesTheViewer) {
    const QString name = WriteFile("quill.log", Log);
    Open(name);
    QuillTest::Prompt().ExpectMessage([&](const TMessageRequest& r) {
        EXPECT_EQ(r.Text, "Delete file \"" + name + "\"?");
        // The question is placed 200 pixels right of and 100 below the viewer's top-left frame
        // corner.
        EXPECT_EQ(QPoint(r.Pos.X, r.Pos.Y), FViewer.frameGeometry().topLeft() + QPoint(200, 100));
        return int(mbYes);
    });
    FViewer.DeleteBtn->click();
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_FALSE(FViewer.isVisible());
}

TEST_F(TextViewerTest, MissingAndUnreadableFiles) {
    QuillTest::Prompt().ExpectMessage("File: \"/nowhere/x.log\" not found!", mbOk);
    EXPECT_FALSE(
        FViewer.Execute("T", "/nowhere/x.log", 0, 0, false, 0, {0, 0}, "", "", "", "", "", "", ""));
    const QString folder = QuillTest::MakeDir("a-folder");
    Open(folder);
    // A folder cannot be read as a file, yet Execute succeeds and shows the error text in the
    // memo.
    EXPECT_EQ(FViewer.Memo->toPlainText(), "*** Error loading file: \"" + folder + "\"");
    FViewer.hide();
}

TEST_F(TextViewerTest, CodePagesFromTheListAndAnInvalidOne) {
    const QString name = WriteFile("ansi.log", "caf\xE9 \x80\r\n");
    Open(name);
    auto* list = FViewer.CodePageList->lbSelect;
    ASSERT_GT(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Automatic");
    int row = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == "ANSI - Latin I - (1252)") row = i;
    ASSERT_GE(row, 0);
    FViewer.CodePageList->Choose(row);
    EXPECT_EQ(FViewer.CodePage(), 1252);
    // After choosing 1252, the high bytes decode and the CRLF shows as a plain newline.
    EXPECT_EQ(FViewer.Memo->toPlainText(), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC\n"));

    QuillTest::Prompt().ExpectMessage("Invalid code page - Windows default is used!", mbOk);
    FViewer.ChooseCodePage(4711);
    EXPECT_EQ(FViewer.CodePage(), 0);
    FViewer.hide();
}

TEST_F(TextViewerTest, SearchFindsForwardAndBackwardAndReportsFailure) {
    const QString name = WriteFile("quill.log", Log);
    Open(name, 0xFF, 1);
    FViewer.FindText("sent", true, true, true);
    EXPECT_EQ(CaretLine(), 2);
    FViewer.FindAgain(false);
    EXPECT_EQ(CaretLine(), 5);
    FViewer.FindAgain(true); // the other direction
    EXPECT_EQ(CaretLine(), 2);
    QuillTest::Prompt().ExpectMessage("\"SENT\" not found!", mbOk);
    // With the second flag cleared, the upper-case text finds no match and the failure is
    // reported.
    FViewer.FindText("SENT", true, false, true);
    FViewer.hide();
}

TEST_F(TextViewerTest, PrintsPagesWithHeader) {
    QByteArray text;
    for (int i = 1; i <= 200; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    text += QByteArray(400, 'x') + "\r\n";
    const QString name = WriteFile("long.log", text);
    Open(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = QuillTest::Home() + "/out.pdf";
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    FViewer.PrintTo(printer, false);
    const QByteArray bytes = ReadFile(pdf);
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    // Three spellings are counted, each followed by a newline, a space or a slash, so /Type /Pages
    // is never matched.
    const qsizetype pages =
        bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page/");
    EXPECT_GE(pages, 3);
    EXPECT_LE(pages, 5);
    FViewer.hide();
}
