#pragma once

#include "authoring/HtmlCharTable.h"
#include "authoring/ImageMap.h"
#include "authoring/LinkHistories.h"
#include "authoring/TagCleanup.h"
#include "foundation/Types.h"

#include <QDate>
#include <QLocale>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>

class TAuthoringContext;
class TEditorBuffer;

// What the authoring commands need of a document and of the user. The
// document window implements TAuthoringContext; the window program answers
// the questions with dialogs (TWidgetAuthoringPrompts), tests with a script.

// Numeric attribute values: a bare number, or a number with a unit.
enum TAttrType { atNumber, atSize };

using TCustomColors = std::array<TColorInt, 16>;

// Where a prompt opens.
struct TPromptPos {
    enum TKind {
        AtMouse,      // 20 pixels below the mouse pointer
        CenterScreen, // centred on the screen
        At,           // at Point, moved inside the screen
    };
    TKind Kind = AtMouse;
    QPoint Point;
    static TPromptPos Mouse() { return {}; }
    static TPromptPos Centered() { return {CenterScreen, {}}; }
    static TPromptPos Here(QPoint p) { return {At, p}; }
};

// The link dialog's question: a file or an address, and a second text
// labelled with the hint (the frame's name).
struct TLinkRequest {
    QString Title;
    QString Hint;        // label of the second field
    QString Folder;      // the document's folder: start of the file chooser
    QStringList Filters; // Qt filter strings of the file chooser
    QString Link;        // in/out: the file or address as typed or chosen
    QString Text;        // in/out: the second field
};

// The URL dialog: an address with the link text, title and target of a link
// (or, for an image map area, its alt text and title).
struct TRefRequest {
    QString Caption;
    QString Folder; // the document's folder: start of the file chooser, base of relative links
    TTextChange CaseMode = tcNone; // letter case of chosen files
    bool AreaMode = false;         // an image map area: "Alt:" instead of "Text:", no target
    QStringList Anchors;           // area mode: the anchors "Add local anchor" offers
    bool SizeDecimal = true;       // how "Select file" writes the chosen file's size
    bool SizeComma = true;
    QString Attributes; // in/out: title and target as attribute text (link mode)
    QString Title;      // in/out (area mode)
    QString Text;       // in/out: the link text, or the alt text
    QString Address;    // in/out
};

// The image dialog: the image (file or address) and its attributes.
struct TImageRequest {
    QString Folder; // the document's folder
    TTextChange CaseMode = tcNone;
    QString Image;      // in/out
    QString Attributes; // in/out: " alt=\"..\" width=\"..\"" and so on
};

// A choice from a list, with an optional "Prompt" button that asks for a
// text instead.
struct TListChoice {
    QString Title;
    QString Description;
    QStringList Items;
    bool ShowPrompt = false;
    int Chosen = -1;     // out: the chosen item
    bool Prompt = false; // out: "Prompt" was pressed instead
};

// The date dialog: a day and one of the date formats.
struct TDateRequest {
    QDate Date;     // in: today; out: the chosen day
    int Format = 0; // in: the format chosen last (outside the list: keep the dialog's); out
    QLocale Locale; // month names
};

// The file size dialog: the file, its size and how the size is written.
struct TFileSizeRequest {
    QString File; // in/out: another file may be chosen in the dialog
    qint64 Size = 0;
    bool Decimal = true; // decimal prefixes (kB, base 1000), else binary (KiB, base 1024)
    bool Comma = true;   // decimal comma, else point
};

// The image map editor: the image of a map and its areas.
struct TImageMapRequest {
    QString Folder;    // the document's folder: base of the image file and of area links
    QString ImageFile; // as the image tag writes it
    QString MapName;
    TAreaList Areas;     // in/out
    QStringList Anchors; // the document's anchors, offered for area links
};

// The value prompts of the authoring commands. Every function returns false
// when the user cancelled; the in/out arguments are then left unchanged.
class TAuthoringPrompts {
public:
    virtual ~TAuthoringPrompts() = default;

    // The attribute value dialog: `value` comes in as the default ("10px",
    // "100%", "1.0em") and goes out as the chosen value, empty for "no value".
    virtual bool AskValue(const QString& prompt, QString& value, TAttrType type) = 0;
    // Two integers, each 1 .. 1000.
    virtual bool AskTwoNumbers(const QString& title, const QString& label1, int& value1,
                               const QString& label2, int& value2, TPromptPos pos) = 0;
    // One item of a list (the first is preselected).
    virtual bool ChooseValue(const QString& prompt, const QStringList& items, QString& chosen,
                             TPromptPos pos) = 0;
    // One line of text with an optional history (most recent first, at most 15).
    virtual bool AskText(const QString& title, const QString& label, QString& text,
                         QStringList* history) = 0;
    // One text, or two side by side when `label2` is not empty.
    virtual bool AskTexts(const QString& title, const QString& label1, QString& text1,
                          const QString& label2, QString& text2) = 0;
    // The colour selection dialog; `color` becomes clNone for "no color".
    virtual bool PickColor(const QString& caption, TColorInt& color,
                           TCustomColors& customColors) = 0;
    // The link dialog with a second field (`request.Hint` not empty).
    virtual bool AskLink(TLinkRequest& request) = 0;
    virtual bool AskDate(TDateRequest& request) = 0;
    virtual bool AskFileSize(TFileSizeRequest& request) = 0;
    // The character reference dialog: the chosen reference ("&auml;").
    virtual bool ChooseCharRef(const THtmlCharTable& table, QString& reference) = 0;
    // The options of "Remove tags", changed only on OK.
    virtual bool AskRemoveTagsOptions(TRemoveTagsOptions& options) = 0;
    // The image map editor; false when it was cancelled or could not show the image.
    virtual bool EditImageMap(TImageMapRequest& request) = 0;
    // The URL dialog (TURLEingabeDialog).
    virtual bool AskRef(TRefRequest& request) = 0;
    // The image dialog (TImageDialog).
    virtual bool AskImage(TImageRequest& request) = 0;
    // The mail address dialog: name and base address from the stored lists.
    virtual bool AskMailAddress(QString& address) = 0;
    virtual bool ChooseFromList(TListChoice& request) = 0;
};

// Work that may take long (reading a large file): it runs away from the
// window and should end soon after `stop` turns true; `percent` tells how far it is.
using TLongWork = std::function<void(const std::atomic_bool& stop, std::atomic_int& percent)>;
// What follows the work, on the window's thread, with the context of the same document.
using TLongWorkDone = std::function<void(TAuthoringContext& context)>;

// The document a command works on, and what the commands keep about it and
// across documents.
class TAuthoringContext {
public:
    virtual ~TAuthoringContext() = default;

    virtual TEditorBuffer& Buffer() = 0;
    virtual TFileTypes FileType() const = 0;
    // Folder of the document, with a trailing "/"; base of relative links.
    virtual QString TextPath() const = 0;
    // The document's file name without its folder (empty for a new document).
    virtual QString DocumentName() const { return QString(); }
    // Numbers inserted into this document use a decimal comma.
    virtual bool DecComma() const = 0;
    virtual void SetDecComma(bool on) = 0;
    // Screen point next to the last mouse position in the editor.
    virtual QPoint AtCursor() const = 0;
    // The colour dialogs' custom colours, shared by the whole program.
    virtual TCustomColors& CustomColors() = 0;
    virtual TAuthoringPrompts& Prompts() = 0;

    // The date format chosen last for this document (an index of the date formats).
    virtual int DateFormat() const = 0;
    virtual void SetDateFormat(int format) = 0;
    // The file chosen last for this document's file size and hash commands.
    virtual QString LastSizeFile() const = 0;
    virtual void SetLastSizeFile(const QString& file) = 0;
    // The last local file the link dialogs returned (empty when none).
    virtual QString LastLocalFile() const = 0;
    // What the link dialogs remember, shared by the whole program.
    virtual TLinkHistories& Histories() = 0;
    // Letter case of chosen file names (the active project's choice).
    virtual TTextChange LinkCaseMode() const = 0;
    // How the program writes file sizes: decimal prefixes, else binary.
    virtual bool FileSizeDecimal() const = 0;
    virtual void SetFileSizeDecimal(bool on) = 0;
    // The clipboard's text (empty when it holds none).
    virtual QString ClipboardText() const = 0;
    virtual QDate Today() const = 0;
    // The language of the user interface: month names.
    virtual QLocale Locale() const = 0;
    // Runs `work` and then `done`, unless the user stops it or the document goes away.
    virtual void RunLongWork(const QString& title, TLongWork work, TLongWorkDone done) = 0;

    // The character reference table of the program (loaded at start).
    virtual const THtmlCharTable& CharTable() const = 0;
    // The options of "Remove tags", kept while the program runs.
    virtual TRemoveTagsOptions& RemoveTagsOptions() = 0;
    // The link or image tag under the last mouse press, and forgetting it.
    virtual TTagMark TagMark() const = 0;
    virtual void ResetTagMark() = 0;
    // The key of an encoded mail address: 128 .. 255, chosen at random.
    virtual int MailKey() = 0;
    // The named anchors of the document, as a list offers them.
    virtual QStringList DocumentAnchors() const = 0;
    // A new, unsaved text document holding `text`, named like this document
    // with the extension "txt", with a tab right after the current one.
    virtual void OpenTextDocument(const QString& text) = 0;
};

// The locale of the user interface's language.
QLocale UiLocale();

// A context made of plain values (tests, and callers that have the pieces at hand).
class TPlainAuthoringContext final : public TAuthoringContext {
public:
    TPlainAuthoringContext(TEditorBuffer& buffer, TAuthoringPrompts& prompts,
                           TCustomColors& customColors, TFileTypes fileType = ftHtml)
        : FBuffer(buffer), FPrompts(prompts), FCustomColors(customColors), FFileType(fileType) {}

    TEditorBuffer& Buffer() override { return FBuffer; }
    TFileTypes FileType() const override { return FFileType; }
    QString TextPath() const override { return FTextPath; }
    bool DecComma() const override { return FDecComma; }
    void SetDecComma(bool on) override { FDecComma = on; }
    QPoint AtCursor() const override { return FAtCursor; }
    TCustomColors& CustomColors() override { return FCustomColors; }
    TAuthoringPrompts& Prompts() override { return FPrompts; }
    int DateFormat() const override { return FDateFormat; }
    void SetDateFormat(int format) override { FDateFormat = format; }
    QString LastSizeFile() const override { return FLastSizeFile; }
    void SetLastSizeFile(const QString& file) override { FLastSizeFile = file; }
    QString LastLocalFile() const override { return FHistories.LastLocalFile; }
    TLinkHistories& Histories() override { return FHistories; }
    TTextChange LinkCaseMode() const override { return FCaseMode; }
    bool FileSizeDecimal() const override { return FFileSizeDecimal; }
    void SetFileSizeDecimal(bool on) override { FFileSizeDecimal = on; }
    QString ClipboardText() const override { return FClipboard; }
    QDate Today() const override { return FToday; }
    QLocale Locale() const override { return FLocale; }
    // The work runs at once, on the caller's thread.
    void RunLongWork(const QString& title, TLongWork work, TLongWorkDone done) override {
        FLongWorkTitle = title;
        std::atomic_bool stop{false};
        std::atomic_int percent{0};
        work(stop, percent);
        done(*this);
    }

    const THtmlCharTable& CharTable() const override { return FCharTable; }
    TRemoveTagsOptions& RemoveTagsOptions() override { return FRemoveTags; }
    TTagMark TagMark() const override { return FTagMark; }
    void ResetTagMark() override { FTagMark = TTagMark{}; }
    int MailKey() override { return FMailKey; }
    QStringList DocumentAnchors() const override { return FAnchors; }
    // Records the text instead of opening a document.
    void OpenTextDocument(const QString& text) override {
        ++FOpenedCount;
        FOpenedText = text;
    }

    void SetFileType(TFileTypes type) { FFileType = type; }
    void SetTextPath(const QString& path) { FTextPath = path; }
    void SetAtCursor(QPoint p) { FAtCursor = p; }
    void SetLastLocalFile(const QString& file) { FHistories.LastLocalFile = file; }
    void SetLinkCaseMode(TTextChange mode) { FCaseMode = mode; }
    void SetClipboardText(const QString& text) { FClipboard = text; }
    void SetToday(QDate day) { FToday = day; }
    void SetLocale(const QLocale& locale) { FLocale = locale; }
    // The title of the last long work (empty when none ran).
    QString LongWorkTitle() const { return FLongWorkTitle; }
    THtmlCharTable& Table() { return FCharTable; }
    void SetTagMark(const TTagMark& mark) { FTagMark = mark; }
    void SetMailKey(int key) { FMailKey = key; }
    void SetAnchors(const QStringList& anchors) { FAnchors = anchors; }
    // How many documents OpenTextDocument was asked for, and the last one's text.
    int OpenedCount() const { return FOpenedCount; }
    const QString& OpenedText() const { return FOpenedText; }

private:
    TEditorBuffer& FBuffer;
    TAuthoringPrompts& FPrompts;
    TCustomColors& FCustomColors;
    TFileTypes FFileType;
    QString FTextPath;
    bool FDecComma = true;
    QPoint FAtCursor;
    int FDateFormat = 0;
    QString FLastSizeFile;
    TLinkHistories FHistories;
    TTextChange FCaseMode = tcNone;
    bool FFileSizeDecimal = true;
    QString FClipboard;
    QDate FToday = QDate::currentDate();
    QLocale FLocale = QLocale(QLocale::English);
    QString FLongWorkTitle;
    THtmlCharTable FCharTable;
    TRemoveTagsOptions FRemoveTags;
    TTagMark FTagMark;
    int FMailKey = 200;
    QStringList FAnchors;
    int FOpenedCount = 0;
    QString FOpenedText;
};
