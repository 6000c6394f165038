#pragma once

#include "authoring/AuthoringContext.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

// The single-line text prompt with a history to choose from.
class TInputTextDialog : public QDialog {
    Q_OBJECT
public:
    explicit TInputTextDialog(QWidget* parent = nullptr);

    // "Edit text" when `title` is empty.
    bool Execute(const QString& title, const QString& label, QString& text,
                 const QStringList& history, TPromptPos pos = TPromptPos::Mouse());

    void Setup(const QString& title, const QString& label, const QString& text,
               const QStringList& history);
    QString Text() const;
    QComboBox* Combo() const { return FCombo; }

private:
    QLabel* FLabel;
    QComboBox* FCombo;
};

// The prompt for one text, or two side by side.
class TTextEingabe : public QDialog {
    Q_OBJECT
public:
    explicit TTextEingabe(QWidget* parent = nullptr);

    // A second field appears when `label2` is not empty.
    bool Execute(const QString& title, const QString& label1, QString& text1, const QString& label2,
                 QString& text2, TPromptPos pos = TPromptPos::Mouse());

    void Setup(const QString& title, const QString& label1, const QString& text1,
               const QString& label2, const QString& text2);
    QLineEdit* Field1() const { return FEdit1; }
    QLineEdit* Field2() const { return FEdit2; }

private:
    QLabel* FLabel1;
    QLabel* FLabel2;
    QLineEdit* FEdit1;
    QLineEdit* FEdit2;
};
