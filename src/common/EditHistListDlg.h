#pragma once

#include <QDialog>
#include <QPoint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

// One entry of a list that the list-entry editor reworks: its text and the
// object the caller's list keeps with it. Removed entries let go of their
// object only when the user confirms with OK; an object that somebody else
// still holds (the active project, say) lives on.
struct TListEntry {
    QString Text;
    std::shared_ptr<void> Object;
};
using TListEntries = std::vector<TListEntry>;

// Reorders, removes and (when allowed) renames the entries of a list.
class TEditHistListDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TEditHistListDialog(QWidget* parent = nullptr);

    // True when the user pressed OK: `HList` then holds the edited entries
    // and `AIndex` the new position of the entry selected at the start.
    bool Execute(QPoint APos, const QString& Titel, int& AIndex, bool AEdit, bool ADelete,
                 TListEntries& HList, const QString& Desc);

    void RemoveSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();
    void EditCurrent();
    QStringList Texts() const;
    const TListEntries& DelList() const { return FDelList; }

    // Asks for the new text of an entry: title, label, text in/out, position.
    std::function<bool(const QString&, const QString&, QString&, QPoint)> AskText;

    QLabel* lbDesc = nullptr;
    QListWidget* lbxStringList = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QToolButton* UpBtn = nullptr;
    QToolButton* DownBtn = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Exchange(int a, int b);
    void SelectRows(const std::vector<int>& rows, int current);

    TListEntries FItems; // the list box's entries with their objects, row by row
    TListEntries FDelList;
    bool FPlaceOnShow = false;
};

// Runs a fresh list-entry editor on `list`.
bool EditListEntries(QPoint pos, const QString& title, const QString& description, int& index,
                     bool allowEdit, bool allowRemove, TListEntries& list);
