#pragma once

#include "authoring/AuthoringContext.h"

#include <QDialog>

class QLabel;
class QListWidget;

// The list dialog: one value out of a list, the first preselected.
class TStyleDialog : public QDialog {
    Q_OBJECT
public:
    explicit TStyleDialog(QWidget* parent = nullptr);

    bool Execute(const QString& prompt, const QStringList& items, QString& chosen,
                 TPromptPos pos = TPromptPos::Centered());

    void Setup(const QString& prompt, const QStringList& items);
    QString Selected() const;
    QListWidget* List() const { return FList; }

private:
    QLabel* FPrompt;
    QListWidget* FList;
};
