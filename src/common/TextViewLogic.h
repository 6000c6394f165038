#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The parts of the text viewer that need no window: decoding a file with a
// chosen code page, the marker search, and the print layout rules.

// A code page the viewer offers: its number, the converter's name, and the
// name shown in the list.
struct TCodePage {
    int Number;
    const char* Converter;
    const char* Name;
};
// The code pages this system can decode (number 0, "Automatic", not included).
const std::vector<TCodePage>& ViewerCodePages();
// The entry text of a code page: "%s - (%u)".
QString CodePageCaption(const TCodePage& page);

struct TDecodedText {
    QString Text;
    bool InvalidCodePage = false; // the chosen code page could not decode: the system one was used
};
// Removes every zero byte, then decodes: a byte order mark decides; without
// one code page 0 means the system code page (UTF-8 here), any other number
// that code page.
TDecodedText DecodeViewerBytes(QByteArray bytes, int codePage);
// Text written back by "Delete selected text" with the button.
QByteArray EncodeUtf8WithBom(const QString& text);
// … and by the Del key: the system code page.
QByteArray EncodeSystemCodePage(const QString& text);

// Position of `marker` searched forward from `from` (inclusive) or backward
// before `from`; -1 when there is none.
qsizetype FindMarker(const QString& text, const QString& marker, qsizetype from, bool forward);

// The first status panel: " Line: %u of %u" with the 1-based line and the
// number of lines + 1.
QString LineStatusText(int line, int lineCount);

// Breaks a line that is wider than the page: chunks ending at a blank, a
// backslash or a '}' are taken while the line still fits; when not even one
// chunk fits, single characters are taken. Continuation lines begin with "* ".
QStringList BreakPrintLine(const QString& line, const std::function<bool(const QString&)>& fits);

// The file name for the page header, at most `maxLength` characters: folders
// before the file name are replaced by "...".
QString ShortenFileName(const QString& fileName, int maxLength);

// Size of the code-page pop-up list.
QSize ListPopupSize(int widestItem, int minWidth, int itemCount, int maxHeight);
