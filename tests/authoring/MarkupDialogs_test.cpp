// The character reference dialog and the options of "Remove tags". With
// QUILL_SCREENSHOT_DIR set their pictures are saved there as
// html-characters.png and remove-tags.png.
#include "authoring/HtmlCharDlg.h"
#include "authoring/HtmlCharTable.h"
#include "authoring/RemoveTagsDlg.h"

#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

// GoogleTest uses this overload when a failed assertion prints a QString, so the message shows the
// text in quotes instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Writes a picture only when QUILL_SCREENSHOT_DIR is set; without it nothing is saved and the test
// checks run the same.
void Save(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("QUILL_SCREENSHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(QDir(dir).filePath(QLatin1String(name)));
}

// Flattens each top-level item to "column 0=column 1", e.g. "And=&amp;", so a whole list is
// compared in one expectation.
QStringList Rows(const QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + u'=' + list->topLevelItem(i)->text(1);
    return rows;
}

} // namespace

TEST(HtmlCharDialog, GroupsInFileOrderEntriesByDescription) {
    THtmlCharTable table;
    // A "#" line opens a group and entries read description|reference|code. The test expects
    // "#Symbols" and "##Latin-1" to give groups named without the hash signs, and the entry with
    // an empty description to be left out.
    table.ParseCharList(QStringLiteral("#Symbols\nEuro|&euro;|8364\nAnd|&amp;|38\n"
                                       "|&hidden;|1\n##Latin-1\nSmall a umlaut|&auml;|228\n"));
    THtmlCharDialog dialog;
    dialog.Setup(table);
    ASSERT_EQ(dialog.GroupBox()->count(), 2);
    EXPECT_EQ(dialog.GroupBox()->itemText(0), QStringLiteral("Symbols"));
    EXPECT_EQ(dialog.GroupBox()->itemText(1), QStringLiteral("Latin-1"));
    // "Euro" comes first in the input but "And" is expected first, so rows are ordered by
    // description, not by file order.
    EXPECT_EQ(Rows(dialog.List()), (QStringList{"And=&amp;", "Euro=&euro;"}))
        << "sorted, and without the entry that has no description";
    EXPECT_EQ(dialog.Chosen(), QStringLiteral("&amp;")) << "the first entry is chosen";
    // Changing the group refills the list with that group's entries only.
    dialog.GroupBox()->setCurrentIndex(1);
    EXPECT_EQ(Rows(dialog.List()), (QStringList{"Small a umlaut=&auml;"}));

    // Double-clicking an entry chooses it.
    QString chosen;
    THtmlCharTable shipped;
    ASSERT_TRUE(shipped.LoadCharList(
        {QStringLiteral(QUILL_TEST_SOURCE_DIR "/../resources/data/html-codes-de.txt")}));
    // Execute blocks in a modal loop, so the dialog is driven from a zero-delay timer that fires
    // inside that loop. ASSERT_NE here only returns from the lambda. The third row is made current
    // and then double-clicked.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<THtmlCharDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        Save(d, "html-characters.png");
        QTreeWidgetItem* item = d->List()->topLevelItem(2);
        d->List()->setCurrentItem(item);
        emit d->List()->itemDoubleClicked(item, 0);
    });
    THtmlCharDialog shown;
    ASSERT_TRUE(shown.Execute(shipped, chosen));
    // The chosen text is the reference in column 1 of the clicked row, e.g. "&amp;" rather than
    // its description.
    EXPECT_EQ(chosen, shown.List()->topLevelItem(2)->text(1));
    EXPECT_TRUE(chosen.startsWith(u'&') && chosen.endsWith(u';')) << chosen.toStdString();
}

TEST(RemoveTagsDialog, OptionsGoInAndComeBack) {
    TRemoveTagsDialog dialog;
    TRemoveTagsOptions in;
    in.UseHeadLine = false;
    in.Wrap = false;
    in.LineLength = 60;
    dialog.Setup(in);
    // Setup with Wrap off disables the line length; checking the box enables it again.
    EXPECT_FALSE(dialog.LineLength()->isEnabled()) << "the length only counts when wrapping";
    dialog.WrapLines()->setChecked(true);
    EXPECT_TRUE(dialog.LineLength()->isEnabled());
    dialog.ExtraLine()->setChecked(false);
    dialog.LineLength()->setValue(500);
    const TRemoveTagsOptions out = dialog.Result();
    // UseParagraph was never set in `in`, yet it is expected to come back true.
    EXPECT_TRUE(out.UseParagraph);
    EXPECT_FALSE(out.UseHeadLine);
    EXPECT_TRUE(out.Wrap);
    EXPECT_FALSE(out.ExtraLine);
    // The 500 typed in is returned as 250, the top of the allowed range.
    EXPECT_EQ(out.LineLength, 250) << "kept inside 20 .. 250";

    // Cancel leaves the options as they were.
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        d->adjustSize();
        Save(d, "remove-tags.png");
        qobject_cast<QDialog*>(d)->reject();
    });
    TRemoveTagsOptions kept = in;
    TRemoveTagsDialog shown;
    EXPECT_FALSE(shown.Execute(kept));
    EXPECT_EQ(kept.LineLength, 60);
    EXPECT_FALSE(kept.Wrap);
}
