/*
 * Adapts a document window to the authoring commands and turns the command catalogue into window
 * actions. TMDIAuthoringContext passes most queries to the document set with SetDocument, and
 * gives neutral values when none is set. TAuthoringActions makes one QAction per catalogue row.
 * When an action is triggered, it asks its callback for the active context and runs
 * ExecuteAuthoringCommand on it. CommandExecuted is emitted only when the command completes. The
 * view settings functions run the options dialog for a file type, save the type's colour scheme,
 * and push the settings to every open document of that type.
 */
#include "authoring/AuthoringActions.h"
#include "tools/Anchors.h"

#include "authoring/AuthoringIcons.h"
#include "authoring/HtmlOptDlg.h"
#include "authoring/LongWork.h"
#include "common/MsgDialogs.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>

// ---------------------------------------------------------------------------
// TMDIAuthoringContext

TEditorBuffer& TMDIAuthoringContext::Buffer() {
    // Unlike the other accessors, this one has no fallback, so a document must be set before it is
    // called.
    return FDocument->Buffer();
}
TFileTypes TMDIAuthoringContext::FileType() const {
    return FDocument ? FDocument->FileType() : ftNone;
}
QString TMDIAuthoringContext::TextPath() const {
    return FDocument ? FDocument->TextPath() : QString();
}
QString TMDIAuthoringContext::DocumentName() const {
    // Returns only the file name, without its folder, and is empty when there is no document or
    // the document has no file yet.
    return FDocument && FDocument->HasFile() ? QFileInfo(FDocument->TextName()).fileName()
                                             : QString();
}
bool TMDIAuthoringContext::DecComma() const {
    return FDocument ? FDocument->DecComma() : true;
}
void TMDIAuthoringContext::SetDecComma(bool on) {
    if (FDocument) FDocument->SetDecComma(on);
}
QPoint TMDIAuthoringContext::AtCursor() const {
    return FDocument ? QPoint(FDocument->XAtCursor(), FDocument->YAtCursor()) : QPoint();
}
int TMDIAuthoringContext::DateFormat() const {
    return FDocument ? FDocument->TextDateFormat() : 0;
}
void TMDIAuthoringContext::SetDateFormat(int format) {
    if (FDocument) FDocument->SetTextDateFormat(format);
}
QString TMDIAuthoringContext::LastSizeFile() const {
    return FDocument ? FDocument->LastSizeFile() : QString();
}
void TMDIAuthoringContext::SetLastSizeFile(const QString& file) {
    if (FDocument) FDocument->SetLastSizeFile(file);
}

TTagMark TMDIAuthoringContext::TagMark() const {
    return FDocument ? FDocument->TagAtMouse() : TTagMark{};
}
void TMDIAuthoringContext::ResetTagMark() {
    if (FDocument) FDocument->ResetTagMark();
}
int TMDIAuthoringContext::MailKey() {
    // Only to keep the address from address harvesters: no secret.
    return static_cast<int>(QRandomGenerator::global()->bounded(128, 256));
}
QStringList TMDIAuthoringContext::DocumentAnchors() const {
    QStringList anchors;
    if (!FDocument) return anchors;
    QList<TTextLine> entries;
    // Reads the anchors from the whole current text on each call and strips their marks, the same
    // way GotoCommand lists them.
    Anchors::ReadAnchors(FDocument->Buffer().Text(), entries);
    for (const TTextLine& e : std::as_const(entries))
        anchors << Anchors::EntryWithoutMarks(e.Text);
    return anchors;
}
void TMDIAuthoringContext::OpenTextDocument(const QString& text) {
    // Does nothing without shared markup data, because the context's own fallback markup has no
    // open function.
    if (FDocument && Markup().OpenTextDocument) Markup().OpenTextDocument(FDocument, text);
}

QString TMDIAuthoringContext::ClipboardText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() ? data->text() : QString();
}

// The finishing callback copies the addresses of the shared state, not `this`. This context is
// reused for whichever document is active, so a fresh context is built for the document that
// started the work. The colours, prompts and markup must therefore outlive the work.
void TMDIAuthoringContext::RunLongWork(const QString& title, TLongWork work, TLongWorkDone done) {
    if (!FDocument) return;
    QPointer<TMDIForm> document = FDocument;
    TCustomColors* colors = &FCustomColors;
    TAuthoringPrompts* prompts = &FPrompts;
    bool* fileSizeDecimal = FFileSizeDecimal;
    TLinkHistories* histories = FHistories;
    const TTextChange* caseMode = FCaseMode;
    TMarkupShared* markup = FMarkup;
    // The work is a child of the document: closing the document stops it.
    new TBackgroundWork(FDocument, title, std::move(work),
                        [document, colors, prompts, fileSizeDecimal, histories, caseMode, markup,
                         done = std::move(done)] {
                            // The QPointer becomes null once the document window has been
                            // destroyed, and the result is then dropped.
                            if (!document) return;
                            TMDIAuthoringContext context(*colors, *prompts, fileSizeDecimal,
                                                         histories, caseMode);
                            context.SetDocument(document);
                            context.SetMarkup(markup);
                            done(context);
                        });
}

// ---------------------------------------------------------------------------
// TAuthoringActions

TAuthoringActions::TAuthoringActions(QObject* parent, TActiveContext active)
    : QObject(parent), FActive(std::move(active)) {
    // Each action is named after its command and carries the command's tag as data. The
    // untranslated category, hint and handler name are stored as properties.
    for (const TAuthoringCommand& c : AuthoringCommands()) {
        auto* a = new QAction(Tr(c.Caption), this);
        const QString name = QLatin1String(c.Name);
        a->setObjectName(name);
        a->setData(int(c.Tag));
        // Tool and status tips are set only for commands whose hint is not empty.
        if (*c.Hint) {
            a->setToolTip(Tr(c.Hint));
            a->setStatusTip(Tr(c.Hint));
        }
        a->setProperty("category", QString::fromLatin1(c.Category));
        a->setProperty("hint", QString::fromLatin1(c.Hint));
        a->setProperty("handler", HandlerName(c));
        a->setIcon(AuthoringIcon(c.Name));
        a->setShortcutContext(Qt::WindowShortcut);
        // A combination of 0 means the command has no default key, so no shortcut is set.
        if (const int key = KeyCodes::QtCombination(c.Key, c.Shift))
            a->setShortcut(QKeySequence(key));
        // The lambda keeps a pointer to the catalogue row, so the row must outlive the action.
        const TAuthoringCommand* command = &c;
        connect(a, &QAction::triggered, this, [this, command] { Execute(*command); });
        FActions << a;
        FByName.insert(name, a);
    }
}

const TAuthoringCommand* TAuthoringActions::Command(const QAction* action) const {
    // Finds the command again by the object name set in the constructor, and returns nullptr for a
    // null action.
    return action ? FindAuthoringCommand(action->objectName().toLatin1().constData()) : nullptr;
}

std::vector<KeyLayout::TActionKey> TAuthoringActions::DefaultKeys() const {
    std::vector<KeyLayout::TActionKey> keys;
    for (const TAuthoringCommand& c : AuthoringCommands())
        if (c.Tag > 1001) keys.push_back({c.Tag, c.Key, c.Shift});
    return keys;
}

void TAuthoringActions::ApplyKeyStrokes(const TKeyStrokes& layout) {
    for (QAction* a : FActions) {
        // Commands outside the layout keep their own key.
        if (a->data().toInt() <= 1001) continue;
        const TKeyStroke* s = KeyLayout::Find(layout, static_cast<uint16_t>(a->data().toInt()));
        // A command that the layout does not list, or lists without a key, loses its shortcut.
        const int key = s ? KeyCodes::QtCombination(s->Key, s->Shift) : 0;
        a->setShortcut(key ? QKeySequence(key) : QKeySequence());
    }
}

void TAuthoringActions::SetEnabled(bool enabled) {
    for (QAction* a : FActions)
        a->setEnabled(enabled);
}

bool TAuthoringActions::Execute(const TAuthoringCommand& command) {
    // An unset callback is treated like one that returns nullptr, and then no command runs.
    TAuthoringContext* context = FActive ? FActive() : nullptr;
    if (!context) return false;
    const bool done = ExecuteAuthoringCommand(command, *context);
    // Only a completed command is signalled, under its catalogue name.
    if (done) emit CommandExecuted(QLatin1String(command.Name));
    return done;
}

QAction* TAuthoringActions::A(const char* name) const {
    return FByName.value(QLatin1String(name));
}

// ---------------------------------------------------------------------------
// View settings

void ApplyTypeSettings(TMDIForm* document, const THighlighterScheme* scheme,
                       const TSynEditProperties& props, const TSynGutterProperties& gutter) {
    document->SetProperties(scheme, props, gutter);
    document->SetNewFont(props.Font);
    document->SetBackground(props.BgColor);
}

bool ApplyViewSettings(TFileTypes type, const THighlighterScheme* scheme,
                       const TSynEditProperties& props, const TSynGutterProperties& gutter,
                       const QString& schemeFile, const QList<TMDIForm*>& documents) {
    bool saved = true;
    THighlighterKind kind;
    // The scheme is written only when there is one, the type has a highlighter, and a file name
    // was given.
    if (scheme && HighlighterOfType(type, kind) && !schemeFile.isEmpty()) {
        QString error;
        if (!scheme->SaveToFile(schemeFile, &error)) {
            ErrorDialog(TMsgText::Raw(QString(), error));
            saved = false;
        }
    }
    // Null entries and documents of other types are skipped.
    for (TMDIForm* doc : documents)
        if (doc && doc->FileType() == type) ApplyTypeSettings(doc, scheme, props, gutter);
    return saved;
}

bool ExecuteViewSettings(QWidget* parent, TFileTypes type, THighlighterScheme* scheme,
                         TSynEditProperties& props, TSynGutterProperties& gutter,
                         TCustomColors& customColors, const QString& schemeFile,
                         const QList<TMDIForm*>& documents) {
    THtmlOptionsDialog dialog(parent);
    THighlighterKind kind;
    // For a type without a highlighter, the dialog gets nullptr as its scheme and
    // ApplyViewSettings saves nothing.
    THighlighterScheme* typeScheme = HighlighterOfType(type, kind) ? scheme : nullptr;
    // The properties are tagged with the type before the dialog opens.
    props.FileType = type;
    if (!dialog.Execute(typeScheme, props, gutter, customColors)) return false;
    // Returns true after OK even when the scheme file could not be written, because
    // ApplyViewSettings has already shown that error.
    ApplyViewSettings(type, typeScheme, props, gutter, schemeFile, documents);
    return true;
}
