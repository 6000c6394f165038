/*
 * Lays out the pages of a QScintilla print job. formatPage runs for each page and shrinks the page
 * rectangle by the margins, which it converts from millimetres to dots and swaps on even pages
 * when mirroring is on. Only when the page is drawn does it paint the header and the date footer.
 * It also keeps the highest page number it has seen, so a pass that draws nothing can count the
 * pages.
 */
#include "print/DocumentPrinter.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>

#include <algorithm>

TDocumentPrinter::TDocumentPrinter(PrinterMode mode) : QsciPrinter(mode) {
    // The margins are ours: the page is drawn on as a whole.
    setFullPage(true);
}

void TDocumentPrinter::SetSettings(const TPrinterSettings& settings) {
    FSettings = settings;
    setPageOrientation(settings.Orientation == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
    setWrapMode(settings.Wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

// For example, 25 mm at 600 dpi gives 25 * 600 / 25.4 ≈ 590.6 dots.
double TDocumentPrinter::Dots(int millimetres) const {
    return millimetres * resolution() / 25.4;
}

void TDocumentPrinter::formatPage(QPainter& painter, bool drawing, QRect& area, int pageNumber) {
    // This runs for pages that are not drawn as well, so the maximum counts every page laid out.
    FPagesLaidOut = std::max(FPagesLaidOut, pageNumber);
    const TPrinterSettings& s = FSettings;
    // The gutter lies on the inner side: left on odd pages, right on even
    // ones when the margins are mirrored for duplex printing.
    const bool even = s.Mirror && pageNumber % 2 == 0;
    // For example, Left 25, Right 15 and Gutter 5 with Mirror give page 1 a left margin of 30 and
    // a right of 15, and page 2 a left of 15 and a right of 30.
    const int left = even ? s.RightMargin : s.LeftMargin + s.Gutter;
    const int right = even ? s.LeftMargin + s.Gutter : s.RightMargin;
    // The full page is kept because the header and footer are placed from its edges, outside the
    // shrunken area.
    const QRect page = area;
    area.setLeft(page.left() + qRound(Dots(left)));
    area.setRight(page.right() - qRound(Dots(right)));
    area.setTop(page.top() + qRound(Dots(s.TopMargin)));
    area.setBottom(page.bottom() - qRound(Dots(s.BottomMargin)));
    if (!drawing) return;

    painter.save();
    if (s.HeadLine > 0) {
        QFont bold = FFont;
        bold.setBold(true);
        painter.setFont(bold);
        const QFontMetrics fm(bold, painter.device());
        // The header starts TopMargin minus HeadLine mm below the page top, clamped at the edge: a
        // top margin of 20 and a distance of 5 put it 15 mm down.
        const int top = page.top() + std::max(0, qRound(Dots(s.TopMargin - s.HeadLine)));
        const QString pages = QStringLiteral("%1/%2").arg(pageNumber).arg(FPageCount);
        const QRect band(area.left(), top, area.width(), fm.height());
        painter.drawText(band, Qt::AlignRight | Qt::AlignTop, pages);
        // The title gets the width left after the page number and two average characters, and is
        // shortened in the middle to fit.
        const int room =
            std::max(0, area.width() - fm.horizontalAdvance(pages) - fm.averageCharWidth() * 2);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignTop,
                         fm.elidedText(FTitle, Qt::ElideMiddle, room));
    }
    painter.setFont(FFont);
    const QFontMetrics fm(FFont, painter.device());
    // The footer sits in the middle of the bottom margin.
    const int middle = page.bottom() - qRound(Dots(s.BottomMargin) / 2);
    const QRect band(area.left(), middle - fm.height() / 2, area.width(), fm.height());
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter,
                     FLocale.toString(FDate, QLocale::ShortFormat));
    painter.restore();
}
