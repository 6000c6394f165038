#pragma once

#include "authoring/AuthoringContext.h"

#include <QPointer>

class QWidget;
class TDateDialog;
class THtmlNumDialog;
class TStyleDialog;

// The authoring prompts as the program's dialogs. The attribute value, list
// and date dialogs are made once and reused; the others live for one question.
class TWidgetAuthoringPrompts final : public TAuthoringPrompts {
public:
    // `histories`: what the link dialogs remember (nullptr: a set of their own).
    explicit TWidgetAuthoringPrompts(QWidget* parent = nullptr, TLinkHistories* histories = nullptr)
        : FParent(parent), FHistories(histories ? histories : &FOwnHistories) {}
    ~TWidgetAuthoringPrompts() override;

    bool AskValue(const QString& prompt, QString& value, TAttrType type) override;
    bool AskTwoNumbers(const QString& title, const QString& label1, int& value1,
                       const QString& label2, int& value2, TPromptPos pos) override;
    bool ChooseValue(const QString& prompt, const QStringList& items, QString& chosen,
                     TPromptPos pos) override;
    bool AskText(const QString& title, const QString& label, QString& text,
                 QStringList* history) override;
    bool AskTexts(const QString& title, const QString& label1, QString& text1,
                  const QString& label2, QString& text2) override;
    bool PickColor(const QString& caption, TColorInt& color, TCustomColors& customColors) override;
    bool AskLink(TLinkRequest& request) override;
    bool AskDate(TDateRequest& request) override;
    bool AskFileSize(TFileSizeRequest& request) override;
    bool ChooseCharRef(const THtmlCharTable& table, QString& reference) override;
    bool AskRemoveTagsOptions(TRemoveTagsOptions& options) override;
    bool EditImageMap(TImageMapRequest& request) override;
    bool AskRef(TRefRequest& request) override;
    bool AskImage(TImageRequest& request) override;
    bool AskMailAddress(QString& address) override;
    bool ChooseFromList(TListChoice& request) override;

    // The configuration file where the image map editor keeps its place.
    void SetIniName(const QString& iniName) { FIniName = iniName; }

private:
    QPointer<QWidget> FParent;
    QString FIniName;
    TLinkHistories FOwnHistories;
    TLinkHistories* FHistories;
    // Children of the parent when there is one: they may go before we do.
    QPointer<THtmlNumDialog> FNumDialog;
    QPointer<TStyleDialog> FStyleDialog;
    // Keeps its format choice from one use to the next.
    QPointer<TDateDialog> FDateDialog;
};
