/*
 * Answers authoring prompts from a queue of scripted replies instead of showing dialogs. Each Ask,
 * Choose, Pick or Edit method copies its arguments into a TPromptCall and hands it to Answer. It
 * copies the fields back to the caller only when the answer is true. Answer records every call in
 * FCalls, takes the next queued entry, checks its kind and runs its handler, which may fill the
 * call and decides acceptance. Tests queue entries with the Expect helpers in the order the code
 * under test will prompt, and the destructor flags entries left over.
 */
#include "ScriptedAuthoringPrompts.h"

#include <gtest/gtest.h>

// Fails the test when Pending() is not zero, so a scripted reply the code under test never asked
// for is caught.
TScriptedAuthoringPrompts::~TScriptedAuthoringPrompts() {
    EXPECT_EQ(Pending(), 0) << "scripted prompts left unused";
}

// Entries are answered first in, first out, so their order must match the order of the prompts.
void TScriptedAuthoringPrompts::Expect(TPromptCall::TKind kind, THandler handler) {
    FScript.emplace_back(kind, std::move(handler));
}

// The handler returns false, so the asking method returns false and leaves the caller's values as
// they were.
void TScriptedAuthoringPrompts::ExpectCancel(TPromptCall::TKind kind) {
    Expect(kind, [](TPromptCall&) { return false; });
}

void TScriptedAuthoringPrompts::ExpectValue(const QString& answer) {
    Expect(TPromptCall::pkValue, [answer](TPromptCall& c) {
        c.Text1 = answer;
        return true;
    });
}

void TScriptedAuthoringPrompts::ExpectTwoNumbers(int first, int second) {
    Expect(TPromptCall::pkTwoNumbers, [first, second](TPromptCall& c) {
        c.Number1 = first;
        c.Number2 = second;
        return true;
    });
}

void TScriptedAuthoringPrompts::ExpectChoice(const QString& answer) {
    Expect(TPromptCall::pkChoice, [answer](TPromptCall& c) {
        c.Text1 = answer;
        return true;
    });
}

void TScriptedAuthoringPrompts::ExpectText(const QString& answer) {
    Expect(TPromptCall::pkText, [answer](TPromptCall& c) {
        c.Text1 = answer;
        return true;
    });
}

void TScriptedAuthoringPrompts::ExpectTexts(const QString& first, const QString& second) {
    Expect(TPromptCall::pkTexts, [first, second](TPromptCall& c) {
        c.Text1 = first;
        c.Text2 = second;
        return true;
    });
}

void TScriptedAuthoringPrompts::ExpectColor(TColorInt answer) {
    Expect(TPromptCall::pkColor, [answer](TPromptCall& c) {
        c.Color = answer;
        return true;
    });
}

// Only Link and Text are replaced; AskLink copies the whole request into the call first, so its
// other fields come back unchanged.
void TScriptedAuthoringPrompts::ExpectLink(const QString& link, const QString& text) {
    Expect(TPromptCall::pkLink, [link, text](TPromptCall& c) {
        c.Link.Link = link;
        c.Link.Text = text;
        return true;
    });
}

void TScriptedAuthoringPrompts::ExpectDate(QDate day, int format) {
    Expect(TPromptCall::pkDate, [day, format](TPromptCall& c) {
        c.Date.Date = day;
        c.Date.Format = format;
        return true;
    });
}

// The call is recorded before any check, so unexpected or mismatched prompts still show up in
// FCalls.
bool TScriptedAuthoringPrompts::Answer(TPromptCall& call) {
    FCalls.push_back(call);
    // With nothing queued, the prompt counts as cancelled and the test is failed.
    if (FScript.empty()) {
        ADD_FAILURE() << "unexpected prompt (kind " << call.Kind
                      << "): " << call.Title.toStdString();
        return false;
    }
    // The entry is moved out before pop_front, because the front element is destroyed by the pop.
    auto [kind, handler] = std::move(FScript.front());
    FScript.pop_front();
    // A wrong kind still consumes the queued entry, so the replies after it are not shifted.
    if (kind != call.Kind) {
        ADD_FAILURE() << "prompt of kind " << call.Kind << " where kind " << kind
                      << " was expected: " << call.Title.toStdString();
        return false;
    }
    return handler(call);
}

bool TScriptedAuthoringPrompts::AskValue(const QString& prompt, QString& value, TAttrType type) {
    TPromptCall c;
    c.Kind = TPromptCall::pkValue;
    c.Title = prompt;
    // The current value is passed in, so a handler can see it. With a false answer the caller's
    // value is left untouched.
    c.Text1 = value;
    c.AttrType = type;
    if (!Answer(c)) return false;
    value = c.Text1;
    return true;
}

bool TScriptedAuthoringPrompts::AskTwoNumbers(const QString& title, const QString& label1,
                                              int& value1, const QString& label2, int& value2,
                                              TPromptPos pos) {
    TPromptCall c;
    c.Kind = TPromptCall::pkTwoNumbers;
    c.Title = title;
    c.Label1 = label1;
    c.Label2 = label2;
    c.Number1 = value1;
    c.Number2 = value2;
    c.Pos = pos;
    if (!Answer(c)) return false;
    value1 = c.Number1;
    value2 = c.Number2;
    return true;
}

bool TScriptedAuthoringPrompts::ChooseValue(const QString& prompt, const QStringList& items,
                                            QString& chosen, TPromptPos pos) {
    TPromptCall c;
    c.Kind = TPromptCall::pkChoice;
    c.Title = prompt;
    c.Items = items;
    c.Pos = pos;
    if (!Answer(c)) return false;
    chosen = c.Text1;
    return true;
}

bool TScriptedAuthoringPrompts::AskText(const QString& title, const QString& label, QString& text,
                                        QStringList* history) {
    TPromptCall c;
    c.Kind = TPromptCall::pkText;
    c.Title = title;
    c.Label1 = label;
    c.Text1 = text;
    // Without a history the call's Items stay empty.
    if (history) c.Items = *history;
    if (!Answer(c)) return false;
    text = c.Text1;
    return true;
}

bool TScriptedAuthoringPrompts::AskTexts(const QString& title, const QString& label1,
                                         QString& text1, const QString& label2, QString& text2) {
    TPromptCall c;
    c.Kind = TPromptCall::pkTexts;
    c.Title = title;
    c.Label1 = label1;
    c.Label2 = label2;
    c.Text1 = text1;
    c.Text2 = text2;
    if (!Answer(c)) return false;
    text1 = c.Text1;
    text2 = c.Text2;
    return true;
}

// The custom colours argument is ignored; only the colour itself goes through the script.
bool TScriptedAuthoringPrompts::PickColor(const QString& caption, TColorInt& color,
                                          TCustomColors&) {
    TPromptCall c;
    c.Kind = TPromptCall::pkColor;
    c.Title = caption;
    c.Color = color;
    if (!Answer(c)) return false;
    color = c.Color;
    return true;
}

bool TScriptedAuthoringPrompts::AskLink(TLinkRequest& request) {
    TPromptCall c;
    c.Kind = TPromptCall::pkLink;
    c.Title = request.Title;
    c.Label1 = request.Hint;
    c.Items = request.Filters;
    c.Link = request;
    if (!Answer(c)) return false;
    request = c.Link;
    return true;
}

bool TScriptedAuthoringPrompts::AskDate(TDateRequest& request) {
    TPromptCall c;
    c.Kind = TPromptCall::pkDate;
    c.Date = request;
    if (!Answer(c)) return false;
    request = c.Date;
    return true;
}

bool TScriptedAuthoringPrompts::AskFileSize(TFileSizeRequest& request) {
    TPromptCall c;
    c.Kind = TPromptCall::pkFileSize;
    c.FileSize = request;
    if (!Answer(c)) return false;
    request = c.FileSize;
    return true;
}

bool TScriptedAuthoringPrompts::ChooseCharRef(const THtmlCharTable& table, QString& reference) {
    TPromptCall c;
    c.Kind = TPromptCall::pkCharRef;
    // Only the number of groups in the table is passed on. The handler must put the chosen
    // reference in Text1.
    c.GroupCount = static_cast<int>(table.Groups().size());
    if (!Answer(c)) return false;
    reference = c.Text1;
    return true;
}

bool TScriptedAuthoringPrompts::AskRemoveTagsOptions(TRemoveTagsOptions& options) {
    TPromptCall c;
    c.Kind = TPromptCall::pkRemoveTags;
    c.RemoveTags = options;
    if (!Answer(c)) return false;
    options = c.RemoveTags;
    return true;
}

bool TScriptedAuthoringPrompts::EditImageMap(TImageMapRequest& request) {
    TPromptCall c;
    c.Kind = TPromptCall::pkImageMap;
    // The map name doubles as the call's title, so failure messages name the map.
    c.Title = request.MapName;
    c.ImageMap = request;
    if (!Answer(c)) return false;
    request = c.ImageMap;
    return true;
}

bool TScriptedAuthoringPrompts::AskRef(TRefRequest& request) {
    TPromptCall c;
    c.Kind = TPromptCall::pkRef;
    c.Title = request.Caption;
    c.Ref = request;
    if (!Answer(c)) return false;
    request = c.Ref;
    return true;
}

bool TScriptedAuthoringPrompts::AskImage(TImageRequest& request) {
    TPromptCall c;
    c.Kind = TPromptCall::pkImage;
    c.Image = request;
    if (!Answer(c)) return false;
    request = c.Image;
    return true;
}

bool TScriptedAuthoringPrompts::AskMailAddress(QString& address) {
    TPromptCall c;
    c.Kind = TPromptCall::pkMail;
    c.Text1 = address;
    if (!Answer(c)) return false;
    address = c.Text1;
    return true;
}

bool TScriptedAuthoringPrompts::ChooseFromList(TListChoice& request) {
    TPromptCall c;
    c.Kind = TPromptCall::pkList;
    c.Title = request.Title;
    // Items are copied both to the call's list and, with the whole request, to List; only List is
    // written back.
    c.Items = request.Items;
    c.List = request;
    if (!Answer(c)) return false;
    request = c.List;
    return true;
}
