#pragma once

#include "authoring/AuthoringContext.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTreeWidget;
class THtmlCharTable;

// The character reference dialog: a group of the table, its entries by
// description, and the chosen entry's reference.
class THtmlCharDialog : public QDialog {
    Q_OBJECT
public:
    explicit THtmlCharDialog(QWidget* parent = nullptr);

    // Opens at the mouse pointer. False when cancelled; `reference` is the
    // chosen entry's ("&auml;").
    bool Execute(const THtmlCharTable& table, QString& reference);

    // The steps of Execute, apart for tests.
    void Setup(const THtmlCharTable& table);
    void ShowGroup(int index);
    QString Chosen() const;

    QComboBox* GroupBox() const { return FGroups; }
    QTreeWidget* List() const { return FList; }
    QPushButton* OkButton() const { return FOk; }

private:
    const THtmlCharTable* FTable = nullptr;
    QComboBox* FGroups;
    QTreeWidget* FList;
    QPushButton* FOk;
};
