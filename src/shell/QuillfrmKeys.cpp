// The keyboard layout of the main window: the command table, the layout
// file, and the two menu commands that change the layout.
#include "shell/Quillfrm.h"

#include "common/MsgDialogs.h"
#include "document/QuillMDI.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"
#include "keyboard/ActionKeys.h"
#include "keyboard/HtmlEdKeyDlg.h"
#include "keyboard/KeyFile.h"

#include <QAction>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// Reads the "category" property the action carries and passes it through Tr, so table entries are
// grouped under translated category names such as the "Project" set in CreateProjectPage.
QString ActionCategory(const QAction* a) {
    return Tr(a->property("category").toString());
}

} // namespace

void THauptForm::BuildCommandTable() {
    // A document window's own command actions are reached through one made
    // only for this.
    FDocumentCommands.clear();
    {
        // The probe is a temporary text document on the stack and is destroyed at the end of this
        // block; FDocumentCommands keeps only each action's key, status tip and category, not the
        // action pointers.
        TMDIForm probe(nullptr, ftText);
        for (QAction* a : ActionKeys::CommandActions(&probe))
            FDocumentCommands.push_back({ActionKeys::OwnKey(a), a->statusTip(), ActionCategory(a)});
    }
    FCommands = std::make_unique<TQuillCommands>();
    // Several actions may carry the same tag in their data; only the first one found supplies the
    // name and category for that tag.
    QHash<uint16_t, QAction*> byTag;
    for (QAction* a : ActionKeys::CommandActions(this)) {
        const auto tag = static_cast<uint16_t>(a->data().toInt());
        if (!byTag.contains(tag)) byTag.insert(tag, a);
    }
    // A tag listed more than once in FormActionKeys gets one entry; the main window's actions are
    // searched first, then the document commands, and a tag found in neither gets no entry.
    QSet<uint16_t> added;
    for (const KeyLayout::TActionKey& k : FormActionKeys()) {
        if (added.contains(k.Tag)) continue;
        added.insert(k.Tag);
        if (const QAction* a = byTag.value(k.Tag)) {
            FCommands->AddCommand(ActionCategory(a), a->statusTip(), k.Tag);
            continue;
        }
        for (const TCommandAction& c : FDocumentCommands) {
            if (c.Key.Tag != k.Tag) continue;
            FCommands->AddCommand(c.Category, c.Name, k.Tag);
            break;
        }
    }
}

const TQuillCommands& THauptForm::Commands() {
    // Built lazily on first use; LoadKeyLayout rebuilds the table anyway before reading the file.
    if (!FCommands) BuildCommandTable();
    return *FCommands;
}

// Returns an empty string when the file was read or is absent, otherwise a message for the caller
// to show; in every case a layout is set and applied.
QString THauptForm::LoadKeyLayout() {
    BuildCommandTable();
    const std::vector<KeyLayout::TActionKey> keys = FormActionKeys();
    const QString fileName = KeyFile::FileName(Paths.IniName);
    TKeyStrokes read;
    QString error;
    QString problem;
    switch (KeyFile::Read(fileName, read, &error)) {
    case KeyFile::TReadResult::Read:
        // A file that was read is completed against the current action list before it replaces the
        // active layout.
        KeyLayout::Complete(read, keys);
        ActKeyStrokes = std::move(read);
        break;
    case KeyFile::TReadResult::Missing:
        // An absent file is not an error: the default layout is used and no message is returned.
        ActKeyStrokes = KeyLayout::Default(keys);
        break;
    case KeyFile::TReadResult::WrongSize:
        problem = FormatSafe(Tr("\"%s\" is not a valid keyboard layout file.\r\n"
                                "The default layout is used."),
                             {fileName});
        ActKeyStrokes = KeyLayout::Default(keys);
        break;
    case KeyFile::TReadResult::Unreadable:
        problem = fileName + QStringLiteral("\r\n") + error;
        ActKeyStrokes = KeyLayout::Default(keys);
        break;
    }
    ApplyKeyLayout();
    return problem;
}

// Reports a write failure itself through ErrorDialog and returns false; the active layout stays in
// effect either way.
bool THauptForm::SaveKeyLayout() {
    const QString fileName = KeyFile::FileName(Paths.IniName);
    QString error;
    if (KeyFile::Write(fileName, ActKeyStrokes, &error)) return true;
    ErrorDialog(TMsgText::Raw(QString(), SafeFile::WriteErrorText(fileName, error)));
    return false;
}

void THauptForm::ActionEditLayoutExecute() {
    // The dialog gets the command table, the action list and the folder of the ini file;
    // ApplyKeyLayout runs only when Execute returns true.
    TKeyboardDialog dialog(Commands(), FormActionKeys(), QFileInfo(Paths.IniName).absolutePath(),
                           this);
    if (dialog.Execute(ActKeyStrokes)) ApplyKeyLayout();
}

void THauptForm::ActionDefaultLayoutExecute() {
    // Nothing is written to the layout file here; the default built from the current action list
    // is only applied.
    if (!ConfirmDialog(TMsgPos::CenterMain(), Tr("Reset keyboard layout to default?"))) return;
    ActKeyStrokes = KeyLayout::Default(FormActionKeys());
    ApplyKeyLayout();
}
