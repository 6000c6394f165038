// The "Search in files" page and the main window's part in it.
#include "shell/Quillfrm.h"

#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "lang/Gettext.h"
#include "projects/ProjectInfo.h"
#include "shell/FileTabs.h"
#include "tools/SearchResults.h"

#include <QAction>
#include <QComboBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>

void THauptForm::CreateSearchPage() {
    FSearchPage = new TSearchPage(*this, FLeftPanel);
    FSearchPage->setObjectName(QStringLiteral("tsSearch"));
    FLeftPanel->addTab(FSearchPage, Tr("Search in files"));
    FTopPanel->addWidget(FSearchPage->ResultsView());
    connect(FLeftPanel, &QTabWidget::currentChanged, this, [this](int) {
        if (FLeftPanel->currentWidget() == FSearchPage) FSearchPage->PageShown();
        else FSearchPage->PageHidden();
    });
    connect(FSearchPage, &TSearchPage::RunningChanged, this, &THauptForm::LockForSearch);
}

bool THauptForm::Busy() const { return FSearchPage && FSearchPage->Running(); }

void THauptForm::LockForSearch(bool locked) {
    // Nothing may change or close documents or projects while files are searched.
    for (QAction* a : actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("ActionAbout") || name == QLatin1String("ActionSelectDoc") ||
            name == QLatin1String("ActionPreviousWin") || name == QLatin1String("ActionNextWin") ||
            name == QLatin1String("ActionCopy"))
            continue;
        if (locked) a->setEnabled(false);
    }
    FProjectBox->setEnabled(!locked);
    FTabs->setEnabled(!locked);
    for (TMDIForm* d : Documents()) d->TextBuffer()->setReadOnly(locked);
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

QString THauptForm::ProjectFolder() const { return ActProject ? FHtmPath : QString(); }

QString THauptForm::ProjectTextTypes() const { return ActProject ? ActProject->TextTypes : QString(); }

QString THauptForm::CurrentFolder() const { return FHtmPath; }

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
        FDocSplit->setSizes({Settings.Form.EditSplit, std::max(100, FDocSplit->height() - Settings.Form.EditSplit)});
    } else if (FTopPanel->isVisible()) {
        Settings.Form.EditSplit = std::max(100, FTopPanel->height());
        FTopPanel->hide();
    }
}
