#pragma once

// How documents are printed: the page format and the options of the
// configuration's "Printer" section (margins in whole millimetres).
struct TPrinterSettings {
    int Orientation = 1; // 0 portrait, 1 landscape
    int HeadLine = 5;    // the header's distance above the text in mm; 0: no header
    bool Color = false;
    bool Highlight = false;
    bool LineNumbers = false;
    bool Wrap = true;
    int LeftMargin = 25;
    int RightMargin = 15;
    int TopMargin = 20;
    int BottomMargin = 20;
    int Gutter = 0;      // binding gutter, on the inner side
    bool Mirror = false; // duplex: left and right margins swap on even pages
    friend bool operator==(const TPrinterSettings&, const TPrinterSettings&) = default;
};
