// The executor behind every row of the command catalogue.
#include "authoring/DateFormats.h"
#include "authoring/FileHash.h"
#include "authoring/FileSizeText.h"
#include "authoring/HtStrings.h"
#include "authoring/LinkLogic.h"
#include "authoring/MarkupCommands.h"
#include "authoring/ScriptArgument.h"
#include "authoring/TagEngine.h"
#include "common/MsgDialogs.h"
#include "common/UserPrompt.h"
#include "document/EditorBuffer.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "tools/Anchors.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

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
    // Cancelling the prompt inserts nothing and returns false.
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
    // Word columns are 1-based with an exclusive end. A word with Begin 9 and End 15 gives mid(8,
    // 6), its six characters.
    TEditorBuffer& b = engine.Buffer();
    TTagEngine::TWordRange word = engine.WordAtCaret();
    const QString digits =
        word.Empty() ? QString() : b.LineText(word.Line).mid(word.Begin - 1, word.End - word.Begin);
    TColorInt color = HexToColor(digits);
    if (!engine.PickColor(Tr("Select color"), color)) return false;
    // The selection and the replacement form one undo step.
    TUndoBlock undo(b);
    // The word is looked up again after the dialog, and its span becomes the selection that the
    // hex value replaces. Without a word, the caret is set to its own position so the value goes
    // in at the caret.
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
    return LinkLogic::MakeRelativeLink(file, folder);
}

bool BackgroundImageCommand(TTagEngine& engine, TAuthoringContext& context,
                            const TAuthoringCommand& command) {
    // The chooser opens in the document's folder and lists images. Only the first chosen file is
    // used, placed between the row's Open and Close strings.
    TFileRequest request;
    request.Mode = TFileRequest::Open;
    request.Title = Tr("Background image");
    request.Folder = context.TextPath();
    request.Filters = LinkFilters(lfImages);
    const QStringList chosen = Prompt().ChooseFiles(request);
    if (chosen.isEmpty()) return false;
    const QString link = LinkToFile(chosen.first(), context.TextPath());
    engine.InsertText(QLatin1String(command.Open) + link + QLatin1String(command.Close));
    return true;
}

// Takes the pattern from the row as UTF-8 and fills it with FormatSafe.
QString Format(const char* format, std::initializer_list<TFormatArg> args) {
    return FormatSafe(QString::fromUtf8(format), args);
}

// The link dialog: with a hint it asks for a file or address and a second
// text; without one a file chooser opens directly. A file comes back
// relative to the document's folder.
bool ChooseLink(TAuthoringContext& context, const TAuthoringCommand& c, QString& link,
                QString& text) {
    const QString folder = context.TextPath();
    // A row with an empty first label opens a file chooser directly and leaves `text` as it was.
    if (!*c.Label1) {
        TFileRequest request;
        request.Mode = TFileRequest::Open;
        request.Title = Tr(c.Prompt);
        request.Folder = folder;
        request.Filters = LinkFilters(c.Filter);
        const QStringList chosen = Prompt().ChooseFiles(request);
        if (chosen.isEmpty()) return false;
        link = LinkToFile(chosen.first(), folder);
        return true;
    }
    TLinkRequest request;
    request.Title = Tr(c.Prompt);
    request.Hint = Tr(c.Label1);
    request.Folder = folder;
    request.Filters = LinkFilters(c.Filter);
    // The link dialog returns both the link and a second text. The link is made relative in the
    // same way as a chosen file.
    if (!context.Prompts().AskLink(request)) return false;
    link = LinkToFile(request.Link, folder);
    text = request.Text;
    return true;
}

bool BackgroundPositionCommand(TTagEngine& engine, const TAuthoringCommand& c) {
    const QString userDefined = Tr("<user defined>");
    // The list gives the translated "<user defined>" first, quoted with any quotes inside it
    // doubled, followed by the row's values. A translation containing " becomes "".
    QString items = userDefined;
    items.replace(u'"', QStringLiteral("\"\""));
    items = u'"' + items + QStringLiteral("\",") + QLatin1String(c.Values);
    QString chosen;
    if (!engine.ChooseValue(Tr(c.Prompt) + u':', items, chosen, TPromptPos::Mouse())) return false;
    // A listed value fills the Open pattern. "<user defined>" instead asks for two numbers,
    // starting at Start1 and Start2, which fill the Close pattern.
    if (chosen != userDefined) {
        engine.InsertStyleProperty(Format(c.Open, {chosen}));
        return true;
    }
    int horizontal = c.Start1;
    int vertical = c.Start2;
    if (!engine.AskTwoNumbers(Tr(c.Prompt), Tr(c.Label1), horizontal, Tr(c.Label2), vertical,
                              TPromptPos::Mouse()))
        return false;
    engine.InsertStyleProperty(Format(c.Close, {horizontal, vertical}));
    return true;
}

bool AskTextCommand(TTagEngine& engine, const TAuthoringCommand& c) {
    QString text;
    if (!engine.AskTexts(Tr(c.Prompt), Tr(c.Label1), text)) return false;
    // Groups the insertion and, for ikAskTextBreak, the following new line into one undo step.
    TUndoBlock undo(engine.Buffer());
    engine.InsertText(Format(c.Open, {text}), c.CaretShift);
    if (c.Kind == ikAskTextBreak) engine.Buffer().InsertNewLine();
    return true;
}

bool DateCommand(TTagEngine& engine, TAuthoringContext& context) {
    TDateRequest request;
    request.Date = context.Today();
    request.Format = context.DateFormat();
    request.Locale = context.Locale();
    if (!context.Prompts().AskDate(request)) return false;
    // Falls back to format 0 for an index outside the table, for example -1 or DateFormatCount.
    // The format actually used is the one remembered for next time.
    const int format = request.Format >= 0 && request.Format < DateFormatCount ? request.Format : 0;
    engine.InsertText(
        FormatDatePattern(request.Date, QLatin1String(DateFormats[format].Insert), request.Locale));
    context.SetDateFormat(format);
    return true;
}

// A single filter that matches every file.
QStringList AllFiles() {
    return {Tr("all") + QStringLiteral(" (*)")};
}

// A chosen file that is gone or no file says so, and the command inserts nothing.
bool CheckReadable(const QString& file, const QString& error) {
    // An empty error means the file can be read. Otherwise the error is shown with the path in
    // native separators, and the function returns false.
    if (error.isEmpty()) return true;
    ErrorDialog(MsgFormat(Tr("Cannot read the file \"%s\":\r\n%s"),
                          {QDir::toNativeSeparators(file), error}));
    return false;
}

QString FileError(const QString& file) {
    const QFileInfo info(file);
    // A missing path and a path that is not a regular file, such as a folder, get different
    // messages. Anything else passes.
    if (!info.exists()) return Tr("The file does not exist.");
    if (!info.isFile()) return Tr("This is not a file.");
    return QString();
}

bool FileSizeCommand(TTagEngine& engine, TAuthoringContext& context) {
    TEditorBuffer& b = engine.Buffer();
    const TBufferCoord caret = b.CaretXY();
    // A size written earlier right at the caret is replaced by the new one.
    bool preselected = false;
    // Only in HTML with no selection and a buffer that is not empty; a single empty line counts as
    // empty. An old size value next to the caret is selected so the insertion replaces it.
    if (context.FileType() == ftHtml && !b.SelAvail() &&
        (b.LineCount() > 1 || b.LineLength(1) > 0)) {
        const TColumnSpan old = OldSizeValue(b.LineText(caret.Line), caret.Char);
        if (!old.Empty()) {
            b.SetSelection(TBufferCoord{old.Begin, caret.Line}, TBufferCoord{old.End, caret.Line});
            preselected = true;
        }
    }
    // Each way of cancelling puts the caret back, which removes the preselection and leaves the
    // text unchanged.
    auto cancel = [&] {
        if (preselected) b.SetCaretXY(caret);
        return false;
    };
    // The chooser starts from the last local file, the last size file or the document's folder, as
    // SizeFileStart picks among them.
    const TFileStart start =
        SizeFileStart(context.LastLocalFile(), context.LastSizeFile(), context.TextPath());
    TFileRequest choose;
    choose.Mode = TFileRequest::Open;
    choose.Title = Tr("Select file");
    choose.Folder = start.Folder;
    choose.FileName = start.File;
    choose.Filters = AllFiles();
    const QStringList chosen = Prompt().ChooseFiles(choose);
    if (chosen.isEmpty()) return cancel();
    if (!CheckReadable(chosen.first(), FileError(chosen.first()))) return cancel();

    TFileSizeRequest request;
    request.File = chosen.first();
    // Reads the size from the file system now, so the dialog and the inserted text use the file's
    // current size.
    request.Size = QFileInfo(request.File).size();
    request.Decimal = context.FileSizeDecimal();
    request.Comma = context.DecComma();
    if (!context.Prompts().AskFileSize(request)) return cancel();
    engine.InsertText(FormatFileSize(request.Size, request.Decimal, request.Comma));
    // The prefix and comma choices and the file are remembered only after a successful insertion.
    context.SetFileSizeDecimal(request.Decimal);
    context.SetDecComma(request.Comma);
    context.SetLastSizeFile(request.File);
    return true;
}

bool HashCommand(TAuthoringContext& context, const TAuthoringCommand& c) {
    TFileRequest choose;
    choose.Mode = TFileRequest::Open;
    choose.Title = Tr("Select file");
    choose.Folder = HashFileStart(context.LastSizeFile(), context.TextPath()).Folder;
    choose.Filters = AllFiles();
    const QStringList chosen = Prompt().ChooseFiles(choose);
    if (chosen.isEmpty()) return false;
    const QString file = chosen.first();
    if (!CheckReadable(file, FileError(file))) return false;
    const QString name = QLatin1String(c.Open);
    // The row's Open string picks the algorithm. "MD5" and "SHA1" are matched exactly, and any
    // other value selects SHA-256.
    const QCryptographicHash::Algorithm algorithm = name == u"MD5"    ? QCryptographicHash::Md5
                                                    : name == u"SHA1" ? QCryptographicHash::Sha1
                                                                      : QCryptographicHash::Sha256;
    // The result is shared between the worker thread and the finishing callback, both of which
    // outlive this function.
    auto result = std::make_shared<THashResult>();
    // Returns true as soon as the work starts. The digest is inserted later through the context
    // handed to the callback, and only if the document still exists.
    context.RunLongWork(
        FormatSafe(Tr("Hash value of %s"), {QFileInfo(file).fileName()}),
        [file, algorithm, result](const std::atomic_bool& stop, std::atomic_int& percent) {
            *result = HashFile(file, algorithm, &stop, &percent);
        },
        [file, name, result](TAuthoringContext& done) {
            // Nothing half read goes into the document.
            if (result->Status == THashResult::Stopped) return;
            if (result->Status == THashResult::Failed) {
                CheckReadable(file, result->Error);
                return;
            }
            // A fresh engine on the finishing context inserts the digest, and the file is
            // remembered so the next file chooser starts from its folder.
            TTagEngine(done).InsertText(name + QStringLiteral(": ") + result->Digest);
            done.SetLastSizeFile(file);
        });
    return true;
}

// A link around the selected text, asked for with the URL dialog.
bool LinkCommand(TTagEngine& engine, TAuthoringContext& context) {
    TRefRequest request;
    request.Caption = Tr("Insert reference");
    request.Folder = context.TextPath();
    request.CaseMode = context.LinkCaseMode();
    request.SizeDecimal = context.FileSizeDecimal();
    request.SizeComma = context.DecComma();
    // The selected text is passed to the dialog, which can change it. LinkTag then builds the
    // whole tag and says where the caret goes.
    request.Text = context.Buffer().SelText();
    if (!context.Prompts().AskRef(request)) return false;
    const LinkLogic::TInsertion tag =
        LinkLogic::LinkTag(request.Address, request.Attributes, request.Text);
    engine.InsertText(tag.Text, tag.CaretShift);
    return true;
}

bool MailtoCommand(TTagEngine& engine, TAuthoringContext& context) {
    QString address;
    if (!context.Prompts().AskMailAddress(address)) return false;
    // The current selection becomes the text of the link.
    const LinkLogic::TInsertion tag = LinkLogic::MailtoTag(address, context.Buffer().SelText());
    engine.InsertText(tag.Text, tag.CaretShift);
    return true;
}

bool ImageCommand(TTagEngine& engine, TAuthoringContext& context) {
    TImageRequest request;
    request.Folder = context.TextPath();
    request.CaseMode = context.LinkCaseMode();
    if (!context.Prompts().AskImage(request)) return false;
    engine.InsertText(LinkLogic::ImageTag(request.Image, request.Attributes));
    return true;
}

// A name typed into the anchor prompt, remembered for the next time.
bool AskAnchorName(TTagEngine& engine, TAuthoringContext& context, const QString& title,
                   QString& name) {
    // The anchor history is shared through the context's histories, so every anchor prompt offers
    // the same names. The trimmed name is added to it.
    QStringList& history = context.Histories().Anchors;
    if (!engine.AskText(title, Tr("Name:"), name, &history)) return false;
    AddToHistory(history, name.trimmed(), 15);
    return true;
}

bool TargetCommand(TTagEngine& engine, TAuthoringContext& context) {
    QString name;
    if (!AskAnchorName(engine, context, Tr("New anchor"), name)) return false;
    // The typed name goes into the tag as entered, and the selection is wrapped inline.
    engine.InsertTagPair(QStringLiteral("<a name=\"") + name + QStringLiteral("\">"),
                         QStringLiteral("</a>"), true);
    return true;
}

bool GotoCommand(TTagEngine& engine, TAuthoringContext& context) {
    QList<TTextLine> entries;
    Anchors::ReadAnchors(context.Buffer().Text(), entries);
    QString name;
    // With no anchors in the document, the list is skipped and the name is typed directly.
    bool typed = entries.isEmpty();
    if (!typed) {
        TListChoice choice;
        choice.Title = Tr("Select local anchor");
        choice.Description = context.DocumentName();
        for (const TTextLine& e : std::as_const(entries))
            choice.Items << Anchors::EntryWithoutMarks(e.Text);
        choice.ShowPrompt = true;
        if (!context.Prompts().ChooseFromList(choice)) return false;
        // Choosing the prompt entry switches to typing. An index outside the list counts as a
        // cancel.
        if (choice.Prompt)
            typed = true;
        else if (choice.Chosen >= 0 && choice.Chosen < choice.Items.size())
            name = choice.Items[choice.Chosen];
        else
            return false;
    }
    if (typed && !AskAnchorName(engine, context, Tr("Goto anchor"), name)) return false;
    // Listed and typed names alike pass through AnchorNameOf before they go into the href.
    name = Anchors::AnchorNameOf(name);
    engine.InsertTagPair(QStringLiteral("<a href=\"#") + name + QStringLiteral("\">"),
                         QStringLiteral("</a>"), true);
    return true;
}

} // namespace

// The interface language as a locale, or English when no language is set.
QLocale UiLocale() {
    const QString code = Gettext::CurrentLanguage();
    return code.isEmpty() ? QLocale(QLocale::English) : QLocale(code);
}

// Dispatches on the row's kind and returns false when the user cancels or the kind does not apply.
// Open and Close are converted from UTF-8 once for the simple kinds. Kinds that format values pass
// the raw pattern to Format instead.
bool ExecuteAuthoringCommand(const TAuthoringCommand& c, TAuthoringContext& context) {
    TTagEngine engine(context);
    TEditorBuffer& b = context.Buffer();
    const QString open = QString::fromUtf8(c.Open);
    const QString close = QString::fromUtf8(c.Close);
    switch (c.Kind) {
    case ikWrapInline:
    case ikWrapBlock:
        // The flag is true only for inline wrapping.
        engine.InsertTagPair(open, close, c.Kind == ikWrapInline);
        return true;
    case ikText:
        engine.InsertText(open, c.CaretShift);
        return true;
    case ikTextBreak: {
        // The text and the new line after it form one undo step.
        TUndoBlock undo(b);
        engine.InsertText(open);
        b.InsertNewLine();
        return true;
    }
    case ikNumber:
        return engine.InsertNumericAttribute(PromptText(c), open, c.AttrType,
                                             QString::fromUtf8(c.DefaultValue));
    case ikBodyColor: {
        // The dialog is titled with the command's own caption unless the row names a title.
        TColorInt color = c.DefaultColor;
        if (!engine.PickColor(*c.Prompt ? Tr(c.Prompt) : Tr(c.Caption), color)) return false;
        // The Open string is a pattern that receives the picked colour as hex.
        engine.InsertText(FormatSafe(open, {ColorToHex(color)}));
        return true;
    }
    case ikComment:
        return CommentCommand(engine, context);
    case ikColorValue:
        return ColorValueCommand(engine);
    case ikBackgroundImage:
        return BackgroundImageCommand(engine, context, c);
    case ikStyleText:
        engine.InsertStyleProperty(open);
        return true;
    case ikStyleList:
    case ikChoiceText: {
        QString value;
        if (!engine.ChooseValue(PromptText(c), QLatin1String(c.Values), value)) return false;
        // The chosen value fills the same Open pattern either way; only the place of insertion
        // differs.
        if (c.Kind == ikStyleList)
            engine.InsertStyleProperty(Format(c.Open, {value}));
        else
            engine.InsertText(Format(c.Open, {value}));
        return true;
    }
    case ikStyleColor: {
        // The picker starts from colour 0, not from the row.
        TColorInt color = 0;
        if (!engine.PickColor(PromptText(c), color)) return false;
        engine.InsertStyleProperty(Format(c.Open, {ColorToHex(color)}));
        return true;
    }
    case ikStyleFile:
    case ikLinkText:
    case ikLinkBlock: {
        QString link;
        QString text;
        if (!ChooseLink(context, c, link, text)) return false;
        // A style file becomes a property, and a block link wraps the selection. A text link takes
        // the second text only when its row asked for one.
        if (c.Kind == ikStyleFile)
            engine.InsertStyleProperty(Format(c.Open, {link}));
        else if (c.Kind == ikLinkBlock)
            engine.InsertTagPair(Format(c.Open, {link}), close, false);
        else if (*c.Label1)
            engine.InsertText(Format(c.Open, {link, text}));
        else
            engine.InsertText(Format(c.Open, {link}));
        return true;
    }
    case ikBgPosition:
        return BackgroundPositionCommand(engine, c);
    case ikSnippet:
        // The snippet lines are split on '\n'. The third argument is Start1 when positive,
        // otherwise the tab width plus one, so a tab width of 4 gives 5.
        engine.InsertSnippet(open.split(u'\n'), c.CaretShift,
                             c.Start1 > 0 ? c.Start1 : b.TabWidth() + 1);
        return true;
    case ikTableSkeleton: {
        int rows = c.Start1;
        int columns = c.Start2;
        // Rows and columns start at the row's Start1 and Start2, and cancelling the dialog inserts
        // nothing.
        if (!engine.AskTwoNumbers(Tr(c.Prompt), Tr(c.Label1), rows, Tr(c.Label2), columns))
            return false;
        engine.InsertTableSkeleton(rows, columns);
        return true;
    }
    case ikSkeleton: {
        // The row's default value prefills the prompt.
        QString text = QString::fromUtf8(c.DefaultValue);
        if (!engine.AskTexts(Tr(c.Prompt), Tr(c.Label1), text)) return false;
        engine.InsertSkeleton(Format(c.Open, {text}), close);
        return true;
    }
    case ikAskText:
    case ikAskTextBreak:
        return AskTextCommand(engine, c);
    case ikTwoTexts: {
        QString name;
        QString value;
        if (!engine.AskTexts(Tr(c.Prompt), Tr(c.Label1), name, Tr(c.Label2), value)) return false;
        engine.InsertText(Format(c.Open, {name, value}));
        return true;
    }
    case ikPromptText: {
        QString text;
        if (!engine.AskText(Tr(c.Prompt), Tr(c.Label1), text)) return false;
        engine.InsertText(Format(c.Open, {text}));
        return true;
    }
    case ikTextArea: {
        int lines = c.Start1;
        int columns = c.Start2;
        if (!engine.AskTwoNumbers(Tr(c.Prompt), Tr(c.Label1), lines, Tr(c.Label2), columns))
            return false;
        // The formatted property and the new line after it form one undo step.
        TUndoBlock undo(b);
        engine.InsertStyleProperty(Format(c.Open, {lines, columns}));
        b.InsertNewLine();
        return true;
    }
    case ikJsText:
        // The clipboard text is turned into a script argument, with the editor's right edge passed
        // to JsArgumentFromText.
        engine.InsertText(JsArgumentFromText(context.ClipboardText(), b.RightEdge()));
        return true;
    case ikDate:
        return DateCommand(engine, context);
    case ikMonth:
        engine.InsertText(
            FormatDatePattern(context.Today(), QStringLiteral("mmmm"), context.Locale()));
        return true;
    case ikYear:
        engine.InsertText(QString::number(context.Today().year()));
        return true;
    case ikFileSize:
        return FileSizeCommand(engine, context);
    case ikHash:
        return HashCommand(context, c);
    case ikHtmlCode:
    case ikCvToHtml:
    case ikCvToIso:
    case ikWordToIso:
    case ikMailtoCode:
    case ikDecode:
    case ikEditTag:
    case ikTagCase:
    case ikReflow:
    case ikRemoveTags:
    case ikImageMap:
        return ExecuteMarkupCommand(c, context);
    case ikLink:
    case ikMailto:
    case ikImage:
    case ikTarget:
    case ikGoto:
        // A style sheet gets the rule for the element; other script types no anchor links.
        if (context.FileType() == ftCss && *c.Open) {
            engine.InsertText(open, -1);
            return true;
        }
        // Anchor links are offered only in HTML; elsewhere Goto does nothing.
        if (c.Kind == ikGoto && context.FileType() != ftHtml) return false;
        if (c.Kind == ikLink) return LinkCommand(engine, context);
        if (c.Kind == ikMailto) return MailtoCommand(engine, context);
        if (c.Kind == ikImage) return ImageCommand(engine, context);
        if (c.Kind == ikTarget) return TargetCommand(engine, context);
        return GotoCommand(engine, context);
    }
    // Reached only by kinds that no case names.
    return false;
}
