#pragma once

#include "print/PrintSettings.h"

#include <QDate>
#include <QFont>
#include <QLocale>
#include <QString>
#include <Qsci/qsciprinter.h>

// A printer that lays out the pages of a document: the margins (mirrored on
// even pages for duplex printing, the binding gutter inside), a header with
// the file name on the left and "page/pages" on the right in the bold text
// font, and a footer with the date on the right. Without a header distance
// there is no header.
class TDocumentPrinter : public QsciPrinter {
public:
    explicit TDocumentPrinter(PrinterMode mode = HighResolution);

    // The page format; the orientation is applied at once.
    void SetSettings(const TPrinterSettings& settings);
    const TPrinterSettings& Settings() const { return FSettings; }
    void SetTitle(const QString& title) { FTitle = title; }
    void SetFont(const QFont& font) { FFont = font; }
    void SetDate(const QDate& date, const QLocale& locale) {
        FDate = date;
        FLocale = locale;
    }
    // The number printed after the slash in the header.
    void SetPageCount(int pages) { FPageCount = pages; }
    // The highest page number laid out since the last Reset() (printed or not).
    int PagesLaidOut() const { return FPagesLaidOut; }
    void Reset() { FPagesLaidOut = 0; }

    void formatPage(QPainter& painter, bool drawing, QRect& area, int pageNumber) override;

private:
    double Dots(int millimetres) const;

    TPrinterSettings FSettings;
    QString FTitle;
    QFont FFont;
    QDate FDate;
    QLocale FLocale;
    int FPageCount = 0;
    int FPagesLaidOut = 0;
};
