#pragma once

#include "foundation/Types.h"

#include <QTabBar>
#include <functional>

// The tab strip below the documents: one tab per document window, painted by
// the program (selection colours, type icon, red modified marker), reordered
// by dragging with a drop bar, Ctrl+click closes, the wheel scrolls without
// changing the current tab. Tabs map to windows by document id.
class TFileTabs : public QTabBar {
    Q_OBJECT
public:
    struct TTabState {
        bool Known = false; // false: the tab has no document ("<unknown>")
        TFileTypes FileType = ftText;
        bool Modified = false;
    };
    using TStateProvider = std::function<TTabState(int docId)>;

    explicit TFileTabs(QWidget* parent = nullptr);
    void SetStateProvider(TStateProvider provider) { FState = std::move(provider); }

    int DocIdAt(int index) const;
    int IndexOfDocId(int docId) const;
    int InsertDocumentTab(int index, int docId, const QString& caption);
    void SetDocId(int index, int docId);

    // Moves a tab the way a drag does (used by the drag and by tests).
    void MoveTabTo(int from, int to);
    int HintIndex() const { return FHintIndex; }
    int OrgTabIndex() const { return FOrgTabIndex; }
    void CancelDrag();

    static QIcon TypeIcon(TFileTypes type);

signals:
    void CloseRequested(int index);    // Ctrl + mouse button
    void TabDropped(int from, int to); // after a drag moved a tab
    void HintChanged(int index);       // -1: no tab under the mouse
    void ContextMenuAt(int index, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QSize tabSizeHint(int index) const override;

private:
    void UpdateHint(int index);
    TStateProvider FState;
    int FOrgTabIndex = -1;
    int FLastTabIndex = -1;
    int FHintIndex = -1;
};
