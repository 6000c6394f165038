/*
 * Drives the modal list dialogs from inside the event loop they start. WhenModal is armed before
 * the blocking call, and its callback reads and clicks the dialog's widgets, then closes it with
 * OK or Cancel so that EditListEntries or Execute returns for the checks. Entries carry shared
 * objects, and weak pointers kept beside them show when the dialog lets an object go.
 */
#include "common/EditHistListDlg.h"
#include "common/FileFilterDlg.h"

#include "DialogDriver.h"
#include "common/WidgetPrompt.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each entry gets a shared QString object holding its own text. When watch is given, a weak
// pointer to every object is kept so a test can see which ones the list releases.
TListEntries Entries(const QStringList& texts, std::vector<std::weak_ptr<void>>* watch = nullptr) {
    TListEntries list;
    for (const QString& t : texts) {
        auto object = std::make_shared<QString>(t);
        if (watch) watch->push_back(object);
        list.push_back({t, object});
    }
    return list;
}

QStringList TextsOf(const TListEntries& list) {
    QStringList out;
    for (const TListEntry& e : list)
        out << e.Text;
    return out;
}

std::vector<int> SelectedRows(QListWidget* list) {
    std::vector<int> rows;
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->isSelected()) rows.push_back(r);
    return rows;
}

// Clears the selection and selects the given rows without moving the current row.
void Select(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows)
        list->item(r)->setSelected(true);
}

} // namespace

class EditListEntriesTest : public TQuillTest {};

TEST_F(EditListEntriesTest, PlacesTheWindowAtThePointOrCentresIt) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // A negative x asks for a window centred on the primary screen's work area, allowing 2 pixels
    // of rounding. A real point becomes the window's top-left corner.
    for (QPoint pos : {QPoint(-1, 100), QPoint(100, 100)}) {
        QPoint shownAt;
        QSize size;
        WhenModal([&](QWidget* w) {
            shownAt = w->pos();
            size = w->frameGeometry().size();
            static_cast<TEditHistListDialog*>(w)->btnCancel->click();
        });
        TListEntries list = Entries({"a"});
        int index = 0;
        EXPECT_FALSE(EditListEntries(pos, "", "Projects", index, false, true, list));
        if (pos.x() < 0) {
            EXPECT_LE((QRect(shownAt, size).center() - work.center()).manhattanLength(), 2);
        } else {
            EXPECT_EQ(shownAt, QPoint(100, 100));
        }
    }
}

// Rows 0 and 1 form a block at the top and stay put, while row 3 moves to 2, so d and c swap and
// the selection becomes rows 0 to 2. The index follows d from 3 to 2, and with the fourth argument
// false the Edit button is hidden.
TEST_F(EditListEntriesTest, MovesSeveralEntriesAndTheIndexFollowsTheSelectedOne) {
    TListEntries list = Entries({"a", "b", "c", "d", "e"});
    int index = 3; // "d"
    QString title;
    bool editShown = true;
    std::vector<int> afterUp, afterDown;
    WhenModal([&](QWidget* w) {
        auto* d = static_cast<TEditHistListDialog*>(w);
        title = d->windowTitle();
        editShown = !d->btnEdit->isHidden();
        Select(d->lbxStringList, {0, 1, 3});
        d->UpBtn->click();
        afterUp = SelectedRows(d->lbxStringList);
        Select(d->lbxStringList, {4});
        d->DownBtn->click(); // already at the bottom
        afterDown = SelectedRows(d->lbxStringList);
        d->lbxStringList->clearSelection();
        d->UpBtn->click(); // nothing selected: nothing happens
        d->btnOk->click();
    });
    ASSERT_TRUE(EditListEntries({-1, -1}, "Project order", "Projects", index, false, true, list));
    EXPECT_EQ(title, "Project order");
    EXPECT_FALSE(editShown);
    EXPECT_EQ(afterUp, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(afterDown, (std::vector<int>{4}));
    EXPECT_EQ(TextsOf(list), QStringList({"a", "b", "d", "c", "e"}));
    EXPECT_EQ(*std::static_pointer_cast<QString>(list[2].Object),
              "d"); // objects travel with their text
    EXPECT_EQ(index, 2);
}

// Removal takes row 0 and the current row 2 together. The Cancel pass runs first and must leave
// list, index and every object untouched. The OK pass then drops a and c, sets index to -1 because
// its entry went, and frees c, while a lives on through keptElsewhere.
TEST_F(EditListEntriesTest, RemovedObjectsAreReleasedOnlyOnOk) {
    std::vector<std::weak_ptr<void>> watch;
    TListEntries list = Entries({"a", "b", "c"}, &watch);
    auto keptElsewhere = list[0].Object; // the active project, say
    for (bool ok : {false, true}) {
        int index = 0;
        int selectedAfterRemove = -1;
        std::vector<int> selectedRows;
        WhenModal([&](QWidget* w) {
            auto* d = static_cast<TEditHistListDialog*>(w);
            Select(d->lbxStringList, {0});
            // Setting the current row with the Select flag adds row 2 to the selection instead of
            // replacing it.
            d->lbxStringList->setCurrentRow(2, QItemSelectionModel::Select);
            d->btnDelete->click();
            selectedAfterRemove = d->lbxStringList->currentRow();
            selectedRows = SelectedRows(d->lbxStringList);
            (ok ? d->btnOk : d->btnCancel)->click();
        });
        EXPECT_EQ(EditListEntries({-1, -1}, "", "", index, false, true, list), ok);
        // Removing the current last entry hands the selection to the new last one.
        EXPECT_EQ(selectedAfterRemove, 0);
        EXPECT_EQ(selectedRows, std::vector<int>{0});
        if (!ok) {
            EXPECT_EQ(TextsOf(list), QStringList({"a", "b", "c"}));
            EXPECT_EQ(index, 0);
            for (const auto& w : watch)
                EXPECT_FALSE(w.expired());
        } else {
            EXPECT_EQ(TextsOf(list), QStringList({"b"}));
            EXPECT_EQ(index, -1);             // the selected entry was removed
            EXPECT_FALSE(watch[0].expired()); // still held by its other owner
            EXPECT_TRUE(watch[2].expired());
        }
    }
}

// After selectAll and one removal the list is empty, so OK returns an empty list with index -1.
TEST_F(EditListEntriesTest, RemovingEverythingGivesAnEmptyList) {
    TListEntries list = Entries({"a", "b"});
    int index = -1;
    WhenModal([&](QWidget* w) {
        auto* d = static_cast<TEditHistListDialog*>(w);
        d->lbxStringList->selectAll();
        d->btnDelete->click();
        d->btnDelete->click(); // nothing selected any more
        d->btnOk->click();
    });
    ASSERT_TRUE(EditListEntries({-1, -1}, "", "", index, false, true, list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(index, -1);
}

// Space clicks the focused Remove button. Remove does not stay the default, so the following
// Return goes to OK and closes the dialog with only a removed.
TEST_F(EditListEntriesTest, EnterAfterRemoveMeansOkNotRemoveAgain) {
    TListEntries list = Entries({"a", "b", "c"});
    int index = 0;
    bool removeIsDefault = true;
    WhenModal([&](QWidget* w) {
        auto* d = static_cast<TEditHistListDialog*>(w);
        Select(d->lbxStringList, {0});
        d->btnDelete->setFocus();
        QTest::keyClick(d->btnDelete, Qt::Key_Space); // "Remove" from the keyboard
        removeIsDefault = d->btnDelete->isDefault();
        QTest::keyClick(d->btnDelete, Qt::Key_Return);
    });
    ASSERT_TRUE(EditListEntries({-1, -1}, "", "", index, false, true, list));
    EXPECT_FALSE(removeIsDefault);
    EXPECT_EQ(TextsOf(list), QStringList({"b", "c"}));
}

// The dialog is built here so AskText can stand in for the text prompt; it records title, label
// and old text and answers with next. Renaming row 0 to BETA clashes with Beta in another case and
// raises an error placed at the Edit button's top-left corner. Renaming row 1 to BETA only changes
// its own case.
TEST_F(EditListEntriesTest, RenameRefusesAnotherEntrysTextInAnyCase) {
    TEditHistListDialog dialog;
    QStringList asked;
    QString next;
    dialog.AskText = [&](const QString& title, const QString& label, QString& text, QPoint) {
        asked << title + "|" + label + "|" + text;
        text = next;
        return true;
    };
    QStringList texts;
    int index = 0;
    WhenModal([&](QWidget*) {
        dialog.lbxStringList->setCurrentRow(0);
        next = "BETA";
        // The expected message is queued before the click that raises it.
        QuillTest::Prompt().ExpectMessage([&](const TMessageRequest& r) {
            EXPECT_EQ(r.Kind, TMsgKind::Error);
            EXPECT_EQ(r.Text, "Item \"BETA\" already exists!");
            const QPoint corner = Placement::ControlTopLeft(dialog.btnEdit);
            EXPECT_EQ(QPoint(r.Pos.X, r.Pos.Y), corner);
            return int(mbOk);
        });
        dialog.btnEdit->click();
        dialog.lbxStringList->setCurrentRow(1);
        next = "BETA"; // its own text in another case
        dialog.btnEdit->click();
        texts = dialog.Texts();
        dialog.btnOk->click();
    });
    TListEntries list = Entries({"alpha", "Beta"});
    // Editing is on here, so index comes back as the current row, 1.
    ASSERT_TRUE(dialog.Execute({-1, -1}, "", index, true, false, list, "Names:"));
    EXPECT_EQ(asked, QStringList({"Edit item|Names:|alpha", "Edit item|Names:|Beta"}));
    EXPECT_EQ(texts, QStringList({"alpha", "BETA"}));
    EXPECT_EQ(TextsOf(list), QStringList({"alpha", "BETA"}));
    EXPECT_EQ(index, 1); // editing on: the current row
}

class FileFilterDialogTest : public TQuillTest {};

// Rows are numbered from 1. A cell below the two used rows is refused, and Down in the description
// moves to row 2 and shows its mask. Enter in the mask field on the last row appends Scripts as
// row 3 without closing the dialog, and Up then moves it above Style sheet.
TEST_F(FileFilterDialogTest, EditsTheTableAndRebuildsTheFilterOnOk) {
    TFileFilterDialog dialog;
    QString title;
    WhenModal([&](QWidget*) {
        title = dialog.windowTitle();
        EXPECT_EQ(dialog.FilterNameEdit->text(), "HTML document");
        EXPECT_EQ(dialog.FilterEdit->text(), "*.htm;*.html");
        // A click below the used rows is refused.
        dialog.FilterListe->setCurrentCell(5, 0);
        EXPECT_EQ(dialog.Table().Selected(), 1);
        // Down in the description selects the next row; Enter in the mask
        // field on the last row appends.
        QTest::keyClick(dialog.FilterNameEdit, Qt::Key_Down);
        EXPECT_EQ(dialog.Table().Selected(), 2);
        EXPECT_EQ(dialog.FilterEdit->text(), "*.css");
        dialog.FilterNameEdit->setText("Scripts");
        dialog.FilterEdit->setText("*.js");
        QTest::keyClick(dialog.FilterEdit, Qt::Key_Return);
        EXPECT_EQ(dialog.Table().LineCount(), 3);
        EXPECT_EQ(dialog.Table().Selected(), 3);
        EXPECT_EQ(dialog.FilterListe->item(2, 0)->text(), "Scripts");
        EXPECT_TRUE(dialog.isVisible()); // Enter did not press OK
        dialog.UpBtn->click();
        dialog.btnOk->click();
    });
    QString filter = "HTML document|*.htm;*.html|Style sheet (css)|*.css";
    ASSERT_TRUE(dialog.Execute("", filter));
    EXPECT_EQ(title, "File filter dialog");
    // On OK, descriptions without a parenthesised part gain " (mask)", while "Style sheet (css)"
    // is kept as it is.
    EXPECT_EQ(
        filter,
        "HTML document (*.htm;*.html)|*.htm;*.html|Scripts (*.js)|*.js|Style sheet (css)|*.css");

    // The same dialog is reused, and Execute parses filter again. Cancel after a removal returns
    // false with filter unchanged; the empty title in the first run gave the default caption.
    WhenModal([&](QWidget*) {
        dialog.DeleteBtn->click();
        dialog.btnCancel->click();
    });
    const QString before = filter;
    EXPECT_FALSE(dialog.Execute("File filter for links", filter));
    EXPECT_EQ(filter, before);
}
