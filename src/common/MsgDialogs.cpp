/*
 * Builds the program's message boxes on top of the installed prompt from Prompt(). TMsgText splits
 * "caption|body" at the first '|'. MsgFormat splits before it fills in arguments, so a '|' inside
 * an argument stays in the body. Every dialog function reaches MessageDialog, which fills a
 * TMessageRequest and returns the button the prompt reports. The Confirm variants turn that button
 * into a bool that is true only for Yes.
 */
#include "common/MsgDialogs.h"

TMsgText::TMsgText(const QString& text) {
    // Only the first '|' splits: "A|b|c" gives caption "A" and body "b|c"; text without '|' is all
    // body with an empty caption.
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0) {
        Body = text;
    } else {
        Caption = text.left(bar);
        Body = text.mid(bar + 1);
    }
}

TMsgText TMsgText::Raw(const QString& caption, const QString& body) {
    TMsgText t;
    t.Caption = caption;
    t.Body = body;
    return t;
}

TMsgText MsgFormat(const QString& format, std::initializer_list<TFormatArg> args) {
    const TMsgText split(format);
    // Placeholders may sit in the caption, the body or both: fill them in order.
    const qsizetype captionArgs = split.Caption.count(QStringLiteral("%s")) +
                                  split.Caption.count(QStringLiteral("%d")) +
                                  split.Caption.count(QStringLiteral("%u"));
    // Example: "Find|Cannot find %s" with "a|b" gives caption "Find" and body "Cannot find a|b".
    if (captionArgs == 0) return TMsgText::Raw(split.Caption, FormatSafe(split.Body, args));
    // A NUL character joins caption and body, so one formatting pass fills the arguments in order
    // across both, and the result can be split again at that character.
    const QString joined = FormatSafe(split.Caption + QChar(0) + split.Body, args);
    const qsizetype sep = joined.indexOf(QChar(0));
    // If the separator is not found after formatting, the whole result becomes the body.
    if (sep < 0) return TMsgText::Raw(QString(), joined);
    return TMsgText::Raw(joined.left(sep), joined.mid(sep + 1));
}

int MessageDialog(TMsgPos pos, const QString& caption, const TMsgText& text, TMsgKind kind,
                  int buttons, int defaultButton, int timeoutSeconds) {
    TMessageRequest r;
    r.Kind = kind;
    r.Caption = caption.isEmpty() ? text.Caption : caption;
    r.Text = text.Body;
    r.Buttons = buttons;
    // mbNone picks OK when the buttons include it and Yes otherwise.
    if (defaultButton == mbNone) defaultButton = (buttons & mbOk) ? mbOk : mbYes;
    r.DefaultButton = defaultButton;
    r.Pos = pos;
    r.TimeoutSeconds = timeoutSeconds;
    return Prompt().Message(r);
}

bool ConfirmDialog(TMsgPos pos, const QString& caption, const TMsgText& text) {
    // Any answer other than Yes, including closing the box, counts as false.
    return MessageDialog(pos, caption, text, TMsgKind::Confirmation, mbYes | mbNo, mbYes) == mbYes;
}

bool ConfirmDialog(TMsgPos pos, const TMsgText& text, int defaultButton) {
    return MessageDialog(pos, QString(), text, TMsgKind::Confirmation, mbYes | mbNo,
                         defaultButton) == mbYes;
}

bool ConfirmDialog(const QString& caption, const TMsgText& text) {
    return ConfirmDialog(TMsgPos::CenterMain(), caption, text);
}

bool ConfirmDialog(const TMsgText& text, int defaultButton) {
    return ConfirmDialog(TMsgPos::CenterMain(), text, defaultButton);
}

bool ConfirmDestructive(TMsgPos pos, const QString& caption, const TMsgText& text) {
    // Same buttons as ConfirmDialog, but with No as the default button.
    return MessageDialog(pos, caption, text, TMsgKind::Confirmation, mbYes | mbNo, mbNo) == mbYes;
}

int ConfirmCancelDialog(TMsgPos pos, const QString& caption, const TMsgText& text,
                        int defaultButton) {
    // Returns the button itself, so callers can tell No from Cancel.
    return MessageDialog(pos, caption, text, TMsgKind::Confirmation, mbYes | mbNo | mbCancel,
                         defaultButton);
}

int InfoDialog(TMsgPos pos, const QString& caption, const TMsgText& text) {
    return MessageDialog(pos, caption, text, TMsgKind::Information, mbOk);
}
int InfoDialog(TMsgPos pos, const TMsgText& text) {
    return InfoDialog(pos, QString(), text);
}
int InfoDialog(const TMsgText& text) {
    return InfoDialog(TMsgPos::CenterMain(), QString(), text);
}

int ErrorDialog(TMsgPos pos, const QString& caption, const TMsgText& text) {
    return MessageDialog(pos, caption, text, TMsgKind::Error, mbOk);
}
int ErrorDialog(TMsgPos pos, const TMsgText& text) {
    return ErrorDialog(pos, QString(), text);
}
int ErrorDialog(const QString& caption, const TMsgText& text) {
    return ErrorDialog(TMsgPos::CenterMain(), caption, text);
}
int ErrorDialog(const TMsgText& text) {
    return ErrorDialog(TMsgPos::CenterMain(), QString(), text);
}
