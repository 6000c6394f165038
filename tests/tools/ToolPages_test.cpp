// The "Local anchors" page and the macro panel with stand-ins for the main window.
#include "tools/AnchorPage.h"
#include "tools/AnchorRunner.h"
#include "tools/MacroPanel.h"

#include "document/MemoryBuffer.h"
#include "support/QtPrint.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using QuillTest::ReadFile;
using QuillTest::WriteFile;

namespace {

// Implements TAnchorHost with public fields: Active, Open, Folder and Name are set by each test to
// shape what the page sees, and Saves, Opened, Rewritten, Begin and End record the calls the page
// makes so assertions can read them.
class TFakeAnchorHost final : public TAnchorHost {
public:
    QString Active;
    QStringList Open;
    QString Folder;
    QString Name = "Web";
    int Saves = 0;
    QStringList Opened;
    QStringList Rewritten;
    // Hold the range from the latest SelectInActiveDocument call.
    TBufferCoord Begin, End;

    QString ActiveDocumentFile() const override { return Active; }
    QStringList OpenDocumentFiles() const override { return Open; }
    QString ProjectFolder() const override { return Folder; }
    QString ProjectName() const override { return Name; }
    void SaveAllDocuments() override { ++Saves; }
    bool OpenDocument(const QString& fileName) override {
        Opened << fileName;
        // Reports success every time, so the page goes on to select the anchor.
        return true;
    }
    void SelectInActiveDocument(const TBufferCoord& begin, const TBufferCoord& end) override {
        Begin = begin;
        End = end;
    }
    void FileRewritten(const QString& fileName) override { Rewritten << fileName; }
};

// Flattens the tree into file rows, each followed by its anchor rows indented by two spaces, so a
// whole tree is compared with one list.
QStringList TreeTexts(QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* file = tree->topLevelItem(i);
        out << file->text(0);
        for (int j = 0; j < file->childCount(); ++j)
            out << "  " + file->child(j)->text(0);
    }
    return out;
}

class ToolPages : public TQuillTest {};

// Pictures for a look at the pages: saved in QUILL_SCREENSHOT_DIR when set.
void SavePicture(QWidget& widget, const char* name) {
    // Without the variable nothing is drawn; otherwise the widget is grown to at least 360 by 420
    // before grabbing, and a failed save fails the test.
    const QString dir = qEnvironmentVariable("QUILL_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    widget.resize(widget.sizeHint().expandedTo(QSize(360, 420)));
    EXPECT_TRUE(widget.grab().save(dir + u'/' + QLatin1String(name)));
}

} // namespace

TEST_F(ToolPages, AnchorScopesOrderAndJump) {
    const QString root = QuillTest::MakeDir("site");
    const QString a = WriteFile(root + "/a.html", "<a name=\"z\">Z</a>\n<a name=\"b\">B</a>");
    const QString b = WriteFile(root + "/b.htm", "x\n\n<a name=\"y\">Y</a>");
    TFakeAnchorHost host;
    host.Folder = root;
    host.Active = a;
    host.Open = {b, a};
    TAnchorPage page(host);

    // No scope is set yet, so this scan covers only the active file a.html; Saves reaching 1 shows
    // all documents are saved before scanning.
    page.StartScan();
    QTRY_VERIFY(!page.Runner()->Running());
    EXPECT_EQ(host.Saves, 1);
    // Rows read "|name| (line): text", here in document order, z before b.
    EXPECT_EQ(TreeTexts(page.Tree()), (QStringList{"a.html", "  |z| (1): Z", "  |b| (2): B"}));
    // The first scan expands its file row; the second scan below leaves rows collapsed.
    EXPECT_TRUE(page.Tree()->topLevelItem(0)->isExpanded());

    page.SetScope(Anchors::asOpenFiles);
    page.SetOrder(Anchors::aoAlphabetical);
    page.StartScan();
    QTRY_VERIFY(!page.Runner()->Running());
    // Files follow the order of Open, b.htm before a.html, while the alphabetical order sorts
    // anchors within each file.
    EXPECT_EQ(TreeTexts(page.Tree()),
              (QStringList{"b.htm", "  |y| (3): Y", "a.html", "  |b| (2): B", "  |z| (1): Z"}));
    EXPECT_FALSE(page.Tree()->topLevelItem(0)->isExpanded());
    EXPECT_EQ(page.StatusText(), "3 anchor(s) found in 2 file(s)!");
    page.Tree()->expandAll();
    SavePicture(page, "anchors-page.png");

    page.Tree()->setCurrentItem(page.Tree()->topLevelItem(0)->child(0));
    page.OpenSelected();
    EXPECT_EQ(host.Opened, QStringList{b});
    EXPECT_EQ(host.Begin, (TBufferCoord{10, 3}));
    EXPECT_EQ(host.End, (TBufferCoord{11, 3}));

    // No document: nothing to scan.
    host.Active.clear();
    page.SetScope(Anchors::asActiveFile);
    page.StartScan();
    QTRY_VERIFY(!page.Runner()->Running());
    EXPECT_EQ(page.Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(page.StatusText(), "Found no anchors");
}

TEST_F(ToolPages, ProjectScanCanBeStopped) {
    const QString root = QuillTest::MakeDir("big");
    // Names are zero-padded to three digits, p000.html to p299.html.
    for (int i = 0; i < 300; ++i)
        WriteFile(root + QStringLiteral("/p%1.html").arg(i, 3, 10, QChar('0')),
                  "<a name=\"n\">x</a>");
    TFakeAnchorHost host;
    host.Folder = root;
    TAnchorPage page(host);
    page.SetScope(Anchors::asProject);
    page.StartScan();
    // The scan is still running right after StartScan, and the search button stays disabled until
    // it ends.
    EXPECT_TRUE(page.Running());
    EXPECT_FALSE(page.findChild<QPushButton*>("btnAnchorSearch")->isEnabled());
    page.StopScan();
    QTRY_VERIFY(!page.Running());
    // Either the worker saw the stop or it had already finished all files.
    if (page.StatusText() == "Searching was cancelled!")
        EXPECT_LT(page.Tree()->topLevelItemCount(), 300);
    else
        EXPECT_EQ(page.Tree()->topLevelItemCount(), 300);
    EXPECT_TRUE(page.findChild<QPushButton*>("btnAnchorSearch")->isEnabled());
}

TEST_F(ToolPages, AnchorExportScansFirstAndReportsFailures) {
    const QString root = QuillTest::MakeDir("site");
    const QString a = WriteFile(root + "/a.html", "<a name=\"top\">Start</a>");
    TFakeAnchorHost host;
    host.Folder = root;
    host.Active = a;
    TAnchorPage page(host);

    const QString target = root + "/list.txt";
    // The save request is checked field by field; the proposed name a.txt takes the active
    // document's base name.
    QuillTest::Prompt().ExpectFiles([&](TFileRequest& r) {
        EXPECT_EQ(r.Mode, TFileRequest::Save);
        EXPECT_EQ(r.Title, "Save anchor list to");
        EXPECT_EQ(r.Folder, root);
        EXPECT_EQ(r.FileName, "a.txt");
        EXPECT_EQ(r.DefaultExtension, "txt");
        return QStringList{target};
    });
    page.ExportList();
    QTRY_VERIFY(QFile::exists(target));
    // The list uses CRLF line ends, and each underline matches its heading: "Project: Web" has 12
    // characters and 12 equals signs.
    EXPECT_EQ(ReadFile(target), "Project: Web\r\n============\r\nDirectory: " + root.toUtf8() +
                                    "\r\n\r\nLocal anchors:\r\n--------------\r\n"
                                    "  File: a.html\r\n    -> top (1): Start\r\n");
    // The target is not the active document, so no window is told to reload.
    EXPECT_TRUE(host.Rewritten.isEmpty());

    // Written over the active document itself: its window takes the new text.
    QuillTest::Prompt().ExpectFiles({a});
    page.ExportList();
    EXPECT_EQ(host.Rewritten, QStringList{a});

    // A folder that does not exist makes the write fail, which must bring up the error message
    // with an Ok button.
    QuillTest::Prompt().ExpectFiles({root + "/missing/dir/x.txt"});
    QuillTest::Prompt().ExpectMessage("Error saving anchor list to file!", mbOk);
    page.ExportList();

    // Nothing to list: the scan runs and says so.
    host.Active = WriteFile(root + "/none.html", "<p>");
    page.StartScan();
    QTRY_VERIFY(!page.Running());
    QuillTest::Prompt().ExpectMessage("Found no anchors", mbOk);
    // ExportList scans first; with no anchors it reports that instead of asking for a file name.
    page.ExportList();
    QTRY_VERIFY(!page.Running());
    // Zero pending prompts proves every scripted answer was used.
    EXPECT_EQ(QuillTest::Prompt().Pending(), 0);
}

namespace {

// Implements TMacroHost: HasDoc decides whether ActiveBuffer returns the memory buffer or null,
// Focused counts focus requests, and AskName hands out Names in order, returning false once the
// list is empty.
class TFakeMacroHost final : public TMacroHost {
public:
    TMemoryBuffer Doc;
    bool HasDoc = true;
    QStringList Names;
    int Focused = 0;
    TEditorBuffer* ActiveBuffer() override { return HasDoc ? &Doc : nullptr; }
    void FocusEditor() override { ++Focused; }
    bool AskName(const QString&, const QString&, QString& name, const QStringList&) override {
        if (Names.isEmpty()) return false;
        name = Names.takeFirst();
        return true;
    }
};

QStringList Items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST_F(ToolPages, MacroListPreviewAndInsert) {
    TFakeMacroHost host;
    TMacroPanel panel(host);
    // The first row is selected at once, and its CRLF shows as a plain line break in the preview.
    panel.SetMacros({{"one", "1\r\n"}, {"two", "2"}, {"three", "3"}});
    EXPECT_EQ(Items(panel.ListBox()), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(panel.ListBox()->currentRow(), 0);
    EXPECT_EQ(panel.Preview()->toPlainText(), "1\n");
    EXPECT_TRUE(panel.Preview()->isReadOnly());

    panel.ListBox()->setCurrentRow(1);
    EXPECT_EQ(panel.Preview()->toPlainText(), "2");
    SavePicture(panel, "macros-panel.png");
    // A double-click inserts, and the editor gets the focus.
    emit panel.ListBox()->itemDoubleClicked(panel.ListBox()->item(1));
    EXPECT_EQ(host.Doc.Text(), "2");
    EXPECT_EQ(host.Focused, 1);
    host.HasDoc = false;
    // With no document the insert action does nothing, so the focus count stays at 1.
    panel.Action("ActionMacroInsert")->trigger();
    EXPECT_EQ(host.Focused, 1);

    // "two" swaps places with "three" and the selection moves with it.
    panel.Action("ActionMacroDown")->trigger();
    EXPECT_EQ(Items(panel.ListBox()), (QStringList{"one", "three", "two"}));
    EXPECT_EQ(panel.ListBox()->currentRow(), 2);

    // Deleting the last selects the new last; the only one leaves an empty preview.
    QuillTest::Prompt().ExpectMessage("Delete text macro \"two\"?", mbYes);
    panel.Action("ActionMacroDelete")->trigger();
    // Deleting the last row selects the new last row, "three".
    EXPECT_EQ(panel.ListBox()->currentRow(), 1);
    EXPECT_EQ(panel.Preview()->toPlainText(), "3");
    panel.SetMacros({{"only", "x"}});
    QuillTest::Prompt().ExpectMessage("Delete text macro \"only\"?", mbYes);
    panel.Action("ActionMacroDelete")->trigger();
    EXPECT_EQ(panel.ListBox()->count(), 0);
    EXPECT_EQ(panel.Preview()->toPlainText(), "");
}

TEST_F(ToolPages, MacroEditedInThePreviewIsKeptWhenItLosesTheFocus) {
    TFakeMacroHost host;
    TMacroPanel panel(host);
    panel.SetMacros({{"m", "old"}});
    // The window must be active so that moving the focus later makes the preview lose it.
    panel.show();
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QAction* edit = panel.Action("ActionMacroEdit");
    edit->trigger();
    EXPECT_TRUE(panel.Editing());
    EXPECT_FALSE(panel.Preview()->isReadOnly());
    panel.Preview()->selectAll();
    QTest::keyClicks(panel.Preview(), "new");
    // Return adds a line break, which the stored macro holds as CRLF.
    QTest::keyClick(panel.Preview(), Qt::Key_Return);
    QTest::keyClicks(panel.Preview(), "#line");
    // Focus leaving the preview ends editing and stores the text.
    panel.ListBox()->setFocus();
    QTRY_VERIFY(!panel.Editing());
    EXPECT_TRUE(panel.Preview()->isReadOnly());
    EXPECT_EQ(panel.MacroItems()[0].Text, "new\r\n#line");

    // Releasing the button stores as well.
    edit->trigger();
    panel.Preview()->setPlainText("again");
    // Triggering the edit action a second time ends editing and also stores the text.
    edit->trigger();
    EXPECT_EQ(panel.MacroItems()[0].Text, "again");
    EXPECT_GE(panel.ListWidth(), panel.MinimumListWidth());
}
