#pragma once

#include "authoring/AuthoringContext.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;

// A file or address and a second text (a frame's name): the question of the
// link dialog when it has a hint. The file button opens a file chooser.
class TLinkPromptDialog : public QDialog {
    Q_OBJECT
public:
    explicit TLinkPromptDialog(QWidget* parent = nullptr);

    bool Execute(TLinkRequest& request, TPromptPos pos = TPromptPos::Mouse());

    // The steps of Execute, apart for tests.
    void Setup(const TLinkRequest& request);
    void Result(TLinkRequest& request) const;
    QLineEdit* LinkField() const { return FLink; }
    QLineEdit* TextField() const { return FText; }
    QToolButton* FileButton() const { return FFile; }

private:
    void ChooseFile();

    QLineEdit* FLink;
    QToolButton* FFile;
    QLabel* FHint;
    QLineEdit* FText;
    QString FFolder;
    QStringList FFilters;
};
