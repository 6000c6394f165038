#pragma once

#include "foundation/Types.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>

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
};

// The document a command works on.
class TAuthoringContext {
public:
    virtual ~TAuthoringContext() = default;

    virtual TEditorBuffer& Buffer() = 0;
    virtual TFileTypes FileType() const = 0;
    // Folder of the document, with a trailing "/"; base of relative links.
    virtual QString TextPath() const = 0;
    // Numbers inserted into this document use a decimal comma.
    virtual bool DecComma() const = 0;
    // Screen point next to the last mouse position in the editor.
    virtual QPoint AtCursor() const = 0;
    // The colour dialogs' custom colours, shared by the whole program.
    virtual TCustomColors& CustomColors() = 0;
    virtual TAuthoringPrompts& Prompts() = 0;
};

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
    QPoint AtCursor() const override { return FAtCursor; }
    TCustomColors& CustomColors() override { return FCustomColors; }
    TAuthoringPrompts& Prompts() override { return FPrompts; }

    void SetFileType(TFileTypes type) { FFileType = type; }
    void SetTextPath(const QString& path) { FTextPath = path; }
    void SetDecComma(bool on) { FDecComma = on; }
    void SetAtCursor(QPoint p) { FAtCursor = p; }

private:
    TEditorBuffer& FBuffer;
    TAuthoringPrompts& FPrompts;
    TCustomColors& FCustomColors;
    TFileTypes FFileType;
    QString FTextPath;
    bool FDecComma = true;
    QPoint FAtCursor;
};
