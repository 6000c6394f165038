#pragma once

#include "authoring/AuthoringContext.h"

#include <deque>
#include <functional>
#include <vector>

// Answers the authoring prompts from a script. Every call is recorded; a
// call nobody expected, or of another kind than expected, fails the test.
struct TPromptCall {
    // Each kind names one of the prompt methods overridden below; a queued handler carries the
    // kind it expects.
    enum TKind {
        pkValue,
        pkTwoNumbers,
        pkChoice,
        pkText,
        pkTexts,
        pkColor,
        pkLink,
        pkDate,
        pkFileSize,
        pkCharRef,
        pkRemoveTags,
        pkImageMap,
        pkRef,
        pkImage,
        pkMail,
        pkList
    };
    TKind Kind = pkValue;
    QString Title; // prompt, dialog title or caption
    QString Label1;
    QString Label2;
    QString Text1; // in: the proposal; out: the answer
    QString Text2;
    int Number1 = 0;
    int Number2 = 0;
    TAttrType AttrType = atNumber;
    QStringList Items;
    TColorInt Color = 0;
    TPromptPos Pos;
    TLinkRequest Link;
    TDateRequest Date;
    TFileSizeRequest FileSize;
    int GroupCount = 0; // the character table's groups (pkCharRef)
    TRemoveTagsOptions RemoveTags;
    TImageMapRequest ImageMap;
    TRefRequest Ref;
    TImageRequest Image;
    TListChoice List;
};

class TScriptedAuthoringPrompts final : public TAuthoringPrompts {
public:
    using THandler = std::function<bool(TPromptCall&)>;
    ~TScriptedAuthoringPrompts() override;

    // Appends to the back of FScript, so expectations are answered in the order they were queued.
    // Queue one before the engine call that raises the prompt.
    void Expect(TPromptCall::TKind kind, THandler handler);
    // Queues a handler that declines the prompt. The tests rely on a cancelled prompt leaving the
    // caller's values untouched.
    void ExpectCancel(TPromptCall::TKind kind);
    // Shorthands answering OK.
    void ExpectValue(const QString& answer);
    void ExpectTwoNumbers(int first, int second);
    void ExpectChoice(const QString& answer);
    void ExpectText(const QString& answer);
    void ExpectTexts(const QString& first, const QString& second = QString());
    void ExpectColor(TColorInt answer);
    void ExpectLink(const QString& link, const QString& text);
    // The day and format index of the date dialog.
    void ExpectDate(QDate day, int format);

    const std::vector<TPromptCall>& Calls() const { return FCalls; } // as they came in
    // Counts scripted answers not yet used up. A value above zero after the engine ran means a
    // queued prompt never came.
    int Pending() const { return static_cast<int>(FScript.size()); }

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

private:
    bool Answer(TPromptCall& call);

    // The front entry is the next prompt expected. A deque gives cheap removal at the front while
    // new expectations go on the back.
    std::deque<std::pair<TPromptCall::TKind, THandler>> FScript;
    std::vector<TPromptCall> FCalls;
};
