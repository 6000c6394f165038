// The executor behind every row of the command catalogue.
#include "authoring/HtStrings.h"
#include "authoring/TagEngine.h"
#include "common/UserPrompt.h"
#include "document/EditorBuffer.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"

#include <QDir>

namespace {

bool CommentCommand(TTagEngine& engine, TAuthoringContext& context) {
    const bool html = context.FileType() == ftHtml;
    if (context.Buffer().SelAvail()) {
        // The HTML closing marker has no blank of its own: the selection ends the text.
        if (html)
            engine.InsertTagPair(QStringLiteral("<!-- "), QStringLiteral("-->"), true);
        else
            engine.InsertTagPair(QStringLiteral("/* "), QStringLiteral(" */"), true);
        return true;
    }
    QString text;
    if (!engine.AskTexts(Tr("Insert comment"), Tr("Text:"), text)) return false;
    if (html)
        engine.InsertText(QStringLiteral("<!-- ") + text + QStringLiteral(" -->"), -4);
    else
        engine.InsertText(QStringLiteral("/* ") + text + QStringLiteral(" */"), -3);
    return true;
}

// Changes the six digits of a colour value in place; its "#" is no word
// character and stays.
bool ColorValueCommand(TTagEngine& engine) {
    TEditorBuffer& b = engine.Buffer();
    TTagEngine::TWordRange word = engine.WordAtCaret();
    const QString digits =
        word.Empty() ? QString() : b.LineText(word.Line).mid(word.Begin - 1, word.End - word.Begin);
    TColorInt color = HexToColor(digits);
    if (!engine.PickColor(Tr("Select color"), color)) return false;
    TUndoBlock undo(b);
    word = engine.WordAtCaret();
    if (!word.Empty())
        b.SetSelection(TBufferCoord{word.Begin, word.Line}, TBufferCoord{word.End, word.Line});
    else
        b.SetCaretXY(b.CaretXY());
    b.SetSelText(ColorToHex(color));
    return true;
}

// A chosen file as written into the document: relative to the document's
// folder with "/" separators; addresses stay as they are.
QString LinkToFile(const QString& file, const QString& folder) {
    if (file.contains(QStringLiteral("://")) || folder.isEmpty()) return file;
    return QDir(folder).relativeFilePath(file);
}

bool BackgroundImageCommand(TTagEngine& engine, TAuthoringContext& context,
                            const TAuthoringCommand& command) {
    TFileRequest request;
    request.Mode = TFileRequest::Open;
    request.Title = Tr("Background image");
    request.Folder = context.TextPath();
    request.Filters = {QStringLiteral("GIF (*.gif)"), QStringLiteral("JPEG (*.jpg)"),
                       QStringLiteral("PNG (*.png)")};
    const QStringList chosen = Prompt().ChooseFiles(request);
    if (chosen.isEmpty()) return false;
    const QString link = LinkToFile(chosen.first(), context.TextPath());
    engine.InsertText(QLatin1String(command.Open) + link + QLatin1String(command.Close));
    return true;
}

} // namespace

bool ExecuteAuthoringCommand(const TAuthoringCommand& c, TAuthoringContext& context) {
    TTagEngine engine(context);
    TEditorBuffer& b = context.Buffer();
    const QString open = QString::fromUtf8(c.Open);
    const QString close = QString::fromUtf8(c.Close);
    switch (c.Kind) {
    case ikWrapInline:
    case ikWrapBlock:
        engine.InsertTagPair(open, close, c.Kind == ikWrapInline);
        return true;
    case ikText:
        engine.InsertText(open, c.CaretShift);
        return true;
    case ikTextBreak: {
        TUndoBlock undo(b);
        engine.InsertText(open);
        b.InsertNewLine();
        return true;
    }
    case ikNumber:
        return engine.InsertNumericAttribute(Tr(c.Prompt), open, c.AttrType,
                                             QString::fromUtf8(c.DefaultValue));
    case ikBodyColor: {
        // The dialog is titled with the command's own caption unless the row names a title.
        TColorInt color = c.DefaultColor;
        if (!engine.PickColor(*c.Prompt ? Tr(c.Prompt) : Tr(c.Caption), color)) return false;
        engine.InsertText(FormatSafe(open, {ColorToHex(color)}));
        return true;
    }
    case ikComment:
        return CommentCommand(engine, context);
    case ikColorValue:
        return ColorValueCommand(engine);
    case ikBackgroundImage:
        return BackgroundImageCommand(engine, context, c);
    }
    return false;
}
