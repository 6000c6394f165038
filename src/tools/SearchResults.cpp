/*
 * Builds and shows the tree of search results. Each file becomes a top-level node with its
 * matching lines as children. Files are kept in ResultTextLess order by a binary-search insert and
 * lines by a stable sort. TResultItem carries a line's optional position, and TResultDelegate
 * draws file nodes bold and line entries in three colours split at their '|' marks. The selection
 * becomes a TResultTarget, which goes to the opener callback unless opening is locked.
 */
#include "tools/SearchResults.h"

#include "foundation/Gettext.h"
#include "tools/SearchPageLogic.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

using SearchPageLogic::ResultTextLess;

// File nodes and the reason under a skipped file have no position; SelectedTarget then falls back
// to {1,1}.
TResultItem::TResultItem(const QString& text) : QTreeWidgetItem(QStringList{text}) {}

TResultItem::TResultItem(const QString& text, const std::optional<TTextBlockPos>& pos)
    : QTreeWidgetItem(QStringList{text}), FPos(pos) {}

// Any sorting the tree does itself follows the same order as InsertTopLevel and AddFile.
bool TResultItem::operator<(const QTreeWidgetItem& other) const {
    return ResultTextLess(text(0), other.text(0));
}

void TResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    // Top-level file nodes are drawn whole by the style, bold, in window text or white when
    // selected, and are never split at '|'.
    if (!index.parent().isValid()) {
        opt.font.setBold(true);
        const QColor color = selected ? QColor(Qt::white) : opt.palette.color(QPalette::WindowText);
        opt.palette.setColor(QPalette::Text, color);
        opt.palette.setColor(QPalette::HighlightedText, color);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        return;
    }
    const QString text = opt.text;
    // The style draws the row's background, selection and icon without the raw text, whose '|'
    // marks must not show.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    painter->save();
    painter->fillRect(rect, opt.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setFont(opt.font);
    const auto parts = SearchPageLogic::SplitMarkedEntry(text);
    // The parts before and after the marks are blue and the marked match red; on the selection
    // background the outer parts turn yellow.
    const QColor outer = selected ? QColor(Qt::yellow) : QColor(Qt::blue);
    const QColor colors[3] = {outer, QColor(Qt::red), outer};
    const QFontMetrics metrics(opt.font);
    int x = rect.left() + 2;
    // Each part starts where the last one ended; the loop stops once x reaches the right edge, and
    // drawText clips a part that runs over.
    for (int i = 0; i < 3 && x < rect.right(); ++i) {
        // An entry without '|' draws only its first part, in the outer colour.
        if (parts[static_cast<size_t>(i)].isEmpty()) continue;
        const QString& part = parts[static_cast<size_t>(i)];
        painter->setPen(colors[i]);
        const QRect partRect(x, rect.top(), rect.right() - x, rect.height());
        painter->drawText(partRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
        x += metrics.horizontalAdvance(part);
    }
    painter->restore();
}

QSize TResultDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    // File nodes are drawn in bold: the column must be wide enough for that.
    if (!index.parent().isValid()) opt.font.setBold(true);
    return QStyledItemDelegate::sizeHint(opt, index);
}

TSearchResultsView::TSearchResultsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tsSearchResults"));
    auto* group = new QGroupBox(Tr("Search results:"), this);
    tvSearchresults = new QTreeWidget(group);
    tvSearchresults->setObjectName(QStringLiteral("tvSearchresults"));
    tvSearchresults->setColumnCount(1);
    tvSearchresults->header()->hide();
    // Long paths and lines scroll sideways instead of losing their ends.
    tvSearchresults->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvSearchresults->header()->setStretchLastSection(false);
    tvSearchresults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvSearchresults->setSelectionMode(QAbstractItemView::SingleSelection);
    tvSearchresults->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvSearchresults->setAllColumnsShowFocus(true);
    tvSearchresults->setUniformRowHeights(true);
    tvSearchresults->setItemDelegate(new TResultDelegate(tvSearchresults));
    // File names and lines are text, not captions to translate.
    tvSearchresults->setProperty("notr", true);

    btnOpenTree = new QPushButton(Tr("Expand all entries"), group);
    btnOpenTree->setObjectName(QStringLiteral("btnOpenTree"));
    btnCloseTree = new QPushButton(Tr("Collapse all entries"), group);
    btnCloseTree->setObjectName(QStringLiteral("btnCloseTree"));
    btnOpen = new QPushButton(Tr("Open selected file"), group);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    // No button becomes a default one that Enter would press.
    for (QPushButton* b : {btnOpenTree, btnCloseTree, btnOpen})
        b->setAutoDefault(false);

    connect(btnOpenTree, &QPushButton::clicked, tvSearchresults, &QTreeWidget::expandAll);
    connect(btnCloseTree, &QPushButton::clicked, tvSearchresults, &QTreeWidget::collapseAll);
    connect(btnOpen, &QPushButton::clicked, this, &TSearchResultsView::OpenSelected);
    connect(tvSearchresults, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A double-click on a file node also toggles it; the file opens all the same.
        tvSearchresults->setCurrentItem(item);
        OpenSelected();
    });
    // Enter opens the result as a double-click does.
    tvSearchresults->installEventFilter(this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnOpenTree);
    buttons->addWidget(btnCloseTree);
    buttons->addWidget(btnOpen);
    buttons->addStretch(1);
    auto* inner = new QHBoxLayout(group);
    inner->addWidget(tvSearchresults, 1);
    inner->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(group);
}

bool TSearchResultsView::eventFilter(QObject* watched, QEvent* event) {
    // Only Return and Enter in the tree are taken, and they are consumed so the tree does not act
    // on them as well; every other event passes on unchanged.
    if (watched == tvSearchresults && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSearchResultsView::Clear() {
    tvSearchresults->clear();
}

void TSearchResultsView::InsertTopLevel(TResultItem* item) {
    // Binary search for the place: runs add files one at a time.
    int lo = 0;
    int hi = tvSearchresults->topLevelItemCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (ResultTextLess(tvSearchresults->topLevelItem(mid)->text(0), item->text(0)))
            lo = mid + 1;
        else
            hi = mid;
    }
    tvSearchresults->insertTopLevelItem(lo, item);
}

void TSearchResultsView::AddFile(const TTextInfo& file) {
    // The node gets all its children before it goes into the tree, which owns the items from then
    // on.
    auto* node = new TResultItem(file.FText);
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    QList<TResultItem*> entries;
    entries.reserve(file.FLines.size());
    for (const TTextLine& line : file.FLines)
        entries.append(new TResultItem(line.Text, line.Pos));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TResultItem* a, const TResultItem* b) {
                         return ResultTextLess(a->text(0), b->text(0));
                     });
    QList<QTreeWidgetItem*> children(entries.begin(), entries.end());
    node->addChildren(children);
    InsertTopLevel(node);
}

void TSearchResultsView::AddSkippedFile(const QString& fileName, const QString& reason) {
    auto* node = new TResultItem(fileName);
    node->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
    // The one child is the reason; it has no position, so opening it gives the skipped file with
    // position {1,1}.
    node->addChild(new TResultItem(reason));
    InsertTopLevel(node);
}

std::optional<TResultTarget> TSearchResultsView::SelectedTarget() const {
    const QList<QTreeWidgetItem*> selected = tvSearchresults->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    // The cast relies on every item being a TResultItem, as all items added here are; single
    // selection leaves at most one item.
    const auto* item = static_cast<const TResultItem*>(selected.first());
    TResultTarget target;
    // A file node, or an entry without position, keeps both ends at {1,1}; an entry takes its file
    // name from its parent node.
    target.Pos.BBegin = {1, 1};
    target.Pos.BEnd = {1, 1};
    if (const QTreeWidgetItem* parent = item->parent()) {
        target.FileName = parent->text(0);
        if (item->Pos()) target.Pos = *item->Pos();
    } else {
        target.FileName = item->text(0);
    }
    return target;
}

void TSearchResultsView::OpenSelected() {
    // Does nothing while locked, before an opener is set, or with nothing selected.
    if (FOpenLocked || !FOpener) return;
    if (const auto target = SelectedTarget()) FOpener(*target);
}

void TSearchResultsView::SetOpenLocked(bool locked) {
    // The flag also blocks Enter and double-click, since both go through OpenSelected; only the
    // button is greyed.
    FOpenLocked = locked;
    btnOpen->setEnabled(!locked);
}
