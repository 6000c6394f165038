/*
 * Implements TAuthoringPrompts by opening the program's dialog classes with FParent as parent. The
 * attribute value, style list and date dialogs are created on first use and kept in QPointer
 * members, so later calls reuse the same window. Every other prompt builds a dialog on the stack
 * that is destroyed when the call returns. The link, reference, image and mail dialogs share the
 * history set that FHistories points to. Each method passes on the dialog's result unchanged.
 */
#include "authoring/WidgetAuthoringPrompts.h"

#include "authoring/DateDlg.h"
#include "authoring/FileSizeDlg.h"
#include "authoring/HtmlCharDlg.h"
#include "authoring/HtmlNumDlg.h"
#include "authoring/ImageDlg.h"
#include "authoring/ImgMapEdit.h"
#include "authoring/InpText.h"
#include "authoring/LinkDialogs.h"
#include "authoring/NumDlg.h"
#include "authoring/RemoveTagsDlg.h"
#include "authoring/SelectColorDlg.h"
#include "authoring/StyleDlg.h"
#include "foundation/Gettext.h"

#include <QCursor>

// If the parent has already destroyed one of the kept dialogs, its QPointer is null and the delete
// does nothing.
TWidgetAuthoringPrompts::~TWidgetAuthoringPrompts() {
    delete FNumDialog.data();
    delete FStyleDialog.data();
    delete FDateDialog.data();
}

bool TWidgetAuthoringPrompts::AskValue(const QString& prompt, QString& value, TAttrType type) {
    // Created on first use and reused after that. If the parent has destroyed it in the meantime,
    // the null QPointer makes this create a new one.
    if (!FNumDialog) FNumDialog = new THtmlNumDialog(FParent);
    return FNumDialog->Execute(prompt, value, type, TPromptPos::Mouse());
}

bool TWidgetAuthoringPrompts::AskTwoNumbers(const QString& title, const QString& label1,
                                            int& value1, const QString& label2, int& value2,
                                            TPromptPos pos) {
    TInputNumber dialog(FParent);
    return dialog.Execute(title, label1, value1, label2, value2, pos);
}

bool TWidgetAuthoringPrompts::ChooseValue(const QString& prompt, const QStringList& items,
                                          QString& chosen, TPromptPos pos) {
    if (!FStyleDialog) FStyleDialog = new TStyleDialog(FParent);
    return FStyleDialog->Execute(prompt, items, chosen, pos);
}

bool TWidgetAuthoringPrompts::AskText(const QString& title, const QString& label, QString& text,
                                      QStringList* history) {
    TInputTextDialog dialog(FParent);
    // The dialog receives a copy of the history, or an empty list; recording the answer is left to
    // the caller.
    return dialog.Execute(title, label, text, history ? *history : QStringList(),
                          TPromptPos::Mouse());
}

bool TWidgetAuthoringPrompts::AskTexts(const QString& title, const QString& label1, QString& text1,
                                       const QString& label2, QString& text2) {
    TTextEingabe dialog(FParent);
    return dialog.Execute(title, label1, text1, label2, text2, TPromptPos::Mouse());
}

bool TWidgetAuthoringPrompts::PickColor(const QString& caption, TColorInt& color,
                                        TCustomColors& customColors) {
    TSelectColorDialog dialog(FParent);
    // Opens at the current mouse cursor position; the custom colours go in by reference for the
    // dialog to update.
    return dialog.Execute(TPromptPos::Here(QCursor::pos()), caption, customColors, color);
}

bool TWidgetAuthoringPrompts::AskLink(TLinkRequest& request) {
    TLinkDialog dialog(*FHistories, FParent);
    return dialog.Execute(request, TPromptPos::Mouse());
}

bool TWidgetAuthoringPrompts::AskRef(TRefRequest& request) {
    TURLEingabeDialog dialog(*FHistories, FParent);
    // One dialog class serves both forms: AreaMode selects AreaRef, otherwise HtmlRef is used.
    return request.AreaMode ? dialog.AreaRef(request) : dialog.HtmlRef(request);
}

bool TWidgetAuthoringPrompts::AskImage(TImageRequest& request) {
    TImageDialog dialog(*FHistories, FParent);
    return dialog.Execute(request);
}

bool TWidgetAuthoringPrompts::AskMailAddress(QString& address) {
    TMailAdrDialog dialog(*FHistories, FParent);
    return dialog.Execute(address);
}

bool TWidgetAuthoringPrompts::ChooseFromList(TListChoice& request) {
    TSelectFromListDialog dialog(FParent);
    return dialog.Execute(request);
}

bool TWidgetAuthoringPrompts::AskDate(TDateRequest& request) {
    if (!FDateDialog) FDateDialog = new TDateDialog(FParent);
    return FDateDialog->Execute(request, TPromptPos::Mouse());
}

bool TWidgetAuthoringPrompts::AskFileSize(TFileSizeRequest& request) {
    TFileSizeDialog dialog(FParent);
    return dialog.Execute(request, TPromptPos::Mouse());
}

bool TWidgetAuthoringPrompts::ChooseCharRef(const THtmlCharTable& table, QString& reference) {
    THtmlCharDialog dialog(FParent);
    return dialog.Execute(table, reference);
}

bool TWidgetAuthoringPrompts::AskRemoveTagsOptions(TRemoveTagsOptions& options) {
    TRemoveTagsDialog dialog(FParent);
    return dialog.Execute(options);
}

bool TWidgetAuthoringPrompts::EditImageMap(TImageMapRequest& request) {
    TImageMapEditor editor(FParent);
    // The editor restores its saved state from the "ImageMap" section only when a configuration
    // file name has been set.
    if (!FIniName.isEmpty()) editor.LoadFromIni(FIniName, QStringLiteral("ImageMap"));
    // The callback asks for one area's link through AskRef in area mode, prefilled from the area
    // and from the map's folder and anchors. The area changes only on confirm, and a cancel
    // returns false.
    return editor.Execute(request, [this](TAreaData& area, const TImageMapRequest& map) {
        TRefRequest ref;
        ref.Caption = Tr("Link for selected region");
        ref.Folder = map.Folder;
        ref.AreaMode = true;
        ref.Anchors = map.Anchors;
        ref.Title = area.Title;
        ref.Text = area.Alt;
        ref.Address = area.Link;
        if (!AskRef(ref)) return false;
        area.Title = ref.Title;
        area.Alt = ref.Text;
        area.Link = ref.Address;
        return true;
    });
}
