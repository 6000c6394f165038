#pragma once

#include "document/TextSearch.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TUnicodeIniFile;

// "Search and replace": one dialog for all documents, kept open beside the
// text (it stays above the main window without blocking it). In find mode
// it searches, in replace mode it also replaces; "&Continue" finds the next
// match without replacing, so that "&Replace" then replaces just that one.
//
// The dialog keeps the options of the search as one byte (SearchOption) and
// reaches the document through OnFind and OnReplace, which the program
// points at the active document.
class TFindReplDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindReplDialog(QWidget* mainWindow);
    ~TFindReplDialog() override;

    // Shows the dialog in replace or find mode, or brings it to the front.
    void Execute(bool replace);

    QString GetFindText() const;
    void SetFindText(const QString& text);
    QString GetReplaceText() const;
    void SetReplaceText(const QString& text);
    uint8_t GetOptions() const { return FOptions; }
    void SetOptions(uint8_t options);
    bool RegularExpression() const;
    void SetRegularExpression(bool on);
    bool ReplaceMode() const { return FReplace; }
    // The last action in replace mode was "&Continue".
    bool Repeat() const { return FRepeat; }
    // The search as the dialog holds it now.
    TSearchRequest Request() const;

    const QStringList& FindHistory() const { return FFindHistory; }
    const QStringList& ReplaceHistory() const { return FReplaceHistory; }

    // Sections "Find", "Replace" (the histories) and "FindReplaceDialog"
    // (position and "Keep this window opened").
    void LoadFromIni(const TUnicodeIniFile& ini);
    void SaveToIni(TUnicodeIniFile& ini) const;

    std::function<void()> OnFind;
    std::function<void()> OnReplace;

signals:
    // The search text changed (the "Find next" commands depend on it).
    void FindTextChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ApplyMode(bool replace);
    void SearchClicked();
    void ContinueClicked();
    void ReplaceAllClicked();
    void CloseClicked();
    void Fire(const std::function<void()>& event);
    void OptionsFromControls();
    void ControlsFromOptions();
    void Record(QComboBox* box, QStringList& history);
    void UpdateButtons();
    void CloseUnlessKeptOpen();

    QComboBox* hcFind;
    QComboBox* hcReplace;
    QLabel* lblReplace;
    QCheckBox* cbCase;
    QCheckBox* cbWholeWords;
    QCheckBox* cbRegExpr;
    QCheckBox* cbPrompt;
    QCheckBox* cbKeepOpen;
    QRadioButton* rbWholeText;
    QRadioButton* rbSelected;
    QRadioButton* rbForward;
    QRadioButton* rbBackward;
    QRadioButton* rbFromCursor;
    QRadioButton* rbFromBeginning;
    QPushButton* btnSearch;
    QPushButton* btnContinue;
    QPushButton* btnReplaceAll;
    QPushButton* btnClose;

    uint8_t FOptions = SearchOption::Prompt;
    bool FReplace = false;
    bool FRepeat = false;
    bool FFromCursor = true;
    bool FSyncing = false;
    bool FPositioned = false; // a stored or earlier position exists
    QStringList FFindHistory;
    QStringList FReplaceHistory;
};
