/*
 * Runs the three print commands for the active document. The constructor creates one QAction per
 * entry of PrintActions and wires them to Print, PrinterSetup and PageSettings. Every question
 * goes through a TPrintPrompts, whose widget form shows Qt's print dialog or TPageFormatDialog.
 * Print picks the printer once, lays the document out on a temporary PDF to count its pages, asks,
 * counts again with the chosen paper and range, then prints. The orientation, settings and printer
 * name are written back into the caller's configuration through the references it holds.
 */
#include "print/PrintCommands.h"

#include "authoring/AuthoringContext.h"
#include "document/DocumentManager.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"
#include "print/DocumentPrinter.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTemporaryDir>

namespace {

// Tag is stored as the action's data and is also the key id that DefaultKeys returns.
struct TPrintActionDef {
    const char* Name;
    uint16_t Tag;
    const char* Caption;
    const char* Hint;
};

// N_ marks the strings for translation and Tr translates them when the actions are built. The
// order of this table is the order of Actions() and DefaultKeys().
const TPrintActionDef PrintActions[] = {
    {"ActionPrint", 2501, N_("&Print .."), N_("Print document")},
    {"ActionPrintSetup", 2502, N_("&Selection .."), N_("Select printer")},
    {"ActionPrintLayout", 2503, N_("&Page settings .."), N_("Page settings for print out")},
};

TSourceEditor::TPrintLook LookOf(const TPrinterSettings& s) {
    // Copies the three options the editor's print routine takes: line numbers, colour and
    // highlighting.
    return TSourceEditor::TPrintLook{s.LineNumbers, s.Color, s.Highlight};
}

} // namespace

bool TWidgetPrintPrompts::AskPrint(QPrinter& printer, int pageCount, bool hasSelection) {
    QPrintDialog dialog(&printer, FParent);
    // The range starts at page 1 and never ends below it, so a count of zero still gives the
    // dialog a valid range.
    dialog.setMinMax(1, std::max(1, pageCount));
    dialog.setFromTo(1, std::max(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, hasSelection);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

bool TWidgetPrintPrompts::AskPrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, FParent);
    dialog.setWindowTitle(Tr("Select printer"));
    // Only the printer is chosen here, so the page range and selection are turned off.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

bool TWidgetPrintPrompts::AskPageFormat(const QString& title, bool listing, TPageFormat& format) {
    TPageFormatDialog dialog(FParent);
    return dialog.Execute(title, listing, format);
}

TPrintCommands::TPrintCommands(TDocumentManager& documents, TPrinterSettings& settings,
                               QString& printerName, QWidget* mainWindow, TPrintPrompts* prompts)
    : QObject(mainWindow), FDocuments(documents), FSettings(settings), FPrinterName(printerName),
      FPrompts(prompts) {
    for (const TPrintActionDef& d : PrintActions) {
        auto* a = new QAction(Tr(d.Caption), this);
        a->setObjectName(QLatin1String(d.Name));
        a->setToolTip(Tr(d.Hint));
        a->setStatusTip(Tr(d.Hint));
        a->setData(d.Tag);
        // The category is stored as the marked but untranslated string.
        a->setProperty("category", QStringLiteral(N_("Printer")));
        a->setShortcutContext(Qt::WindowShortcut);
        FActions.insert(QLatin1String(d.Name), a);
        FActionList << a;
    }
    connect(FActions.value("ActionPrint"), &QAction::triggered, this, &TPrintCommands::Print);
    connect(FActions.value("ActionPrintSetup"), &QAction::triggered, this,
            &TPrintCommands::PrinterSetup);
    connect(FActions.value("ActionPrintLayout"), &QAction::triggered, this,
            &TPrintCommands::PageSettings);
    // Sets the initial enabled state of the print action.
    UpdateActions();
}

// Returns one entry per action, in table order, holding its tag with both other fields zero.
std::vector<KeyLayout::TActionKey> TPrintCommands::DefaultKeys() const {
    std::vector<KeyLayout::TActionKey> keys;
    for (const TPrintActionDef& d : PrintActions)
        keys.push_back({d.Tag, 0, 0});
    return keys;
}

// Only the print action depends on having a document; printer setup and page settings stay
// enabled.
void TPrintCommands::UpdateActions() {
    // Printing to a file is always possible: only a document is needed.
    FActions.value("ActionPrint")->setEnabled(FDocuments.Active() != nullptr);
}

// Prefers the stored printer, then the system default, then the first installed one. For example,
// a stored A that is no longer installed and an installed default B give B. An empty list gives an
// empty name.
QString TPrintCommands::ChoosePrinter(const QString& stored, const QStringList& installed,
                                      const QString& systemDefault) {
    if (installed.isEmpty()) return QString();
    if (!stored.isEmpty() && installed.contains(stored)) return stored;
    if (!systemDefault.isEmpty() && installed.contains(systemDefault)) return systemDefault;
    return installed.first();
}

void TPrintCommands::SelectPrinter() {
    // FPrinterChosen limits the query to one run per instance. The result overwrites the
    // configuration's printer name, which is empty when no printer is installed.
    if (FPrinterChosen) return;
    FPrinterChosen = true;
    FPrinterName = ChoosePrinter(FPrinterName, QPrinterInfo::availablePrinterNames(),
                                 QPrinterInfo::defaultPrinterName());
}

void TPrintCommands::Prepare(TDocumentPrinter& printer, TMDIForm* doc) const {
    printer.SetSettings(FSettings);
    // The title, font and localized date feed the header and footer, and the caption becomes the
    // print job's name.
    printer.SetTitle(doc->TextName());
    printer.SetFont(doc->TextBuffer()->TextFont());
    printer.SetDate(QDate::currentDate(), UiLocale());
    printer.setDocName(doc->Caption());
}

int TPrintCommands::CountPages(TMDIForm* doc, const TDocumentPrinter& printer, int fromLine,
                               int toLine) {
    // The pages are laid out on a file of the same page format without
    // drawing any of them.
    QTemporaryDir folder;
    // Resolution and page layout are copied from printer so the count matches its paper and
    // orientation. The temporary folder and its file are removed when folder goes out of scope.
    TDocumentPrinter counter(QPrinter::HighResolution);
    counter.setOutputFormat(QPrinter::PdfFormat);
    counter.setOutputFileName(folder.filePath(QStringLiteral("pages.pdf")));
    counter.SetSettings(FSettings);
    counter.setResolution(printer.resolution());
    counter.setPageLayout(printer.pageLayout());
    counter.setFullPage(true);
    // A range that starts past any page the document reaches leaves every page outside it, so the
    // pages are only laid out.
    counter.setFromTo(1000000, 1000000);
    // Clearing the count first makes PagesLaidOut count only this pass.
    counter.Reset();
    doc->TextBuffer()->Print(counter, fromLine, toLine, LookOf(FSettings));
    // An empty document still counts as one page.
    return std::max(1, counter.PagesLaidOut());
}

void TPrintCommands::Print() {
    TMDIForm* doc = FDocuments.Active();
    if (!doc) return;
    SelectPrinter();
    TDocumentPrinter printer(QPrinter::HighResolution);
    if (!FPrinterName.isEmpty()) printer.setPrinterName(FPrinterName);
    Prepare(printer, doc);
    // The first count covers the whole document (0, 0) and sets the range the dialog offers.
    const int pages = CountPages(doc, printer, 0, 0);
    const bool selection = doc->Buffer().SelAvail();
    if (!FPrompts || !FPrompts->AskPrint(printer, pages, selection)) return;
    // The orientation chosen in the dialog is kept in the settings.
    FSettings.Orientation = printer.pageLayout().orientation() == QPageLayout::Portrait ? 0 : 1;
    // Only a real printer's name is stored, so printing to a file leaves the stored name alone.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        FPrinterName = printer.printerName();
    int from = 0;
    int to = 0;
    // Selection printing turns the selected block into a line range.
    if (printer.QPrinter::printRange() == QPrinter::Selection && selection) {
        const TBufferCoord b = doc->Buffer().BlockBegin();
        const TBufferCoord e = doc->Buffer().BlockEnd();
        from = b.Line;
        to = e.Char == 1 && e.Line > b.Line ? e.Line - 1 : e.Line;
    }
    // The dialog may have changed the paper or the range: count again for the header.
    printer.SetPageCount(CountPages(doc, printer, from, to));
    // Cleared after the counting passes so the printed pass starts from zero.
    printer.Reset();
    doc->TextBuffer()->Print(printer, from, to, LookOf(FSettings));
    // Emitted only after a print has actually run.
    emit CommandExecuted();
}

void TPrintCommands::PrinterSetup() {
    SelectPrinter();
    QPrinter printer(QPrinter::HighResolution);
    if (!FPrinterName.isEmpty()) printer.setPrinterName(FPrinterName);
    // The dialog starts from the stored orientation, and its choice is written back afterwards.
    printer.setPageOrientation(FSettings.Orientation == 0 ? QPageLayout::Portrait
                                                          : QPageLayout::Landscape);
    if (!FPrompts || !FPrompts->AskPrinter(printer)) return;
    FSettings.Orientation = printer.pageLayout().orientation() == QPageLayout::Portrait ? 0 : 1;
    // As in Print, the printer name is stored only for native output.
    if (printer.outputFormat() == QPrinter::NativeFormat) FPrinterName = printer.printerName();
}

void TPrintCommands::PageSettings() {
    TPageFormat format;
    format.Settings = FSettings;
    // When a document is active, its font is shown in the dialog.
    if (TMDIForm* doc = FDocuments.Active()) format.Font = doc->TextBuffer()->TextFont();
    if (!FPrompts || !FPrompts->AskPageFormat(Tr("Page settings for print out"), false, format))
        return;
    // Only the settings are written back.
    FSettings = format.Settings;
}
