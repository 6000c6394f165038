#pragma once

#include <QDialog>
#include <QPoint>
#include <QVariant>
#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QStatusBar;
class QToolButton;

// Page set-up of the viewer's own printing; margins in tenths of a millimetre.
struct TTextPrinterSettings {
    QString PrtName;
    int Top = 150;
    int Bottom = 150;
    int Left = 200;
    int Right = 100;
    QString FontName = QStringLiteral("Courier New");
    int FontSize = 10;
    int FontStyle = 0;   // 1 bold, 2 italic
    int Orientation = 0; // 0 portrait, 1 landscape
};

// Buttons of TShowTextDialog::Execute (combinable).
enum TShowTextButtons : int {
    sbOpen = 1, // "&Open" and "Update"
    sbDelete = 2,
    sbPrint = 4,
    sbSearch = 8,
    sbSections = 16,
    sbErrors = 32,
    sbFont = 64,
    sbCodePage = 128,
};

// A borderless pop-up list; choosing an item reports its value and closes it.
class TListSelectDialog final : public QWidget {
    Q_OBJECT
public:
    explicit TListSelectDialog(QWidget* parent = nullptr);

    void Clear();
    void Assign(const QStringList& items, int selected);
    void AddList(const QStringList& items, const QString& prefix);
    void Add(const QString& text); // value = its index
    void AddItem(const QString& text, const QVariant& value);
    QVariant GetItem(int index) const;
    void SetSorted(bool sorted);
    void SetMinWidth(int width) { FWidth = width; }
    void ShowList(QPoint pos, int maxHeight = 0);
    void Choose(int row);

    std::function<void(const QVariant&)> FOnSelect;
    QListWidget* lbSelect = nullptr;

private:
    int FWidth = 0;
};

// Read-only viewer for text files (the transfer log): search, navigation
// between marked lines, deletion of the file or of selected text, code page
// and font, and its own plain-text printing.
class TShowTextDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TShowTextDialog(QWidget* parent = nullptr);
    ~TShowTextDialog() override;

    // Shows `fileName`. `firstLine` 0 shows the end. Returns false when the
    // file does not exist (after telling the user) or a modal viewer was cancelled.
    bool Execute(const QString& title, const QString& fileName, int codePage, int buttons,
                 bool modal, int firstLine, QPoint pos, const QString& filter,
                 const QString& errText, const QString& nextErrHint, const QString& prevErrHint,
                 const QString& sectText, const QString& nextSectHint, const QString& prevSectHint);
    bool Execute(const TTextPrinterSettings& printer, const QString& title, const QString& fileName,
                 int codePage, int buttons, bool modal, int firstLine, QPoint pos,
                 const QString& filter, const QString& errText, const QString& nextErrHint,
                 const QString& prevErrHint, const QString& sectText, const QString& nextSectHint,
                 const QString& prevSectHint);

    void LoadViewSettings(const QString& iniName);
    void ReloadText();

    // Commands (the buttons and keys call these).
    void GoToMarker(bool errors, bool forward);
    void DeleteWithButton();
    void DeleteWithKey();
    void FindText(const QString& text, bool forward, bool wholeWord, bool matchCase);
    void FindAgain(bool reverse);
    void ChooseCodePage(int codePage);
    void PrintTo(QPrinter& printer, bool selectedLinesOnly);

    QString TextName() const { return FTextName; }
    int CodePage() const { return FCodePage; }
    QString StatusLine() const;
    QString StatusMessage() const;

    QToolButton* OpenBtn = nullptr;
    QToolButton* UpdateBtn = nullptr;
    QToolButton* FontBtn = nullptr;
    QToolButton* EncBtn = nullptr;
    QToolButton* PrintBtn = nullptr;
    QToolButton* DeleteBtn = nullptr;
    QToolButton* SearchBtn = nullptr;
    QToolButton* PrevSectBtn = nullptr;
    QToolButton* NextSectBtn = nullptr;
    QToolButton* PrevErrBtn = nullptr;
    QToolButton* NextErrBtn = nullptr;
    QPushButton* EndeBtn = nullptr;
    QPlainTextEdit* Memo = nullptr;
    TListSelectDialog* CodePageList = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadFile();
    void UpdateStatus();
    void DeleteSelection(bool withButton);
    void SaveViewSettings();
    void OpenFile();
    void ShowSearch();
    void ChooseFont();
    void Print();
    void ShowCodePages();
    QPoint QuestionPos() const;

    QString FTextName;
    QString FTitle;
    QString FFilter;
    int LPos = 0;
    int FCodePage = 0;
    int FDlgType = 0;
    QString SectText;
    QString ErrText;
    TTextPrinterSettings PrinterSettings;
    QString FIniName;
    bool PosFromIni = false;
    int FLineCount = 0;
    QString FSearchText;
    bool FSearchForward = true;
    bool FSearchWholeWord = false;
    bool FSearchMatchCase = false;
    QLabel* FStatusLine = nullptr;
    QLabel* FStatusMessage = nullptr;
};
