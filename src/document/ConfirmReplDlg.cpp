/*
 * Asks through the prompt in use whether to replace one match and turns the pressed button into a
 * replace action; the box's position comes from a callback given the box's size.
 */
#include "document/ConfirmReplDlg.h"

#include "common/UserPrompt.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

TReplaceAction TConfirmReplDialog::Execute(const QString& findText, const QString& replaceText,
                                           QPoint below) {
    TMessageRequest r;
    r.Kind = TMsgKind::Confirmation;
    r.Caption = TrD(DomainDialogs, "Confirm replacement");
    r.Text = FormatSafe(TrD(DomainDialogs, "Replace this match of \"%s\"\r\nby \"%s\"?"),
                        {findText, replaceText});
    r.Buttons = mbYes | mbNo | mbAll | mbCancel;
    r.DefaultButton = mbYes;
    // Uses the screen under the match or the primary one, with the main window's left edge and
    // width when one is set; with no screen, a 1024 by 768 area.
    r.Place = [below](QSize box) {
        QScreen* screen = QGuiApplication::screenAt(below);
        if (!screen) screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        int left = area.left();
        int width = area.width();
        if (QWidget* main = TPromptContext::Current().MainWindow()) {
            left = main->geometry().left();
            width = main->width();
        }
        return TextSearch::ConfirmPlacement(below, box, area, left, width);
    };
    switch (Prompt().Message(r)) {
    case mbYes:
        return raReplace;
    case mbNo:
        return raSkip;
    case mbAll:
        return raReplaceAll;
    // Anything else, such as the silent prompt's Cancel, stops the replacing.
    default:
        return raCancel;
    }
}
