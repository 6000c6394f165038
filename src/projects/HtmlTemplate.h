#pragma once

#include "document/TextFile.h"

#include <QString>
#include <QStringList>

// HTML templates ("htt"): a header of definitions between a line starting
// with "<!-- #var" and a line starting with "-->", then the page, in which
// "[%name]" is replaced by the value defined for name.
//
//   <!-- #var
//   title = Home        // the comment is dropped
//   -->
//   <title>[%title]</title>
//
// A value ends at the first "//", so "url = https://x" defines "https:".

// Receives the texts the transfer shows and logs while it expands templates.
class TTemplateReporter {
public:
    virtual ~TTemplateReporter() = default;
    virtual void ShowAction(const QString& text) = 0; // the status window's action line
    virtual void ShowStatus(const QString& text) = 0; // the status window's status line
    virtual void Log(const QString& text, int indent) = 0;
};

struct TTemplateResult {
    QStringList Lines;        // the expanded page
    bool HeaderFound = false; // false: no "<!-- #var" line at all
};

// Expands the lines of a template (no file access).
TTemplateResult ExpandTemplateLines(const QStringList& lines);

// Expands a template file into "<name>.html" beside it, in the template's
// encoding, byte order mark and line-break style; an existing HTML file
// becomes "<name>.html.bak" (replacing the old backup). Returns the HTML
// file's full name, or an empty text when the template is missing, has no
// header, or any step fails; then `error` (when given) holds the reason for a
// failed step and no temporary file is left behind. With a reporter the
// texts for the transfer's status window and log are reported.
QString ExpandTemplate(const QString& templateFile, TTemplateReporter* reporter = nullptr,
                       QString* error = nullptr);
// The same for a template whose text is given (an open document with its
// unsaved edits): `content` gives the text, its encoding, byte order mark and
// line-break style; `templateFile` only names the page.
QString ExpandTemplate(const QString& templateFile, const TextFile::TContent& content,
                       TTemplateReporter* reporter = nullptr, QString* error = nullptr);
