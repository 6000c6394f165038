/*
 * Pulls the caret position out of a template's trailing "$line,col" line, writes such a line,
 * builds the first text of new non-HTML documents, and puts a charset name into the HTML template.
 * CaretMarkerLine writes line before column, the order TakeCaretMarker reads back into
 * TBufferCoord{col, line}. Charset names come from TextFile::EncodingCharsetName.
 */
#include "document/TemplateText.h"

#include "document/TextFile.h"

#include <QRegularExpression>

namespace TemplateText {

std::optional<TBufferCoord> TakeCaretMarker(QString& text) {
    // The last line, ignoring one empty line after a final line break.
    qsizetype end = text.size();
    if (end > 0 && text[end - 1] == u'\n') --end;
    const qsizetype start = text.lastIndexOf(u'\n', end - 1) + 1;
    if (start >= end || text[start] != u'$') return std::nullopt;
    const QString marker = text.mid(start + 1, end - start - 1);
    const qsizetype comma = marker.indexOf(u',');
    bool okLine = false, okCol = false;
    int line = (comma < 0 ? marker : marker.left(comma)).trimmed().toInt(&okLine);
    int col = comma < 0 ? 1 : marker.mid(comma + 1).trimmed().toInt(&okCol);
    if (!okLine || line < 1) line = 1;
    if (!okCol || col < 1) col = 1;
    // Drop the marker line together with the line break before it.
    text.truncate(start > 0 ? start - 1 : 0);
    return TBufferCoord{col, line};
}

QString CaretMarkerLine(TBufferCoord caret) {
    return u'$' + QString::number(caret.Line) + u',' + QString::number(caret.Char);
}

QString NewDocumentText(TFileTypes type, TSynEncoding encoding, TBufferCoord& caret) {
    // Each skeleton below puts the caret on its second line, column 1.
    caret = TBufferCoord{1, 2};
    switch (type) {
    case ftCss:
        return QStringLiteral("@charset \"%1\";\n").arg(TextFile::EncodingCharsetName(encoding));
    case ftPhp:
        return QStringLiteral("<?php\n\n?>");
    case ftVbs:
        return QStringLiteral("' Visual Basic Script\n");
    case ftPerl:
        return QStringLiteral("#!/bin/perl\nrequire \"cgi-lib.pl\";\n");
    default:
        caret = TBufferCoord{1, 1};
        return QString();
    }
}

QString FillCharset(const QString& text, TSynEncoding encoding) {
    QString out = text;
    // Built once, on first use; the case-insensitive option makes "%S" match as well, and every
    // occurrence is replaced.
    static const QRegularExpression placeholder(QStringLiteral("%s"),
                                                QRegularExpression::CaseInsensitiveOption);
    out.replace(placeholder, TextFile::EncodingCharsetName(encoding));
    return out;
}

} // namespace TemplateText
