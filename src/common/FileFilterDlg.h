#pragma once

#include "common/ListEditLogic.h"

#include <QDialog>

class QLineEdit;
class QTableWidget;
class QToolButton;
class QPushButton;

// Edits a file-dialog filter string ("description|mask|…") as a table of at
// most 14 rows. One instance lives for the whole run.
class TFileFilterDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TFileFilterDialog(QWidget* parent = nullptr);

    // True on OK: `filter` is replaced by the rebuilt string; on Cancel it
    // stays as it was.
    bool Execute(const QString& Title, QString& filter);

    const TFileFilterTable& Table() const { return FTable; }
    // Selects a row (1-based) as a click would; rows past the used ones are refused.
    void SelectRow(int row);

    QTableWidget* FilterListe = nullptr;
    QLineEdit* FilterNameEdit = nullptr;
    QLineEdit* FilterEdit = nullptr;
    QToolButton* UpBtn = nullptr;
    QToolButton* DownBtn = nullptr;
    QToolButton* DeleteBtn = nullptr;
    QToolButton* InsertBtn = nullptr;
    QToolButton* ReplBtn = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowTable();
    void ShowSelected();

    TFileFilterTable FTable;
    bool FShowing = false;
};
