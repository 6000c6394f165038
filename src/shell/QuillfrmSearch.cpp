// The "Search in files" page and the main window's part in it.
#include "shell/Quillfrm.h"

#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "projects/ProjectInfo.h"
#include "shell/FileTabs.h"
#include "tools/SearchResults.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>

void THauptForm::CreateSearchPage() {
    FSearchPage = new TSearchPage(*this, FLeftPanel);
    FSearchPage->setObjectName(QStringLiteral("tsSearch"));
    FLeftPanel->addTab(FSearchPage, Tr("Search in files"));
    FTopPanel->addWidget(FSearchPage->ResultsView());
    connect(FLeftPanel, &QTabWidget::currentChanged, this, [this](int) {
        if (FLeftPanel->currentWidget() == FSearchPage)
            FSearchPage->PageShown();
        else
            FSearchPage->PageHidden();
    });
    connect(FSearchPage, &TSearchPage::RunningChanged, this, &THauptForm::LockForSearch);
}

bool THauptForm::Busy() const {
    return (FSearchPage && FSearchPage->Running()) || (FTransfer && FTransfer->Busy());
}

void THauptForm::CreateTransfer() {
    FTransfer = new TTransferController(*this, this);
    FTransfer->LoadFromIni(Paths.IniName);
    auto on = [this](const char* name, auto handler) {
        connect(FActions.value(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("ActionTransfer", [this] { FTransfer->Transfer(); });
    on("ActionClearServer", [this] { FTransfer->DeleteRemoteDirectory(); });
    on("ActionShowLog", [this] { FTransfer->ShowLog(); });
    // "File &transfer log" in the preferences, before the language menu.
    if (auto* prefs = findChild<QMenu*>(QStringLiteral("itmPreferences"))) {
        QMenu* log = FTransfer->CreateLogMenu(prefs);
        QAction* before = nullptr;
        if (auto* language = findChild<QMenu*>(QStringLiteral("itmLanguage")))
            before = language->menuAction();
        prefs->insertMenu(before, log);
    }
}

QStringList THauptForm::MarkChangedDocuments() {
    QStringList names;
    for (TMDIForm* d : Documents()) {
        d->WasChanged = d->Modified();
        if (d->WasChanged && d->Status != tsNew) names << d->TextName;
    }
    return names;
}

void THauptForm::ClearChangedMarks() {
    for (TMDIForm* d : Documents())
        d->WasChanged = false;
}

void THauptForm::SaveChangedDocuments() {
    for (TMDIForm* d : DocumentsInTabOrder())
        SaveTextFromMDI(d, false);
}

TFtpTlsSettings THauptForm::TlsSettings() {
    TFtpTlsSettings tls;
    tls.Read(TUnicodeIniFile::CreateForRead(Paths.IniName), Paths);
    return tls;
}

void THauptForm::BusyChanged(bool busy) {
    FProjectBox->setEnabled(!busy);
    FActions.value("ActionTransfer")->setEnabled(!busy);
    FActions.value("ActionClearServer")->setEnabled(!busy);
    if (!busy) ShowStatus(true);
}

void THauptForm::LockForSearch(bool locked) {
    // Nothing may change or close documents or projects while files are searched.
    for (QAction* a : actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("ActionAbout") || name == QLatin1String("ActionSelectDoc") ||
            name == QLatin1String("ActionPreviousWin") || name == QLatin1String("ActionNextWin") ||
            name == QLatin1String("ActionCopy"))
            continue;
        if (locked && a->isEnabled()) {
            a->setEnabled(false);
            FLockedForSearch << a;
        }
    }
    if (!locked) {
        for (const QPointer<QAction>& a : std::as_const(FLockedForSearch))
            if (a) a->setEnabled(true);
        FLockedForSearch.clear();
    }
    FProjectBox->setEnabled(!locked);
    FTabs->setEnabled(!locked);
    for (TMDIForm* d : Documents())
        d->TextBuffer()->setReadOnly(locked);
    if (!locked) ShowStatus(true);
}

QStringList THauptForm::OpenDocumentFiles() const {
    QStringList files;
    for (TMDIForm* d : Documents())
        if (d->Status != tsNew) files << d->TextName;
    return files;
}

QString THauptForm::ActiveDocumentFile() const {
    TMDIForm* d = ActiveMDI();
    return d && d->Status != tsNew ? d->TextName : QString();
}

QString THauptForm::ProjectFolder() const {
    return ActProject ? FHtmPath : QString();
}

QString THauptForm::ProjectTextTypes() const {
    return ActProject ? ActProject->TextTypes : QString();
}

QString THauptForm::CurrentFolder() const {
    return FHtmPath;
}

bool THauptForm::SaveAllDocuments() {
    bool all = true;
    for (TMDIForm* d : DocumentsInTabOrder()) {
        if (!d->Modified()) continue;
        if (!SaveTextFromMDI(d, false) && d->Status != tsNew) all = false;
    }
    return all;
}

void THauptForm::SelectInActiveDocument(const TBufferCoord& begin, const TBufferCoord& end) {
    TMDIForm* d = ActiveMDI();
    if (!d) return;
    d->Buffer().SetSelection(end, begin);
    d->TextBuffer()->setFocus();
}

void THauptForm::CheckActiveDocumentChanged() {
    if (TMDIForm* d = ActiveMDI()) d->UpdateText();
}

void THauptForm::ShowSearchResults(bool show) {
    if (show) {
        FTopPanel->setCurrentWidget(FSearchPage->ResultsView());
        FTopPanel->show();
        FDocSplit->setSizes({Settings.Form.EditSplit,
                             std::max(100, FDocSplit->height() - Settings.Form.EditSplit)});
    } else if (FTopPanel->isVisible()) {
        Settings.Form.EditSplit = std::max(100, FTopPanel->height());
        FTopPanel->hide();
    }
}
