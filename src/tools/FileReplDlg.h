#pragma once

#include "tools/FileSearch.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Replace file": asks before one replacement of a run over files. "No" has
// the focus, so a hurried Enter changes nothing; Esc and closing the window
// cancel the whole run.
class TFileReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFileReplaceDialog(QWidget* parent = nullptr);

    // Places the dialog's top-left corner at `position` (kept on the screen),
    // fills the fields and returns the answer.
    FileSearch::TReplaceAnswer Execute(QPoint position, const QString& fileName,
                                       const QString& replaceText, const QString& searchText,
                                       const QString& lineText);

    // Fills the fields without showing the dialog.
    void Setup(const QString& fileName, const QString& replaceText, const QString& searchText,
               const QString& lineText);

    QPushButton* YesButton() const { return FYes; }
    QPushButton* NoButton() const { return FNo; }
    QPushButton* AllButton() const { return FAll; }
    QPushButton* CancelButton() const { return FCancel; }
    QString FileName() const { return FFileName; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowFileName();

    QString FFileName;
    QLineEdit* edFile;
    QLabel* lbLine;
    QLineEdit* edFrom;
    QLineEdit* edTo;
    QPushButton* FYes;
    QPushButton* FNo;
    QPushButton* FAll;
    QPushButton* FCancel;
};
