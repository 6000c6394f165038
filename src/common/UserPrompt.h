#pragma once

#include <QString>
#include <QStringList>

// Every message, question and file or folder choice of the program goes
// through one object, so that the program's flows can run with scripted
// answers in tests. The window program installs the widget implementation;
// without one, questions are answered "Cancel"/"No" and nothing is chosen.

enum class TMsgKind { Error, Warning, Information, Confirmation };

// Results and buttons (combinable as a set of buttons).
enum TMsgButton : int {
    mbNone = 0,
    mbOk = 1,
    mbCancel = 2,
    mbYes = 4,
    mbNo = 8,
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

// The installed prompt. Never null: a silent default answers Cancel/No.
TUserPrompt& Prompt();
// Installs a prompt (nullptr restores the silent default) and returns the previous one.
TUserPrompt* SetPrompt(TUserPrompt* prompt);
