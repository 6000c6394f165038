// The commands that work on markup already in the document: character
// references, the mail address encoding, the tag editor, tag case, block
// wrap, tag stripping and the image map.
#include "authoring/MarkupCommands.h"

#include "authoring/EntityCoding.h"
#include "authoring/ImageMap.h"
#include "authoring/TagCleanup.h"
#include "authoring/TagEngine.h"
#include "common/MsgDialogs.h"
#include "document/EditorBuffer.h"
#include "foundation/Gettext.h"

namespace {

// Turns the point the context gives for the cursor into a message position, so the box opens next
// to the text.
TMsgPos NextTo(const TAuthoringContext& context) {
    const QPoint p = context.AtCursor();
    return TMsgPos{p.x(), p.y()};
}

// Puts `lines` in place of the document's lines, touching only the lines
// that differ, as one undo step. False when nothing differs.
bool ReplaceChangedLines(TEditorBuffer& b, const QStringList& lines) {
    // The undo block spans the whole loop, so all changed lines undo as one step. Only lines
    // present in both the list and the buffer are compared.
    TUndoBlock undo(b);
    bool changed = false;
    for (int i = 0; i < lines.size() && i < b.LineCount(); ++i) {
        // Buffer lines are numbered from 1, while the list is indexed from 0.
        const int line = i + 1;
        const QString old = b.LineText(line);
        if (old == lines[i]) continue;
        // The selection runs from column 1 to one past the last character, so the line's text is
        // replaced but its line break is kept. For the line "abc" the selection covers columns 1
        // to 4.
        b.SetSelection(TBufferCoord{1, line}, TBufferCoord{static_cast<int>(old.size()) + 1, line});
        b.SetSelText(lines[i]);
        changed = true;
    }
    return changed;
}

QStringList Lines(const TEditorBuffer& b) {
    QStringList lines;
    for (int i = 1; i <= b.LineCount(); ++i)
        lines << b.LineText(i);
    return lines;
}

// A whole-document conversion line by line; the caret ends at the start of its line.
template <typename TConvert> bool ConvertLines(TEditorBuffer& b, TConvert convert) {
    // The caret line is read before the lines are rewritten, because the replacements move the
    // caret.
    const int line = b.CaretXY().Line;
    QStringList lines = Lines(b);
    for (QString& l : lines)
        l = convert(l);
    // The result of ReplaceChangedLines is not used, so the conversion reports true even when no
    // line changed.
    ReplaceChangedLines(b, lines);
    b.SetCaretXY(TBufferCoord{1, line});
    return true;
}

TBufferCoord CoordOfOffset(const QString& text, qsizetype offset) {
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == u'\n') {
            ++line;
            lineStart = i + 1;
        }
    return TBufferCoord{static_cast<int>(offset - lineStart) + 1, line};
}

qsizetype OffsetOfCoord(const QString& text, TBufferCoord c) {
    qsizetype offset = 0;
    for (int line = 1; line < c.Line; ++line) {
        const qsizetype lf = text.indexOf(u'\n', offset);
        if (lf < 0) return text.size();
        offset = lf + 1;
    }
    return std::min(offset + c.Char - 1, text.size());
}

// The link or image tag under the last mouse press in its dialog. The
// attributes written before the address are kept in front of it.
bool EditTagCommand(TAuthoringContext& context) {
    TEditorBuffer& b = context.Buffer();
    // ttNone means that no tag was marked, so nothing is selected or changed.
    const TTagMark mark = context.TagMark();
    if (mark.TagType == ttNone) return false;
    const bool hadSelection = b.SelAvail();
    const TBufferCoord caret = b.CaretXY();
    const TBufferCoord selBegin = b.BlockBegin();
    const TBufferCoord selEnd = b.BlockEnd();
    // Every cancel path goes through restore. It puts back the old selection or caret, which the
    // command changed to read the tag, and clears the mark. Its false becomes the command's
    // result.
    auto restore = [&] {
        if (hadSelection)
            b.SetSelection(selBegin, selEnd);
        else
            b.SetCaretXY(caret);
        context.ResetTagMark();
        return false;
    };
    // Selecting the tag lets its text be read, and also makes it the range that the final
    // SetSelText replaces.
    b.SetSelection(mark.TagStart, mark.TagEnd);
    TTagParts parts = SplitTag(b.SelText(), mark.TagType);
    QString replacement;
    bool caretBeforeEnd = false;
    if (mark.TagType == ttImg) {
        TImageRequest request;
        request.Folder = context.TextPath();
        request.CaseMode = context.LinkCaseMode();
        request.Image = parts.Address;
        request.Attributes = parts.Attributes;
        if (!context.Prompts().AskImage(request)) return restore();
        parts.Address = request.Image;
        parts.Attributes = request.Attributes;
        replacement = BuildTag(ttImg, parts);
    } else {
        const QString text = b.Text();
        // The search for the closing tag starts right after the opening tag and ignores case; the
        // first match found ends the link.
        const qsizetype tagEnd = OffsetOfCoord(text, mark.TagEnd);
        const QString close = QStringLiteral("</a>");
        const qsizetype end = text.indexOf(close, tagEnd, Qt::CaseInsensitive);
        TRefRequest request;
        request.Caption = Tr("Edit link");
        request.Folder = context.TextPath();
        request.CaseMode = context.LinkCaseMode();
        request.SizeDecimal = context.FileSizeDecimal();
        request.SizeComma = context.DecComma();
        request.Attributes = parts.Attributes;
        request.Address = parts.Address;
        // Only when a closing tag is found is the link text offered in the dialog and the
        // selection widened through the closing tag. Without one, only the opening tag is
        // replaced, and the rebuilt link still ends in a closing tag.
        if (end >= 0) {
            request.Text = LinkTextForDialog(text.mid(tagEnd, end - tagEnd));
            b.SetSelection(mark.TagStart, CoordOfOffset(text, end + close.size()));
        }
        if (!context.Prompts().AskRef(request)) return restore();
        parts.Address = request.Address;
        parts.Attributes = request.Attributes;
        const QString linkText = LinkTextFromDialog(request.Text);
        replacement = BuildTag(ttHRef, parts) + linkText + close;
        caretBeforeEnd = linkText.isEmpty();
    }
    {
        // The replacement is its own undo step, apart from the selection changes made before it.
        TUndoBlock undo(b);
        b.SetSelText(replacement);
    }
    if (caretBeforeEnd) {
        // To type the missing link text.
        const TBufferCoord after = b.CaretXY();
        // SetSelText leaves the caret after the inserted text, so going 4 columns back puts it
        // just before "</a>". A replacement ending before column 30 leaves the caret at column 30,
        // which then moves to 26, between the opening tag and "</a>".
        b.SetCaretXY(TBufferCoord{after.Char - 4, after.Line});
    } else {
        b.SetCaretXY(mark.TagStart);
    }
    context.ResetTagMark();
    return true;
}

bool HtmlCodeCommand(TTagEngine& engine, TAuthoringContext& context) {
    const THtmlCharTable& table = context.CharTable();
    // Without a loaded table there is nothing to choose from, so an error box opens at the centre
    // of the main window.
    if (table.IsEmpty()) {
        ErrorDialog(TMsgPos::CenterMain(), Tr("HTML special characters"),
                    Tr("No character table loaded!"));
        return false;
    }
    QString reference;
    // A cancelled dialog and an empty choice both leave the document unchanged.
    if (!context.Prompts().ChooseCharRef(table, reference) || reference.isEmpty()) return false;
    engine.InsertText(reference);
    return true;
}

bool WordToIsoCommand(TAuthoringContext& context) {
    TEditorBuffer& b = context.Buffer();
    const THtmlCharTable& table = context.CharTable();
    // With no selection, the run that EntityRunAt finds at the caret is selected first. An empty
    // run means there is nothing to decode.
    if (!b.SelAvail()) {
        const TBufferCoord caret = b.CaretXY();
        const TCharRun run = EntityRunAt(b.LineText(caret.Line), caret.Char);
        if (run.Empty()) return false;
        b.SetSelection(TBufferCoord{run.Begin, caret.Line}, TBufferCoord{run.End, caret.Line});
    }
    const QString selected = b.SelText();
    const QString decoded =
        DecodeEntities(selected, [&table](const QString& name) { return table.GetIsoChar(name); });
    // When nothing decodes, the text stays unmodified, though a selection made from the caret run
    // remains.
    if (decoded == selected) return false;
    b.SetSelText(decoded);
    return true;
}

bool MailtoCodeCommand(TTagEngine& engine, TAuthoringContext& context) {
    TEditorBuffer& b = context.Buffer();
    const QString linkText = b.SelText();
    QString address;
    if (!context.Prompts().AskMailAddress(address)) return false;
    // An empty address inserts a plain mailto link. The negative offset is the length of the
    // closing quote and ">", plus the link text and "</a>", which is the distance from the end
    // back to just after "mailto:", where the address goes.
    if (address.isEmpty()) {
        const QString text =
            QStringLiteral("<a href=\"mailto:\">") + linkText + QStringLiteral("</a>");
        engine.InsertText(text, -static_cast<int>(linkText.size()) - 6);
        return true;
    }
    // The address is turned into numbers with the context's mail key before it is written into the
    // script lines.
    const QString numbers = EncodeMail(address, context.MailKey());
    TUndoBlock undo(b);
    QString text;
    // Every script line gets its placeholders expanded and a line feed of its own, so the inserted
    // text ends with a line break.
    for (const QString& line : MailScriptLines(linkText, numbers))
        text += engine.ExpandPlaceholders(line) + u'\n';
    // The placeholders follow the line the selection starts on.
    b.SetSelText(text);
    if (linkText.isEmpty()) {
        // Onto the MailEncode line, between its quotes, to type the link text.
        const int line = b.CaretXY().Line - 3;
        const QString mailLine = b.LineText(line);
        const qsizetype quote = mailLine.indexOf(QStringLiteral("MailEncode('"));
        // indexOf gives the 0-based position of the M. Adding the 12 characters of "MailEncode('"
        // and 1 for 1-based columns gives 13. With two leading blanks, the M is at 2 and the caret
        // goes to column 15, just after the quote.
        b.SetCaretXY(TBufferCoord{static_cast<int>(quote) + 13, line});
    }
    return true;
}

bool DecodeCommand(TAuthoringContext& context) {
    TEditorBuffer& b = context.Buffer();
    QString text;
    if (b.SelAvail()) {
        text = b.SelText();
    } else {
        // Without a selection, only HTML files are searched for a quoted string around the caret.
        if (context.FileType() != ftHtml) return false;
        const TBufferCoord caret = b.CaretXY();
        const QString line = b.LineText(caret.Line);
        // The caret column is clamped to the line's length, so a caret past the end still searches
        // back from the end.
        const qsizetype at = std::min<qsizetype>(caret.Char - 1, line.size());
        const qsizetype before = at > 0 ? line.lastIndexOf(u'\'', at - 1) : -1;
        const qsizetype after = line.indexOf(u'\'', at);
        if (before < 0 || after < 0) return false;
        // The text between the nearest single quote before the caret and the next one at or after
        // it is taken. In "f('12,34')" with the caret at column 5, at is 4, the quotes are found
        // at 2 and 8, and the text is "12,34".
        text = line.mid(before + 1, after - before - 1);
    }
    const QString decoded = DecodeNumberList(text);
    // An empty decoding ends the command without any message.
    if (decoded.isEmpty()) return false;
    InfoDialog(NextTo(context),
               TMsgText::Raw(QString(), Tr("Decoded text:") + QStringLiteral("\r\n") + decoded));
    return true;
}

bool WrapBlockCommand(TTagEngine& engine) {
    TEditorBuffer& b = engine.Buffer();
    const TBufferCoord caret = b.CaretXY();
    TWrapSettings settings;
    settings.RightEdge = b.RightEdge();
    // With a selection, the wrap starts from the selection's first column and uses the engine's
    // indent width.
    if (b.SelAvail()) {
        settings.StartColumn = b.BlockBegin().Char;
        settings.Indent = engine.IndentWidth();
    } else {
        // Without a selection, the caret's whole line is selected. The columns before the caret
        // set the start column and the indent. A caret at column 1 indents by the tab width
        // instead, and a caret at column 5 gives both values as 4.
        settings.StartColumn = caret.Char - 1;
        settings.Indent = caret.Char == 1 ? b.TabWidth() : settings.StartColumn;
        b.SetSelection(TBufferCoord{1, caret.Line},
                       TBufferCoord{b.LineLength(caret.Line) + 1, caret.Line});
    }
    const QString line = b.LineText(caret.Line);
    int leading = 0;
    while (leading < line.size() && (line[leading] == u' ' || line[leading] == u'\t'))
        ++leading;
    // The start column is at least the count of leading blanks and tabs on the caret's line, each
    // counted as one. A caret at column 1 on a line that starts with two tabs gives max(0, 2) = 2.
    settings.StartColumn = std::max(settings.StartColumn, leading);
    const QString output = WrapBlockText(b.SelText(), settings);
    const TBufferCoord begin = b.BlockBegin();
    TUndoBlock undo(b);
    b.SetSelText(output);
    // After the replacement the caret follows the new text, so selecting from the old begin to the
    // caret marks the wrapped block.
    b.SetSelection(begin, b.CaretXY());
    return true;
}

bool RemoveTagsCommand(TAuthoringContext& context) {
    TRemoveTagsOptions options = context.RemoveTagsOptions();
    if (!context.Prompts().AskRemoveTagsOptions(options)) return false;
    // The line length is clamped before it is stored back as the context's option for the next
    // use.
    options.LineLength = std::clamp(options.LineLength, MinLineLength, MaxLineLength);
    context.RemoveTagsOptions() = options;
    const THtmlCharTable& table = context.CharTable();
    // The whole buffer is converted, not only the selection, and entity names are mapped through
    // the table to Unicode characters.
    const QString text =
        RemoveTagsText(context.Buffer().Text(), options,
                       [&table](const QString& name) { return table.GetUnicodeChar(name); });
    if (text.isEmpty()) {
        InfoDialog(Tr("No untagged text found!"));
        return false;
    }
    // The result opens as a new text document; this command does not edit the buffer.
    context.OpenTextDocument(text);
    return true;
}

bool ImageMapCommand(TTagEngine& engine, TAuthoringContext& context) {
    TEditorBuffer& b = context.Buffer();
    const TTagMark mark = context.TagMark();
    // Only an image tag can carry a map.
    if (mark.TagType != ttImg) return false;
    const TBufferCoord caret = b.CaretXY();
    b.SetSelection(mark.TagStart, mark.TagEnd);
    const TImageTag image = ParseImageTag(b.SelText());
    auto cancel = [&] {
        b.SetCaretXY(caret);
        context.ResetTagMark();
        return false;
    };
    TImageMapRequest request;
    request.Folder = context.TextPath();
    request.ImageFile = image.File;
    request.MapName = image.MapName;
    const QString text = b.Text();
    TMapBlock block;
    // The map block is looked up by the name taken from the image tag; when the tag names no map,
    // block keeps its default.
    if (!request.MapName.isEmpty()) block = FindMapBlock(text, request.MapName);
    // A tag without a map name asks for one. Blanks around the name are dropped, and a cancel or a
    // blank name ends the command.
    if (request.MapName.isEmpty()) {
        QString name;
        if (!engine.AskText(Tr("Image map"), Tr("Name:"), name) || name.trimmed().isEmpty())
            return cancel();
        request.MapName = name.trimmed();
    }
    request.Areas = block.Areas;
    // The dialog starts from the found block's areas and offers the document's anchors as link
    // targets.
    request.Anchors = context.DocumentAnchors();
    if (!context.Prompts().EditImageMap(request)) return cancel();
    SetDefaultAltTexts(request.Areas);
    const QString html = BuildMapHtml(request.MapName, request.Areas, b.TabWidth());
    {
        TUndoBlock undo(b);
        if (block.Found) {
            // The block's offsets refer to the text read before the dialog. They still match
            // because nothing has been edited yet.
            b.SetSelection(CoordOfOffset(text, block.Begin), CoordOfOffset(text, block.End));
            b.SetSelText(html);
        } else {
            // A new map stands above the image line, after an empty line.
            b.SetSelection(mark.TagStart, mark.TagEnd);
            b.SetSelText(BuildImageTagWithMap(image, request.MapName));
            b.SetCaretXY(TBufferCoord{1, mark.TagStart.Line});
            b.SetSelText(u'\n' + html + u'\n');
        }
    }
    context.ResetTagMark();
    return true;
}

} // namespace

bool ExecuteMarkupCommand(const TAuthoringCommand& c, TAuthoringContext& context) {
    // One tag engine serves every command here that inserts text or asks for input.
    TTagEngine engine(context);
    TEditorBuffer& b = context.Buffer();
    switch (c.Kind) {
    case ikHtmlCode:
        return HtmlCodeCommand(engine, context);
    // Both conversions work on every line of the document, not only on the selection.
    case ikCvToHtml: {
        const THtmlCharTable& table = context.CharTable();
        return ConvertLines(b, [&table](const QString& l) { return EncodeHtmlLine(l, table); });
    }
    case ikCvToIso: {
        const THtmlCharTable& table = context.CharTable();
        return ConvertLines(b, [&table](const QString& l) {
            return DecodeEntities(l, [&table](const QString& n) { return table.GetIsoChar(n); });
        });
    }
    case ikWordToIso:
        return WordToIsoCommand(context);
    case ikMailtoCode:
        return MailtoCodeCommand(engine, context);
    case ikDecode:
        return DecodeCommand(context);
    case ikTagCase: {
        // The command's Open text chooses the direction: "upper" gives upper case, and any other
        // value gives lower case.
        const bool upper = QLatin1String(c.Open) == QLatin1String("upper");
        // The converted text is split at line feeds, and only the lines that differ are written
        // back. The command reports true even when no line changed.
        ReplaceChangedLines(b, ConvertTagCase(b.Text(), upper).split(u'\n'));
        return true;
    }
    case ikReflow:
        return WrapBlockCommand(engine);
    case ikRemoveTags:
        return RemoveTagsCommand(context);
    case ikEditTag:
        return EditTagCommand(context);
    case ikImageMap:
        return ImageMapCommand(engine, context);
    default:
        return false;
    }
}
