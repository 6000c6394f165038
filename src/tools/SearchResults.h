#pragma once

#include "tools/FileSearch.h"
#include "tools/TextInfo.h"

#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

// A node of a result tree: a file (top level, bold) or one entry below it
// ("12: see the |index| page") with the place it stands for. The node owns
// its place, so clearing the tree frees them all.
class TResultItem : public QTreeWidgetItem {
public:
    explicit TResultItem(const QString& text);
    TResultItem(const QString& text, const std::optional<TTextBlockPos>& pos);

    const std::optional<TTextBlockPos>& Pos() const { return FPos; }
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    std::optional<TTextBlockPos> FPos;
};

// Draws the result trees: files in bold (white when selected), entries in
// three parts split at the first two '|': the marked part red, the rest blue
// (yellow when selected), the '|' themselves not drawn.
class TResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Where a result leads: the file and the range to select (line 1, character
// 1 for a file node).
struct TResultTarget {
    QString FileName;
    TTextBlockPos Pos;
};

// "Search results:": the tree of the last run and the buttons to expand,
// collapse and open. Opening (the button or a double-click) calls the
// opener the page installs.
class TSearchResultsView : public QWidget {
    Q_OBJECT
public:
    explicit TSearchResultsView(QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return tvSearchresults; }
    // Frees all nodes.
    void Clear();
    // A file node with one node per entry, at its place in the order.
    void AddFile(const TTextInfo& file);
    // A file the replacement left alone, with the reason below it.
    void AddSkippedFile(const QString& fileName, const QString& reason);

    // The target of the selected node; none without a selection.
    std::optional<TResultTarget> SelectedTarget() const;
    // Opens the selected node's target through the opener; nothing happens
    // without a selection or while opening is locked.
    void OpenSelected();
    void SetOpener(std::function<void(const TResultTarget&)> opener) {
        FOpener = std::move(opener);
    }
    // While files are being rewritten nothing may be opened.
    void SetOpenLocked(bool locked);
    bool OpenLocked() const { return FOpenLocked; }

    QPushButton* ExpandButton() const { return btnOpenTree; }
    QPushButton* CollapseButton() const { return btnCloseTree; }
    QPushButton* OpenButton() const { return btnOpen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InsertTopLevel(TResultItem* item);

    QTreeWidget* tvSearchresults;
    QPushButton* btnOpenTree;
    QPushButton* btnCloseTree;
    QPushButton* btnOpen;
    std::function<void(const TResultTarget&)> FOpener;
    bool FOpenLocked = false;
};
