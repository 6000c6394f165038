#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QListWidget;

// One dictionary in the selection: its name, language id and whether it is checked.
struct TDictChoice {
    QString Name;
    int Id = 0;
    bool Checked = false;
};

// "Select dictionaries to be loaded": a check list of every dictionary found.
class TSpellDictionariesDlg final : public QDialog {
    Q_OBJECT
public:
    TSpellDictionariesDlg(const QString& caption, const std::vector<TDictChoice>& choices,
                          QWidget* parent = nullptr);
    // The choices with the ticks as the user left them (sorted by name).
    std::vector<TDictChoice> Choices() const;
    void SetAll(bool checked);

private:
    QListWidget* lbLanguages;
};
