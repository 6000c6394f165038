#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// Picks the project at start-up.
class TSelectProjectDialog : public QDialog {
    Q_OBJECT
public:
    enum TResult { srOpen = 1, srCancel = 2, srOther = 4, srNew = 6 };

    explicit TSelectProjectDialog(QWidget* parent = nullptr);

    // `names` in list order; `index` in and out is a list position.
    int Execute(const QString& caption, const QStringList& names, int& index);

    QListWidget* lbProjects = nullptr;
    QPushButton* btnUnsorted = nullptr;

private:
    void Fill(bool sorted, int select);
    QStringList FNames;
    bool FSorted = true;
};
