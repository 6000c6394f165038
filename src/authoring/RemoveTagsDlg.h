#pragma once

#include "authoring/TagCleanup.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

// The options of "Remove tags": which closing tags end a line, and how the
// lines are formatted.
class TRemoveTagsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TRemoveTagsDialog(QWidget* parent = nullptr);

    // The boxes start from `options`; OK stores them back.
    bool Execute(TRemoveTagsOptions& options);

    // The steps of Execute, apart for tests.
    void Setup(const TRemoveTagsOptions& options);
    TRemoveTagsOptions Result() const;

    QCheckBox* Paragraphs() const { return FParagraph; }
    QCheckBox* Newlines() const { return FNewline; }
    QCheckBox* Headlines() const { return FHeadLine; }
    QCheckBox* ListItems() const { return FListLine; }
    QCheckBox* TableData() const { return FTableData; }
    QCheckBox* WrapLines() const { return FWrap; }
    QSpinBox* LineLength() const { return FLineLength; }
    QCheckBox* ExtraLine() const { return FExtraLine; }

private:
    QCheckBox* FParagraph;
    QCheckBox* FNewline;
    QCheckBox* FHeadLine;
    QCheckBox* FListLine;
    QCheckBox* FTableData;
    QCheckBox* FWrap;
    QSpinBox* FLineLength;
    QCheckBox* FExtraLine;
};
