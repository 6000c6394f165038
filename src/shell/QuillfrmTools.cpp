// The "Local anchors" page and the text macros: the main window's part in them.
#include "shell/Quillfrm.h"

#include "authoring/AuthoringContext.h"
#include "common/MsgDialogs.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"
#include "projects/ProjectInfo.h"
#include "tools/AnchorPage.h"
#include "tools/MacroPanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

// Serves the local anchors page. Unlike the search adapter, it ignores SaveAll's result, reports
// one rewritten file at a time and also activates the main window after selecting.
class TAnchorHostAdapter final : public TAnchorHost {
public:
    explicit TAnchorHostAdapter(THauptForm& form) : FForm(form), FDocs(form.Docs()) {}

    QString ActiveDocumentFile() const override {
        TMDIForm* d = FDocs.Active();
        return d && d->HasFile() ? d->TextName() : QString();
    }
    QStringList OpenDocumentFiles() const override {
        QStringList files;
        for (TMDIForm* d : FDocs.Documents())
            if (d->HasFile()) files << d->TextName();
        return files;
    }
    QString ProjectFolder() const override {
        return FForm.ActProject ? FForm.HtmPath() : QString();
    }
    QString ProjectName() const override {
        return FForm.ActProject ? FForm.ActProject->ProjName : QString();
    }
    void SaveAllDocuments() override { FDocs.SaveAll(); }
    bool OpenDocument(const QString& fileName) override { return FForm.OpenDocument(fileName); }
    // Does nothing when no document is active. Otherwise it selects the range, focuses the editor
    // and makes the main window the active window.
    void SelectInActiveDocument(const TBufferCoord& begin, const TBufferCoord& end) override {
        TMDIForm* d = FDocs.Active();
        if (!d) return;
        d->Buffer().SetSelection(end, begin);
        d->FocusEditor();
        FForm.activateWindow();
    }
    void FileRewritten(const QString& fileName) override {
        FDocs.FilesRewritten({fileName});
        if (TMDIForm* d = FDocs.Active()) d->UpdateText();
    }

private:
    THauptForm& FForm;
    TDocumentManager& FDocs;
};

// Needs only the form. ActiveBuffer gives null when no document is active.
class TMacroHostAdapter final : public TMacroHost {
public:
    explicit TMacroHostAdapter(THauptForm& form) : FForm(form) {}

    TEditorBuffer* ActiveBuffer() override {
        TMDIForm* d = FForm.ActiveMDI();
        return d ? &d->Buffer() : nullptr;
    }
    void FocusEditor() override {
        if (TMDIForm* d = FForm.ActiveMDI()) d->FocusEditor();
    }
    // AskText takes a non-const pointer to the choices, so it gets a copy and the caller's list
    // stays unchanged.
    bool AskName(const QString& caption, const QString& label, QString& name,
                 const QStringList& choices) override {
        QStringList offered = choices;
        return FForm.AuthoringPrompts().AskText(caption, label, name, &offered);
    }

private:
    THauptForm& FForm;
};

// Must run before PlaceMacroPanel, which uses FMacroPanel and the "ActionShowMacros" action. The
// panel's actions become window actions with window-wide shortcuts and are registered in FActions
// by object name. Being in actions(), they are also disabled by LockForSearch.
void THauptForm::CreateMacroPanel() {
    FMacroHost = std::make_unique<TMacroHostAdapter>(*this);
    FMacroPanel = new TMacroPanel(*FMacroHost, this);
    for (QAction* a : FMacroPanel->Actions()) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        FActions.insert(a->objectName(), a);
    }
}

void THauptForm::CreateAnchorPage() {
    FAnchorHost = std::make_unique<TAnchorHostAdapter>(*this);
    FAnchorPage = new TAnchorPage(*FAnchorHost, FLeftPanel);
    FLeftPanel->addTab(FAnchorPage, Tr("Local anchors"));
}

// The macro panel joins the stacked FTopPanel beside the search results. The button takes its
// action's state but shows its own text and icon.
void THauptForm::PlaceMacroPanel() {
    FTopPanel->addWidget(FMacroPanel);
    FMacrosButton = new QToolButton(FTopRow);
    FMacrosButton->setObjectName(QStringLiteral("btnMacros"));
    FMacrosButton->setDefaultAction(FActions.value("ActionShowMacros"));
    FMacrosButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FMacrosButton->setAutoRaise(true);
    FMacrosButton->setText(Tr("Text macros"));
    FMacrosButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    // Between the document's command row and the tool bar.
    if (auto* row = qobject_cast<QHBoxLayout*>(FTopRow->layout()))
        row->insertWidget(row->indexOf(FToolsBar), FMacrosButton);
    connect(FActions.value("ActionShowMacros"), &QAction::triggered, this,
            [this] { ShowMacros(!FMacrosShown); });
    FMacroPanel->SetListWidth(Settings.Form.MacroSplit);
    FMacroPanel->SetPreviewFont(
        QFont(Settings.EditProps[ftHtml].Font.Name, Settings.EditProps[ftHtml].Font.Size));
}

bool THauptForm::SearchPageActive() const {
    return FSearchPage && FLeftPanel->currentWidget() == FSearchPage;
}

// Does nothing while the search tab is current, so the shared top panel keeps showing the results.
// FMacrosShown records the request, and ShowSearchResults reads it to restore the panel later.
void THauptForm::ShowMacros(bool show) {
    if (SearchPageActive()) return;
    FMacrosShown = show;
    // The "Text macros" button shows which way the panel goes when pressed.
    FMacrosButton->setIcon(style()->standardIcon(show ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    if (show) {
        FTopPanel->setCurrentWidget(FMacroPanel);
        FTopPanel->show();
        FDocSplit->setSizes({Settings.Form.EditSplit,
                             std::max(100, FDocSplit->height() - Settings.Form.EditSplit)});
        FMacroPanel->SetListWidth(Settings.Form.MacroSplit);
        return;
    }
    // Any macro edit in progress is ended before hiding. Sizes are saved only when the panel was
    // visible, and the list width is never below the panel's minimum.
    FMacroPanel->EndEditing();
    if (FTopPanel->isVisible()) {
        Settings.Form.EditSplit = std::max(100, FTopPanel->height());
        Settings.Form.MacroSplit =
            std::max(FMacroPanel->MinimumListWidth(), FMacroPanel->ListWidth());
    }
    FTopPanel->hide();
}

void THauptForm::LoadMacros() {
    FMacroPanel->SetMacros(Macros::LoadMacros(Paths.IniName));
}

// Ends editing first so that an edit in progress is saved too. On failure it shows the macro file
// name and the error on separate lines, then returns false.
bool THauptForm::SaveMacros() {
    FMacroPanel->EndEditing();
    QString error;
    if (Macros::SaveMacros(Paths.IniName, FMacroPanel->MacroItems(), &error)) return true;
    ErrorDialog(TMsgText::Raw(QString(), Macros::MacroFileName(Paths.IniName) +
                                             QStringLiteral("\r\n") + error));
    return false;
}
