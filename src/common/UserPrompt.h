#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every message, question and file or folder choice of the program goes
// through one object, so that the program's flows can run with scripted
// answers in tests. The window program uses the widget implementation;
// without one, questions are answered "Cancel"/"No" and nothing is chosen.

enum class TMsgKind { Error, Warning, Information, Confirmation };

// Results and buttons (combinable as a set of buttons).
enum TMsgButton : int {
    mbNone = 0,
    mbOk = 1,
    mbCancel = 2,
    mbYes = 4,
    mbNo = 8,
    mbAll = 16, // "&All": this one and every further one without asking
};

// Top-left corner for a window on the screen. Two values are reserved:
// (-1, 0) centres on the screen, (-1, -1) centres on the main window.
struct TMsgPos {
    int X = -1;
    int Y = -1;
    static TMsgPos CenterScreen() { return {-1, 0}; }
    static TMsgPos CenterMain() { return {-1, -1}; }
    bool IsCenterScreen() const { return X == -1 && Y == 0; }
    bool IsCenterMain() const { return X == -1 && Y == -1; }
};

struct TMessageRequest {
    TMsgKind Kind = TMsgKind::Information;
    QString Caption; // empty: the program's caption
    QString Text;    // "\r\n" line breaks as in the catalogues
    int Buttons = mbOk;
    int DefaultButton = mbOk;
    TMsgPos Pos;
    int TimeoutSeconds = 0;
    // Where the box goes once its size is known, in place of `Pos` (a box
    // that must not cover what it asks about).
    std::function<QPoint(QSize)> Place;
};

struct TFileRequest {
    enum TMode { Open, OpenMany, Save, ChooseFolder };
    TMode Mode = Open;
    QString Title;
    QString Folder;      // start folder
    QString FileName;    // proposed name
    QStringList Filters; // Qt filter strings, e.g. "HTML document (*.html *.htm)"
    int FilterIndex = 0; // in/out
    QString DefaultExtension;
    bool AllowCreateFolder = true;
    // Folder choice only: the caller's default folder (offered by the
    // chooser's "Go to default folder"), hidden folders, and whether the
    // chooser offers its file list.
    QString DefaultFolder;
    bool ShowHidden = false;
    bool ShowFilesOption = true;
};

class TUserPrompt {
public:
    virtual ~TUserPrompt() = default;
    // Returns the pressed button (one of TMsgButton).
    virtual int Message(const TMessageRequest& request) = 0;
    // Returns the chosen files (one for Open/Save/ChooseFolder); empty when cancelled.
    virtual QStringList ChooseFiles(TFileRequest& request) = 0;
};

// How the program reaches the user: the answers, the window that boxes centre
// on, and where the folder chooser keeps its history and layout. The program
// makes one at start and puts it in use; tests make one per test with
// scripted answers. The message functions (MsgDialogs.h), the folder chooser
// and window placement take the context in use; the windows that ask
// questions of their own (projects, passwords) get theirs handed in.
class TPromptContext {
public:
    // Without a prompt every question is answered "Cancel"/"No".
    explicit TPromptContext(TUserPrompt* prompt = nullptr);
    TUserPrompt& Prompt() const;
    QWidget* MainWindow() const { return FMainWindow; }
    void SetMainWindow(QWidget* window) { FMainWindow = window; }
    // The folder chooser's store: the configuration file and its section.
    QString FolderHistoryIni;
    QString FolderHistorySection;

    // The context in use; a silent one while none is.
    static TPromptContext& Current();
    // Puts a context in use for the lifetime of the guard (guards nest).
    class TUse {
    public:
        explicit TUse(TPromptContext& context);
        ~TUse();
        TUse(const TUse&) = delete;
        TUse& operator=(const TUse&) = delete;

    private:
        TPromptContext* FPrevious;
    };

private:
    TUserPrompt* FPrompt;
    QWidget* FMainWindow = nullptr;
};

// The prompt of the context in use.
TUserPrompt& Prompt();
