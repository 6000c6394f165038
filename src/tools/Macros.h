#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TEditorBuffer;

// Text macros: named pieces of text kept for reuse, their file beside the
// configuration file, and the commands of the macro panel without a window.
//
// A macro's text keeps its lines with CR LF between them, whatever the
// document it came from; it is handed to a document with '\n' between lines,
// so the document writes its own line breaks.
namespace Macros {

struct TMacro {
    QString Name;
    QString Text; // CR LF between lines
    friend bool operator==(const TMacro&, const TMacro&) = default;
};

// The configuration file's name with its extension replaced by "mac".
QString MacroFileName(const QString& iniName);

// The file: "#" + name, then the text's lines. UTF-8 with a byte order mark,
// CR LF after every line. A text line that starts with '#' is written with
// the '#' doubled and a name that starts with '#' gets a blank before it, so
// that neither reads back as something else.
QByteArray WriteMacroFile(const QList<TMacro>& macros);
// Reads what WriteMacroFile wrote, and hand-made files: CR LF, LF or CR end
// lines; a byte order mark selects UTF-8 or UTF-16, without one the text is
// UTF-8. Lines before the first "#" line are dropped when one follows; a
// macro with an empty text (or, except the last, an empty name) is dropped.
QList<TMacro> ReadMacroFile(const QByteArray& bytes);

// Missing or unreadable: no macros.
QList<TMacro> LoadMacros(const QString& iniName);
// Writes atomically; false with the system's message when that failed.
bool SaveMacros(const QString& iniName, const QList<TMacro>& macros, QString* error = nullptr);

// A text from an editor or the preview ('\n', CR or CR LF between lines) as
// a macro keeps it, and a macro's text as an editor takes it.
QString ToMacroText(const QString& text);
QString ToEditorText(const QString& macroText);

// What the commands ask of the user.
class TMacroPrompts {
public:
    virtual ~TMacroPrompts() = default;
    // A name: `choices` are offered in a drop-down list (already sorted).
    virtual bool AskName(const QString& caption, const QString& label, QString& name,
                         const QStringList& choices) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Confirm(const QString& question) = 0;
    // The selection moved to an existing macro before a question about it.
    virtual void ShowSelected() {}
};

// The macros in the user's order and the selected one (-1 when the list is
// empty). The commands do nothing when what they need is missing (a
// document, a selection, a macro) and return whether they changed anything.
class TMacroList {
public:
    TMacroList() = default;
    explicit TMacroList(QList<TMacro> macros);

    const QList<TMacro>& Items() const { return FItems; }
    int Count() const { return static_cast<int>(FItems.size()); }
    int Selected() const { return FSelected; }
    void Select(int index);
    // The selected macro's text; empty when none is selected.
    QString SelectedText() const;
    // Index of the macro of that name, letter case ignored; -1 when none.
    int IndexOf(const QString& name) const;
    // The names sorted as the name prompt offers them.
    QStringList SortedNames() const;

    // The selection of `doc` as a new macro; an existing name asks to replace it.
    bool New(TEditorBuffer* doc, TMacroPrompts& prompts);
    // The selected macro takes the selection of `doc` (New on an empty list).
    bool ReplaceWithSelection(TEditorBuffer* doc, TMacroPrompts& prompts);
    // The selected macro replaces the selection of `doc`; the caret ends behind it.
    bool Insert(TEditorBuffer* doc) const;
    bool Rename(TMacroPrompts& prompts);
    bool Delete(TMacroPrompts& prompts);
    bool MoveUp();
    bool MoveDown();
    // The preview's text edited by the user becomes the selected macro's text.
    void SetSelectedText(const QString& text);

private:
    QList<TMacro> FItems;
    int FSelected = -1;
};

} // namespace Macros
