#pragma once

#include "authoring/AuthoringContext.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The URL dialog: an address (file or web) with link text, title and target;
// for image map areas the alt text and title. Its histories are the
// program's (TLinkHistories).
class TURLEingabeDialog : public QDialog {
    Q_OBJECT
public:
    TURLEingabeDialog(TLinkHistories& histories, QWidget* parent = nullptr);

    // A link: title and target come from and go back into the attribute text.
    bool HtmlRef(TRefRequest& request, TPromptPos pos = TPromptPos::Mouse());
    // An image map area.
    bool AreaRef(TRefRequest& request, TPromptPos pos = TPromptPos::Mouse());

    // The steps of the two, apart for tests.
    void Setup(const TRefRequest& request);
    void Result(TRefRequest& request);

    QComboBox* FileBox() const { return hcFile; }
    QLineEdit* TextField() const { return edText; }
    QLineEdit* TitleField() const { return edTitle; }
    QComboBox* TargetBox() const { return cbTarget; }
    QPushButton* SelectFileButton() const { return btnSelectFile; }
    QPushButton* AnchorButton() const { return btnAnchor; }

    // "Select file", "Add local anchor" and the filter editor.
    void SelectFile();
    void AddLocalAnchor();
    void EditFilter();

private:
    void UpdateAnchorButton();
    QString EntryFile() const;

    TLinkHistories& FHistories;
    TRefRequest FRequest;
    QLabel* lblText;
    QComboBox* hcFile;
    QPushButton* btnSelectFile;
    QPushButton* btnAnchor;
    QToolButton* btnFilter;
    QLineEdit* edText;
    QLineEdit* edTitle;
    QPushButton* btnCopyTitle;
    QLabel* lblTarget;
    QComboBox* cbTarget;
};

// The link dialog with a second field (a frame's name): "Address or path:"
// with its history and a file chooser, and a field labelled with the hint.
class TLinkDialog : public QDialog {
    Q_OBJECT
public:
    TLinkDialog(TLinkHistories& histories, QWidget* parent = nullptr);

    bool Execute(TLinkRequest& request, TPromptPos pos = TPromptPos::Mouse());
    void Setup(const TLinkRequest& request);
    void Result(TLinkRequest& request);

    QComboBox* LinkBox() const { return hcLink; }
    QLineEdit* TextField() const { return edText; }
    void ChooseFile();

private:
    TLinkHistories& FHistories;
    QString FFolder;
    QStringList FFilters;
    QComboBox* hcLink;
    QToolButton* btnFile;
    QLabel* lblHint;
    QLineEdit* edText;
};

// The mail address dialog: a name part and a base address, each from its list.
class TMailAdrDialog : public QDialog {
    Q_OBJECT
public:
    TMailAdrDialog(TLinkHistories& histories, QWidget* parent = nullptr);

    bool Execute(QString& address, TPromptPos pos = TPromptPos::Mouse());
    void Setup(const QString& address);
    QString Result();

    QComboBox* NameBox() const { return cbName; }
    QComboBox* BaseBox() const { return cbBase; }

private:
    TLinkHistories& FHistories;
    QComboBox* cbName;
    QComboBox* cbBase;
};

// "Select item from list": one entry of a list, or "Prompt" for a text of one's own.
class TSelectFromListDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSelectFromListDialog(QWidget* parent = nullptr);

    bool Execute(TListChoice& request, TPromptPos pos = TPromptPos::Mouse());
    void Setup(const TListChoice& request);
    QListWidget* List() const { return lbItems; }
    QPushButton* PromptButton() const { return btnPrompt; }
    bool PromptPressed() const { return FPrompt; }

private:
    QLabel* lblDescription;
    QListWidget* lbItems;
    QPushButton* btnPrompt;
    bool FPrompt = false;
};
