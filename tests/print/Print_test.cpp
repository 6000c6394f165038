// Printing a highlighted HTML document to PDF files offscreen, checked with
// the poppler tools: pages, header and footer, page range, selection,
// line numbers, colour and mirrored margins; the page format dialog and the
// choice of the printer.
#include "authoring/AuthoringContext.h"
#include "document/DocumentManager.h"
#include "document/Lexers.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "print/DocumentPrinter.h"
#include "print/PageFormatDlg.h"
#include "print/PrintCommands.h"

#include "support/QtPrint.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs a tool and waits up to 30 s for it. On a timeout or a non-zero exit it records a non-fatal
// failure with the tool's stderr and returns an empty string, so the caller's own checks on the
// output fail as well; otherwise it returns stdout decoded as UTF-8.
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the "Pages: N" line that pdfinfo prints. If there is no match, for example because Run
// returned an empty string, it yields -1, so every page-count assertion fails instead of passing
// by chance.
int PdfPages(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText(const QString& pdf, int page) {
    // "-f" and "-l" with the same number limit the output to one page, and "-" sends it to stdout
    // for Run to capture. "-layout" keeps a line number and its text on one line with blanks
    // between them, which the "\b1 +<html>" check relies on.
    return Run("pdftotext",
               {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

// The left edge of the leftmost word of a page, in points.
double LeftmostWord(const QString& pdf, int page) {
    // With "-bbox", pdftotext lists every word with its xMin in points, and the loop keeps the
    // smallest one.
    const QString html = Run(
        "pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    // The start value stays when a page has no words; 1e9 is far from any margin the tests expect,
    // so such a page fails the EXPECT_NEAR checks.
    double left = 1e9;
    auto it = QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\"")).globalMatch(html);
    while (it.hasNext())
        left = std::min(left, it.next().captured(1).toDouble());
    return left;
}

// Pixels of a page that are clearly coloured (not black, grey or white).
int ColouredPixels(const QString& pdf, int page) {
    // Renders the page at 40 dpi into the test's home folder, overwriting the image of any earlier
    // call. "-singlefile" drops the page-number suffix, which is why the image is found at base +
    // ".png".
    const QString base = QuillTest::Home() + "/page";
    Run("pdftoppm", {"-r", "40", "-png", "-singlefile", "-f", QString::number(page), "-l",
                     QString::number(page), pdf, base});
    const QImage image(base + ".png");
    EXPECT_FALSE(image.isNull());
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when its largest and smallest channels differ by more than 60. Black,
            // grey and white have equal channels, giving a spread of 0, while a pixel such as
            // (200, 40, 40) has a spread of 160 and counts.
            if (std::max({c.red(), c.green(), c.blue()}) -
                    std::min({c.red(), c.green(), c.blue()}) >
                60)
                ++count;
        }
    return count;
}

// Each prompt is answered by a std::function that a test sets. A prompt that is left unset means
// the code under test asked something the test did not expect, so it is recorded as a failure and
// answered as cancelled (false).
class TScriptedPrintPrompts final : public TPrintPrompts {
public:
    std::function<bool(QPrinter&, int, bool)> Print;
    std::function<bool(QPrinter&)> Printer;
    std::function<bool(const QString&, bool, TPageFormat&)> PageFormat;
    bool AskPrint(QPrinter& printer, int pageCount, bool hasSelection) override {
        if (!Print) {
            ADD_FAILURE() << "unexpected print dialog";
            return false;
        }
        return Print(printer, pageCount, hasSelection);
    }
    bool AskPrinter(QPrinter& printer) override {
        if (!Printer) {
            ADD_FAILURE() << "unexpected printer choice";
            return false;
        }
        return Printer(printer);
    }
    bool AskPageFormat(const QString& title, bool listing, TPageFormat& format) override {
        if (!PageFormat) {
            ADD_FAILURE() << "unexpected page format dialog";
            return false;
        }
        return PageFormat(title, listing, format);
    }
};

class Printing : public TQuillTest {
protected:
    // Commands is declared after Main, Docs, Settings, PrinterName and Prompts, and members
    // initialise in declaration order, so everything it receives already exists. The settings
    // start in portrait, with a header distance of 5, highlighting and colour on.
    Printing() : Docs(Environment()), Commands(Docs, Settings, PrinterName, &Main, &Prompts) {
        Settings.Orientation = 0;
        Settings.HeadLine = 5;
        Settings.Highlight = true;
        Settings.Color = true;
    }

    static TDocumentManager::TEnvironment Environment() {
        TDocumentManager::TEnvironment env;
        // Root folder and main caption for the document manager: the test's home folder and a
        // fixed caption.
        env.RootFolder = [] { return QuillTest::Home() + "/"; };
        env.MainCaption = [] { return QStringLiteral("Quill (Version 0.1.0)"); };
        return env;
    }

    // An HTML document of exactly three pages: lines "line N" in paragraphs.
    TMDIForm* OpenThreePages() {
        // Loads an empty site/index.html so the document has a file name, which the header prints.
        // A fixed 10-point monospace font keeps the page count steady from run to run.
        Doc = new TMDIForm(&Docs, ftHtml, &Main);
        TSynEditProperties props;
        props.Font = TFontSettings{QStringLiteral("DejaVu Sans Mono"), 10, 0};
        const THighlighterScheme scheme = Lexers::DefaultScheme(hkHtml);
        Doc->SetProperties(&scheme, props, TSynGutterProperties{});
        Doc->SetNewFont(props.Font);
        const QString file = QuillTest::WriteFile("site/index.html", "");
        EXPECT_TRUE(Doc->LoadText(file));
        Docs.Add(Doc, -1);
        Docs.Activate(Doc);
        // The two opening lines make the first paragraph number lines.size() + 1 = 3, so each
        // "line N" sits on buffer line N. The selection test depends on this. Growing ten
        // paragraphs at a time stops at the first length that CountPages, on an A4 PDF probe, puts
        // at three pages or more.
        QStringList lines{"<html>", "<body>"};
        TDocumentPrinter probe;
        probe.setOutputFormat(QPrinter::PdfFormat);
        probe.setPageSize(QPageSize(QPageSize::A4));
        while (true) {
            Doc->Buffer().LoadText(lines.join(u'\n'));
            if (Commands.CountPages(Doc, probe, 0, 0) >= 3) break;
            for (int i = 0; i < 10; ++i)
                lines << QStringLiteral("<p class=\"x\">line %1</p>").arg(lines.size() + 1);
        }
        // Called once a document is active, so that ActionPrint becomes enabled.
        Commands.UpdateActions();
        return Doc;
    }

    // Prints through the command into `pdf`; `range` 0 for all pages.
    void PrintToPdf(const QString& pdf, int from = 0, int to = 0, bool selection = false) {
        // The script captures the arguments by value and the fixture through this. It records the
        // page count and selection flag that the dialog was offered, then points the printer at an
        // A4 PDF file. A page range is set last, so it replaces Selection when both are given.
        // Returning true accepts the dialog.
        Prompts.Print = [=, this](QPrinter& p, int pages, bool hasSelection) {
            Pages = pages;
            HadSelection = hasSelection;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPageSize(QPageSize(QPageSize::A4));
            if (selection) p.setPrintRange(QPrinter::Selection);
            if (from > 0) {
                p.setPrintRange(QPrinter::PageRange);
                p.setFromTo(from, to);
            }
            return true;
        };
        Commands.Action("ActionPrint")->trigger();
        // A fatal assertion in a void helper leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QFile::exists(pdf));
    }

    void TearDown() override {
        for (TMDIForm* d : Docs.DocumentsInTabOrder())
            d->Buffer().SetModified(false);
        TQuillTest::TearDown();
    }

    QWidget Main;
    TDocumentManager Docs;
    TPrinterSettings Settings;
    QString PrinterName;
    TScriptedPrintPrompts Prompts;
    TPrintCommands Commands;
    TMDIForm* Doc = nullptr;
    // Filled in by the print script in PrintToPdf.
    int Pages = 0;
    bool HadSelection = false;
};

} // namespace

TEST_F(Printing, ThreePagesWithHeaderFooterLineNumbersColourAndMirroredMargins) {
    OpenThreePages();
    Settings.LineNumbers = true;
    Settings.Mirror = true;
    // With Mirror on, the 40 mm margin is on the inside of the page, so the test can tell odd
    // pages from even ones.
    Settings.LeftMargin = 40;
    Settings.RightMargin = 10;
    const QString pdf = QuillTest::Home() + "/all.pdf";
    PrintToPdf(pdf);
    // The dialog is offered the full page count, 3, as its upper page bound.
    EXPECT_EQ(Pages, 3) << "the dialog offers the pages 1 to the page count";
    EXPECT_FALSE(HadSelection);
    ASSERT_EQ(PdfPages(pdf), 3);

    const QString first = PdfText(pdf, 1);
    // The footer prints the current date in the short format of the UI locale.
    const QString date = UiLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_TRUE(first.contains(Doc->TextName())) << first.toStdString();
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("\\b1/3\\b"))));
    EXPECT_TRUE(first.contains(date)) << date.toStdString();
    // The line number 1 is followed by blanks and then the first buffer line.
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("\\b1 +<html>"))))
        << "line numbers";
    EXPECT_TRUE(PdfText(pdf, 2).contains(QRegularExpression(QStringLiteral("\\b2/3\\b"))));
    EXPECT_TRUE(PdfText(pdf, 3).contains(QRegularExpression(QStringLiteral("\\b3/3\\b"))));

    // Odd pages have the wide margin on the left, even ones on the right.
    const double mm = 72 / 25.4;
    // One millimetre is 72 / 25.4 ≈ 2.835 points, so the expected left edges are about 113.4 pt
    // (40 mm) on odd pages and 28.3 pt (10 mm) on even ones, with 3 pt of tolerance.
    EXPECT_NEAR(LeftmostWord(pdf, 1), 40 * mm, 3);
    EXPECT_NEAR(LeftmostWord(pdf, 2), 10 * mm, 3);
    EXPECT_NEAR(LeftmostWord(pdf, 3), 40 * mm, 3);

    // Highlighting in colour; the document itself keeps its look.
    EXPECT_GT(ColouredPixels(pdf, 1), 20);
    // The second printout reuses the same script with colour off. Zero coloured pixels means the
    // header and footer print without colour too.
    Settings.Color = false;
    const QString grey = QuillTest::Home() + "/grey.pdf";
    PrintToPdf(grey);
    EXPECT_EQ(ColouredPixels(grey, 1), 0);
}

TEST_F(Printing, AChosenPageRangeIsHonoured) {
    OpenThreePages();
    const QString all = QuillTest::Home() + "/all.pdf";
    PrintToPdf(all);
    const QString two = QuillTest::Home() + "/two.pdf";
    // A range of 2 to 2 gives a one-page file that still reads "2/3". The counter therefore counts
    // the whole document and not the range, and the page must match page 2 of the full printout
    // exactly.
    PrintToPdf(two, 2, 2);
    ASSERT_EQ(PdfPages(two), 1);
    const QString page = PdfText(two, 1);
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\b2/3\\b"))))
        << page.toStdString();
    EXPECT_EQ(page, PdfText(all, 2)) << "the second page as it is in the whole printout";
}

TEST_F(Printing, AnUntickedHeaderPrintsNone) {
    OpenThreePages();
    // A header distance of 0 turns the header off: the name and the "x/3" counter go, but the date
    // footer stays.
    Settings.HeadLine = 0;
    const QString pdf = QuillTest::Home() + "/plain.pdf";
    PrintToPdf(pdf);
    ASSERT_EQ(PdfPages(pdf), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfText(pdf, page);
        EXPECT_FALSE(text.contains("/3")) << page;
        EXPECT_FALSE(text.contains(Doc->TextName())) << page;
        EXPECT_TRUE(text.contains(UiLocale().toString(QDate::currentDate(), QLocale::ShortFormat)))
            << "the footer stays";
    }
}

TEST_F(Printing, TheSelectionPrintsItsLinesOnly) {
    OpenThreePages();
    Doc->Buffer().SetSelection({1, 5}, {3, 7}); // lines 5 to 7
    const QString pdf = QuillTest::Home() + "/sel.pdf";
    PrintToPdf(pdf, 0, 0, true);
    EXPECT_TRUE(HadSelection);
    ASSERT_EQ(PdfPages(pdf), 1);
    const QString text = PdfText(pdf, 1);
    EXPECT_TRUE(text.contains("1/1")) << text.toStdString();
    for (int line : {5, 6, 7})
        EXPECT_TRUE(text.contains(QStringLiteral("line %1<").arg(line))) << line;
    EXPECT_FALSE(text.contains("line 8<")) << text.toStdString();
    EXPECT_FALSE(text.contains("<body>"));
}

TEST_F(Printing, NothingWithoutADocumentOrWhenCancelled) {
    EXPECT_FALSE(Commands.Action("ActionPrint")->isEnabled());
    // Prompts.Print is still unset here, so any print dialog would fail the test.
    Commands.Print(); // no dialog: the script would fail the test
    OpenThreePages();
    EXPECT_TRUE(Commands.Action("ActionPrint")->isEnabled())
        << "enabled without any printer: PDF is always there";
    // Cancelling the dialog must leave the settings as they were.
    Prompts.Print = [](QPrinter&, int, bool) { return false; };
    Settings.Orientation = 0;
    Commands.Print();
    EXPECT_EQ(Settings.Orientation, 0);
}

TEST_F(Printing, ThePrinterIsChosenWhenPrintingIsFirstUsed) {
    // No printer on this machine: a stored one that is gone is forgotten by
    // the first print or printer set-up, not before.
    OpenThreePages();
    // No printer is installed, so choosing one yields an empty name. UpdateActions keeps the
    // stored name, a cancelled printer set-up still clears it, and a later print keeps "Office"
    // because the choice is made only once.
    PrinterName = "Gone";
    Commands.UpdateActions();
    EXPECT_EQ(PrinterName, "Gone");
    Prompts.Printer = [](QPrinter&) { return false; };
    Commands.PrinterSetup();
    EXPECT_EQ(PrinterName, QString());
    // Chosen once: a later print does not ask the system again.
    PrinterName = "Office";
    Prompts.Print = [](QPrinter&, int, bool) { return false; };
    Commands.Print();
    EXPECT_EQ(PrinterName, "Office");
}

TEST_F(Printing, PageSettingsDialogFillsAndReturnsTheFormat) {
    OpenThreePages();
    Settings.HeadLine = 7;
    Settings.Gutter = 3;
    Settings.Mirror = true;
    Settings.Wrap = false;
    QString title;
    // Builds a real dialog, checks that its widgets show the settings (HeadLine 7, Gutter 3,
    // Mirror shown as duplex, portrait, no wrap), changes some of them, and hands back Result().
    // isVisibleTo is used because the dialog is never shown on screen.
    Prompts.PageFormat = [&](const QString& t, bool listing, TPageFormat& format) {
        title = t;
        EXPECT_FALSE(listing);
        TPageFormatDialog dialog;
        dialog.Load(t, listing, format);
        auto* header = dialog.findChild<QCheckBox*>("cbHeader");
        auto* distance = dialog.findChild<QSpinBox*>("spDistance");
        EXPECT_TRUE(header->isChecked());
        EXPECT_EQ(distance->value(), 7);
        EXPECT_EQ(dialog.findChild<QSpinBox*>("spGutter")->value(), 3);
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("cbDuplex")->isChecked());
        EXPECT_TRUE(dialog.findChild<QRadioButton*>("rbPortrait")->isChecked());
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("cbWrap")->isChecked());
        // Unticked, the header's distance is hidden and stored as 0.
        header->setChecked(false);
        EXPECT_FALSE(distance->isVisibleTo(&dialog));
        dialog.findChild<QRadioButton*>("rbLandscape")->setChecked(true);
        dialog.findChild<QSpinBox*>("spLeft")->setValue(30);
        format = dialog.Result();
        return true;
    };
    Commands.Action("ActionPrintLayout")->trigger();
    EXPECT_EQ(title, "Page settings for print out");
    // Only the changed fields differ afterwards; the gutter keeps its 3.
    EXPECT_EQ(Settings.HeadLine, 0);
    EXPECT_EQ(Settings.Orientation, 1);
    EXPECT_EQ(Settings.LeftMargin, 30);
    EXPECT_EQ(Settings.Gutter, 3);

    // Cancel changes nothing.
    Prompts.PageFormat = [](const QString&, bool, TPageFormat& format) {
        // The format is changed but the answer is false, so the command must not apply it, and
        // LeftMargin stays 30.
        format.Settings.LeftMargin = 99;
        return false;
    };
    Commands.PageSettings();
    EXPECT_EQ(Settings.LeftMargin, 30);
}

TEST(PrinterChoice, AVanishedPrinterFallsBackToTheDefault) {
    struct TCase {
        QString Stored;
        QStringList Installed;
        QString Default;
        QString Chosen;
    } cases[] = {
        {"Office", {"Office", "Lab"}, "Lab", "Office"},
        {"Gone", {"Office", "Lab"}, "Lab", "Lab"},
        {"", {"Office", "Lab"}, "Lab", "Lab"},
        {"Gone", {"Office"}, "", "Office"}, // no default: the first one
        {"Office", {}, "", ""},             // no printers at all: PDF only
    };
    // The stored name wins if it is installed, then the default, then the first installed printer,
    // and with none installed the result is empty. For example, "Gone" with {"Office"} and no
    // default gives "Office".
    for (const TCase& c : cases)
        EXPECT_EQ(TPrintCommands::ChoosePrinter(c.Stored, c.Installed, c.Default), c.Chosen)
            << c.Stored.toStdString();
}
