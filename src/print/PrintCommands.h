#pragma once

// Printing the active document: "&Print ..", "&Selection .." (the printer)
// and "&Page settings ..", with the page format and options of the
// configuration. Printing to a PDF file is always offered by the print
// dialog, so the commands stay usable on a machine without printers.
//
// How the main window wires them in:
//   * FPrint = new TPrintCommands(*FDocuments, Settings.Printer, Settings.PrinterName,
//     this, prompts); addActions(FPrint->Actions());
//   * keys: FPrint->DefaultKeys() with the main window's own action keys,
//     the layout reaches its actions as the window's command actions
//     (ActionKeys::Apply);
//   * "&Print .." in the "&File" menu and the file tool bar, "&Selection .."
//     and "&Page settings .." in "P&references" > "&Printer";
//   * FPrint->SelectPrinter() before the settings are saved;
//   * FPrint->UpdateActions() wherever the document commands are enabled.

#include "keyboard/KeyLayout.h"
#include "print/PageFormatDlg.h"
#include "print/PrintSettings.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QPrinter;
class QWidget;
class TDocumentManager;
class TDocumentPrinter;
class TMDIForm;

// The questions of printing.
class TPrintPrompts {
public:
    virtual ~TPrintPrompts() = default;
    // The print dialog for `printer` with the pages 1 .. pageCount (and the
    // selection when there is one); false when cancelled.
    virtual bool AskPrint(QPrinter& printer, int pageCount, bool hasSelection) = 0;
    // The choice of the printer; false when cancelled.
    virtual bool AskPrinter(QPrinter& printer) = 0;
    // The page format dialog; false when cancelled.
    virtual bool AskPageFormat(const QString& title, bool listing, TPageFormat& format) = 0;
};

// Qt's print dialog and the page format dialog.
class TWidgetPrintPrompts final : public TPrintPrompts {
public:
    explicit TWidgetPrintPrompts(QWidget* parent) : FParent(parent) {}
    bool AskPrint(QPrinter& printer, int pageCount, bool hasSelection) override;
    bool AskPrinter(QPrinter& printer) override;
    bool AskPageFormat(const QString& title, bool listing, TPageFormat& format) override;

private:
    QWidget* FParent;
};

class TPrintCommands : public QObject {
    Q_OBJECT
public:
    // `settings` and `printerName` are the configuration's and stay the caller's;
    // `prompts` may be null (every question cancelled).
    TPrintCommands(TDocumentManager& documents, TPrinterSettings& settings, QString& printerName,
                   QWidget* mainWindow, TPrintPrompts* prompts);

    const QList<QAction*>& Actions() const { return FActionList; }
    QAction* Action(const QString& name) const { return FActions.value(name); }
    void SetPrompts(TPrintPrompts* prompts) { FPrompts = prompts; }
    std::vector<KeyLayout::TActionKey> DefaultKeys() const;
    void UpdateActions();

    // Once: the stored printer when it still exists, else the system's
    // default one, whose name is then stored; none without printers. Asking
    // the system loads its printing libraries (some MB), so this happens
    // when printing is first used, or before the settings are saved.
    void SelectPrinter();
    // Chooses the printer from a list of the installed ones and the default.
    static QString ChoosePrinter(const QString& stored, const QStringList& installed,
                                 const QString& systemDefault);

    // The commands.
    void Print();
    void PrinterSetup();
    void PageSettings();

    // The pages a document takes on `printer` with the current settings
    // (`fromLine`, `toLine`: from 1, 0 for the first and the last line).
    int CountPages(TMDIForm* doc, const TDocumentPrinter& printer, int fromLine, int toLine);

signals:
    void CommandExecuted();

private:
    void Prepare(TDocumentPrinter& printer, TMDIForm* doc) const;

    TDocumentManager& FDocuments;
    TPrinterSettings& FSettings;
    QString& FPrinterName;
    TPrintPrompts* FPrompts;
    bool FPrinterChosen = false;
    QHash<QString, QAction*> FActions;
    QList<QAction*> FActionList;
};
