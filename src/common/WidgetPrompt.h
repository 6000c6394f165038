#pragma once

#include "common/UserPrompt.h"

#include <QPoint>

class QWidget;

// The program's message boxes and file choosers on the screen.
class TWidgetPrompt final : public TUserPrompt {
public:
    // `mainWindow` is the window boxes centre on; `mainCaption` the default caption.
    void SetMainWindow(QWidget* mainWindow) { FMainWindow = mainWindow; }
    void SetMainCaption(const QString& caption) { FMainCaption = caption; }

    int Message(const TMessageRequest& request) override;
    QStringList ChooseFiles(TFileRequest& request) override;

private:
    QWidget* FMainWindow = nullptr;
    QString FMainCaption;
};

// Window placement helpers.
namespace Placement {
// Keeps a window of the given size on the work area of the screen nearest to `pos`.
QPoint FitOnScreen(QPoint pos, int width, int height);
QPoint MousePosition(int offset);
QPoint ControlTopLeft(const QWidget* control, QPoint offset = {});
QPoint ControlBottomLeft(const QWidget* control, QPoint offset = {});
QPoint ControlTopRight(const QWidget* control, QPoint offset = {});
QPoint ControlBottomRight(const QWidget* control, QPoint offset = {});
// Places a window: reserved values centre it (on the screen or the main window),
// negative coordinates keep the current one, `above` moves it up by its height.
void PlaceWindow(QWidget* window, TMsgPos pos, bool above = false, QWidget* mainWindow = nullptr);
} // namespace Placement
