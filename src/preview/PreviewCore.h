#pragma once

#include "document/TextFile.h"
#include "foundation/Types.h"

#include <QSize>
#include <QString>
#include <QStringList>

class TUnicodeIniFile;

// Where the HTML reference comes from.
enum THtmlHelp { hhOff = 0, hhChm = 1, hhHtml = 2, hhWiki = 3 };

namespace Preview {

// "~" + the program's base name + ".html" in the document's folder, or in
// `htmPath` (the project's root) for a document that has no file yet.
QString PreviewFileName(const QString& programBaseName, const QString& documentName, bool hasFile,
                        const QString& htmPath);

// What the preview needs of a document: its current text and how it is written.
struct TPreviewSource {
    QString Text; // '\n' between lines
    TSynEncoding Encoding = seUTF8;
    bool UseBom = false;
    TLineBreak LineBreak = lbCRLF;
    bool IsTemplate = false; // an "htt" document, expanded before it is shown
};

// True for a template document name (extension "htt", any case).
bool IsTemplateName(const QString& documentName);

// Writes the text to `previewFile` in the document's encoding and byte order
// mark. A template goes through "<preview>.htmp" and is expanded into the
// preview file; the "htmp" copy and the expansion's backup are removed.
// On failure returns false; `error` receives "Error in HTT template" for a
// template that expands to nothing, else the writer's message.
bool WritePreviewFile(const QString& previewFile, const TPreviewSource& source, bool expandTemplate,
                      QString* error);

// An address without "://" is a file: it becomes a "file:///" address with
// "/" separators. Other addresses stay as they are (blanks trimmed).
QString NormalizeAddress(const QString& address);

// "1024x768" (blanks allowed around the parts, "X" too) to a size; false for
// anything else or a side outside 1 .. 16384.
bool ParseSizeText(const QString& text, QSize* size);
QString SizeText(const QSize& size);
// The preset sizes of the preview's size box after its first entry.
QStringList PresetSizes();

// Whether a refresh may reload the page shown (the same document) rather
// than navigate to the new one. File names differ by case on this system.
bool SameDocument(const QString& shown, const QString& returned);

// The preview window's stored bounds and the live refresh pause (section "Preview").
struct TPreviewPlacement {
    int Left = 10;
    int Top = 10;
    int Width = 1024; // the page area, without the tool bar
    int Height = 768;
    int LiveDelay = 800; // milliseconds after the last edit; 0 = only on activation
    void Load(const TUnicodeIniFile& ini);
    void Save(TUnicodeIniFile& ini) const;
};

// The reference window's stored bounds and state (section "Reference").
struct TReferencePlacement {
    int Left = 10;
    int Top = 10;
    int Width = 600;
    int Height = 450;
    int State = 0; // 0 normal, 1 minimised, 2 maximised
    void Load(const TUnicodeIniFile& ini);
    void Save(TUnicodeIniFile& ini) const;
};

// The stored reference mode as it applies at start: a help file or start page
// that no longer exists switches the reference off.
THtmlHelp EffectiveHelpMode(int storedMode, const QString& refPath);

// The external browser: started directly with the file as its one argument
// (no shell sees the name). An empty program means the desktop's default
// browser, which the caller opens. False when the program could not be started.
bool StartBrowserProgram(const QString& program, const QString& fileName);

} // namespace Preview
