#pragma once

#include "common/UserPrompt.h"

#include <QPoint>

class QScreen;
class QWidget;

// The program's message boxes and file choosers on the screen. Boxes stay on
// top, open where the request says (kept on the screen), widen to show a long
// caption, and with a timeout close themselves with OK when nobody answered.
// Folder requests show the program's folder chooser.
// Boxes centre on the main window of the context in use.
class TWidgetPrompt final : public TUserPrompt {
public:
    // The default caption.
    void SetMainCaption(const QString& caption) { FMainCaption = caption; }

    int Message(const TMessageRequest& request) override;
    QStringList ChooseFiles(TFileRequest& request) override;

private:
    QString FMainCaption;
};

// Window placement helpers.
namespace Placement {
// The main window of the prompt context in use, else the active window.
QWidget* ProgramMainWindow();
// Keeps a window of the given size on the work area of the screen nearest to `pos`.
QPoint FitOnScreen(QPoint pos, int width, int height);
// The screen whose area is nearest to a point (the primary one when none).
QScreen* ScreenNearest(QPoint pos);
QPoint MousePosition(int offset);
QPoint ControlTopLeft(const QWidget* control, QPoint offset = {});
QPoint ControlBottomLeft(const QWidget* control, QPoint offset = {});
QPoint ControlTopRight(const QWidget* control, QPoint offset = {});
QPoint ControlBottomRight(const QWidget* control, QPoint offset = {});
// Places a window: reserved values centre it (on the screen or the main window),
// negative coordinates keep the current one, `above` moves it up by its height.
void PlaceWindow(QWidget* window, TMsgPos pos, bool above = false, QWidget* mainWindow = nullptr);
} // namespace Placement
