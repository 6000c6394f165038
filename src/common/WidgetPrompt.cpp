/*
 * Shows the prompt's messages as message boxes and its file requests as a file dialog or the
 * program's folder chooser, and provides the window placement helpers. A box is built from the
 * request's kind, buttons and default, and placed in its own showEvent, by the request's callback
 * or by PlaceWindow, which clamps through FitOnScreen onto the nearest screen. Both prompt methods
 * parent their window to the context's main window only while it is visible. Without a timeout a
 * box runs modally; with one it is shown modeless and polled.
 */
#include "common/WidgetPrompt.h"

#include "common/ShellDirDlg.h"
#include "common/WindowPlacement.h"
#include "foundation/Gettext.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTimer>

#include <climits>

namespace Placement {

// A main window set on the context wins even when hidden; the active window may be null.
QWidget* ProgramMainWindow() {
    if (QWidget* main = TPromptContext::Current().MainWindow()) return main;
    return QApplication::activeWindow();
}

// Keeps the first screen with the smallest squared distance from the point to its rectangle, zero
// inside. Example: (2000, 100) against screens spanning x 0..1919 and 1920..3839 gives 6561 and 0,
// so the second wins.
QScreen* ScreenNearest(QPoint pos) {
    QScreen* best = nullptr;
    qint64 bestDistance = LLONG_MAX;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const qint64 dx = pos.x() < g.left()    ? g.left() - pos.x()
                          : pos.x() > g.right() ? pos.x() - g.right()
                                                : 0;
        const qint64 dy = pos.y() < g.top()      ? g.top() - pos.y()
                          : pos.y() > g.bottom() ? pos.y() - g.bottom()
                                                 : 0;
        // qint64 keeps the squares of large pixel differences from overflowing int.
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            best = screen;
            bestDistance = distance;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

QPoint FitOnScreen(QPoint pos, int width, int height) {
    QScreen* screen = ScreenNearest(pos);
    // With no screen at all, the point comes back unchanged.
    if (!screen) return pos;
    return FitOnWorkArea(pos, QSize(width, height), screen->availableGeometry(),
                         screen->logicalDotsPerInch());
}

QPoint MousePosition(int offset) {
    return QCursor::pos() + QPoint(offset, offset);
}

// Each corner helper maps that corner of the control to global coordinates, then adds the offset.
QPoint ControlTopLeft(const QWidget* c, QPoint offset) {
    return c->mapToGlobal(QPoint(0, 0)) + offset;
}
QPoint ControlBottomLeft(const QWidget* c, QPoint offset) {
    return c->mapToGlobal(QPoint(0, c->height())) + offset;
}
QPoint ControlTopRight(const QWidget* c, QPoint offset) {
    return c->mapToGlobal(QPoint(c->width(), 0)) + offset;
}
QPoint ControlBottomRight(const QWidget* c, QPoint offset) {
    return c->mapToGlobal(QPoint(c->width(), c->height())) + offset;
}

// Screen centring uses the main window's screen, or the primary one, and is not clamped;
// main-window centring and explicit positions go through FitOnScreen.
void PlaceWindow(QWidget* window, TMsgPos pos, bool above, QWidget* mainWindow) {
    // A window that was never shown or sized still has its default size.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    const QSize size = window->frameGeometry().size();
    // A hidden or missing main window turns a main-window request into screen centring.
    const bool onMain = pos.IsCenterMain() && mainWindow && mainWindow->isVisible();
    if (pos.IsCenterScreen() || (pos.IsCenterMain() && !onMain)) {
        QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
        if (screen)
            window->move(screen->availableGeometry().center() -
                         QPoint(size.width() / 2, size.height() / 2));
        return;
    }
    if (onMain) {
        const QRect g = mainWindow->frameGeometry();
        const QPoint p = g.center() - QPoint(size.width() / 2, size.height() / 2);
        window->move(FitOnScreen(p, size.width(), size.height()));
        return;
    }
    // A negative coordinate keeps that axis: pos (300, -1) on a window at (50, 80) gives (300,
    // 80); above then makes the point the bottom-left corner.
    QPoint p(pos.X < 0 ? window->x() : pos.X, pos.Y < 0 ? window->y() : pos.Y);
    if (above) p.ry() -= size.height();
    window->move(FitOnScreen(p, size.width(), size.height()));
}

} // namespace Placement

namespace {

// A message box that takes its place once it has its final size.
class TMessageBox final : public QMessageBox {
public:
    TMessageBox(QWidget* parent, TMsgPos pos, QWidget* mainWindow,
                std::function<QPoint(QSize)> place)
        : QMessageBox(parent), FPos(pos), FMainWindow(mainWindow), FPlace(std::move(place)) {}

protected:
    // Placing after the base showEvent uses the box's final size, which is unknown before it is
    // shown; spontaneous shows from the window system leave the box where it is.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (event->spontaneous()) return;
        if (FPlace)
            move(FPlace(frameGeometry().size()));
        else
            Placement::PlaceWindow(this, FPos, false, FMainWindow);
    }

private:
    TMsgPos FPos;
    QWidget* FMainWindow;
    std::function<QPoint(QSize)> FPlace;
};

// Maps the clicked standard button to a TMsgButton; Ok and anything unmatched give mbOk.
int ButtonResult(QMessageBox& box) {
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return mbYes;
    case QMessageBox::No:
        return mbNo;
    case QMessageBox::Cancel:
        return mbCancel;
    case QMessageBox::YesToAll:
        return mbAll;
    default:
        return mbOk;
    }
}

} // namespace

int TWidgetPrompt::Message(const TMessageRequest& r) {
    QWidget* main = TPromptContext::Current().MainWindow();
    // Only a visible main window becomes the parent; the main window is still passed on for
    // centring.
    QWidget* parent = main && main->isVisible() ? main : nullptr;
    TMessageBox box(parent, r.Pos, main, r.Place);
    box.setObjectName(QStringLiteral("MessageDialog"));
    switch (r.Kind) {
    case TMsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMsgKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMsgKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case TMsgKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    const QString caption = r.Caption.isEmpty() ? FMainCaption : r.Caption;
    box.setWindowTitle(caption);
    QString text = r.Text;
    // Catalogue texts break lines with \r\n; plain text format keeps markup-like characters
    // literal.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // An empty set means OK alone; a default outside the offered buttons falls back to OK, else
    // Yes. Example: Yes|No with default OK gives Yes, while No|Cancel with default OK gets no
    // default button.
    const int buttons = r.Buttons ? r.Buttons : int(mbOk);
    int defaultButton = r.DefaultButton & buttons ? r.DefaultButton : 0;
    if (!defaultButton) defaultButton = (buttons & mbOk) ? mbOk : mbYes;
    struct TButtonDef {
        int Flag;
        QMessageBox::StandardButton Button;
    } defs[] = {{mbYes, QMessageBox::Yes},
                {mbNo, QMessageBox::No},
                {mbAll, QMessageBox::YesToAll},
                {mbOk, QMessageBox::Ok},
                {mbCancel, QMessageBox::Cancel}};
    // Buttons are added in the table's order whatever the flags; YesToAll carries the catalogue's
    // "&All" text and still reports mbAll.
    for (const TButtonDef& d : defs) {
        if (!(buttons & d.Flag)) continue;
        QPushButton* button = box.addButton(d.Button);
        if (d.Flag == mbAll) button->setText(TrD(DomainDialogs, "&All"));
        if (defaultButton == d.Flag) box.setDefaultButton(d.Button);
    }
    // Escape answers with the most cautious offered button; with only Yes or All there is none.
    if (buttons & mbCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & mbNo)
        box.setEscapeButton(QMessageBox::No);
    else if (buttons & mbOk)
        box.setEscapeButton(QMessageBox::Ok);

    // The title bar does not grow with its caption: widen the box instead.
    if (!caption.isEmpty()) {
        // A spacer spanning the grid's new bottom row forces the caption width plus 50 pixels; a
        // layout that is not a grid gets nothing.
        const int captionWidth = QFontMetrics(box.font()).horizontalAdvance(caption) + 50;
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
            grid->addItem(
                new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
        }
    }

    if (r.TimeoutSeconds <= 0) {
        box.exec();
        return ButtonResult(box);
    }
    // With a timeout the box does not block: it is polled while the program
    // goes on handling events, and closes itself with OK when nobody answers.
    QPointer<QMessageBox> alive(&box);
    box.setWindowModality(Qt::NonModal);
    box.show();
    // Ten nested 100 ms loops per second of timeout: 3 seconds gives at most 30 rounds, ending
    // early once a click hides the box or the box is destroyed.
    for (int i = 0; i < 10 * r.TimeoutSeconds && alive && box.isVisible(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!alive) return mbOk;
    // Still shown after the last round means no answer: the box is hidden and OK returned.
    if (box.isVisible()) {
        box.hide();
        return mbOk;
    }
    return ButtonResult(box);
}

// Folder requests return one folder or nothing; other modes read FilterIndex on entry and write it
// back only on acceptance.
QStringList TWidgetPrompt::ChooseFiles(TFileRequest& r) {
    QWidget* main = TPromptContext::Current().MainWindow();
    QWidget* parent = main && main->isVisible() ? main : nullptr;
    if (r.Mode == TFileRequest::ChooseFolder) {
        const QString folder = ShowFolderChooser(r, parent);
        if (folder.isEmpty()) return {};
        return {folder};
    }
    QFileDialog dialog(parent, r.Title, r.Folder);
    // Without filters, "All files (*)" is shown; FilterIndex applies only inside the request's own
    // list.
    dialog.setNameFilters(r.Filters.isEmpty() ? QStringList{Tr("All files (*)")} : r.Filters);
    if (r.FilterIndex >= 0 && r.FilterIndex < r.Filters.size())
        dialog.selectNameFilter(r.Filters[r.FilterIndex]);
    if (!r.DefaultExtension.isEmpty()) dialog.setDefaultSuffix(r.DefaultExtension);
    if (!r.FileName.isEmpty()) dialog.selectFile(r.FileName);
    switch (r.Mode) {
    case TFileRequest::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case TFileRequest::OpenMany:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case TFileRequest::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The program asks its own overwrite question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        break;
    case TFileRequest::ChooseFolder:
        break;
    }
    // QFileDialog's ReadOnly option keeps the dialog from creating folders.
    if (!r.AllowCreateFolder) dialog.setOption(QFileDialog::ReadOnly, true);
    if (dialog.exec() != QDialog::Accepted) return {};
    // The index is looked up in the dialog's own list, so with the fallback filter it is 0.
    r.FilterIndex = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles();
}
