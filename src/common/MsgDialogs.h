#pragma once

#include "common/UserPrompt.h"
#include "foundation/Format.h"

#include <QString>

// The program's message boxes: errors with OK, questions with Yes/No or
// Yes/No/Cancel, information with OK. A text of the form "caption|body" shows
// the part before the first '|' as the caption. All of them go through the
// installed TUserPrompt.

// A message split into caption and body. Built from a plain text it splits at
// the first '|'; built with MsgFormat the format is split before the arguments
// are filled in, so a '|' inside an argument (a search text, a file name) stays
// in the body.
struct TMsgText {
    QString Caption;
    QString Body;
    TMsgText() = default;
    TMsgText(const QString& text); // NOLINT: splits "caption|body"
    TMsgText(const char* text) : TMsgText(QString::fromUtf8(text)) {}
    static TMsgText Raw(const QString& caption, const QString& body);
};

TMsgText MsgFormat(const QString& format, std::initializer_list<TFormatArg> args);

// The general form. A non-empty `caption` replaces the caption of the text.
int MessageDialog(TMsgPos pos, const QString& caption, const TMsgText& text, TMsgKind kind,
                  int buttons, int defaultButton = mbNone, int timeoutSeconds = 0);

bool ConfirmDialog(TMsgPos pos, const QString& caption, const TMsgText& text);
bool ConfirmDialog(TMsgPos pos, const TMsgText& text, int defaultButton = mbYes);
bool ConfirmDialog(const QString& caption, const TMsgText& text);
bool ConfirmDialog(const TMsgText& text, int defaultButton = mbYes);

// Yes/No for a step that destroys something (deletes, overwrites, drops
// edits): No is the default button, so Enter keeps things as they are.
bool ConfirmDestructive(TMsgPos pos, const QString& caption, const TMsgText& text);

// Yes/No/Cancel; returns mbYes, mbNo or mbCancel.
int ConfirmCancelDialog(TMsgPos pos, const QString& caption, const TMsgText& text,
                        int defaultButton = mbYes);

int InfoDialog(TMsgPos pos, const QString& caption, const TMsgText& text);
int InfoDialog(TMsgPos pos, const TMsgText& text);
int InfoDialog(const TMsgText& text);

int ErrorDialog(TMsgPos pos, const QString& caption, const TMsgText& text);
int ErrorDialog(TMsgPos pos, const TMsgText& text);
int ErrorDialog(const QString& caption, const TMsgText& text);
int ErrorDialog(const TMsgText& text);
