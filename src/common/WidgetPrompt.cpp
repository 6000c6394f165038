#include "common/WidgetPrompt.h"

#include "lang/Gettext.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace Placement {

QPoint FitOnScreen(QPoint pos, int width, int height) {
    QScreen* screen = QGuiApplication::screenAt(pos);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return pos;
    const QRect work = screen->availableGeometry();
    const double scale = screen->logicalDotsPerInch() / 96.0;
    auto s = [scale](int n) { return static_cast<int>(n * scale + 0.5); };
    QPoint p = pos;
    if (p.x() + width > work.right() + 1) p.setX(work.right() + 1 - width - s(20));
    if (p.x() < work.left()) p.setX(work.left() + s(20));
    if (p.y() + height > work.bottom() + 1) p.setY(work.bottom() + 1 - height - s(30));
    if (p.y() < work.top()) p.setY(work.top() + s(20));
    return p;
}

QPoint MousePosition(int offset) { return QCursor::pos() + QPoint(offset, offset); }

QPoint ControlTopLeft(const QWidget* c, QPoint offset) { return c->mapToGlobal(QPoint(0, 0)) + offset; }
QPoint ControlBottomLeft(const QWidget* c, QPoint offset) { return c->mapToGlobal(QPoint(0, c->height())) + offset; }
QPoint ControlTopRight(const QWidget* c, QPoint offset) { return c->mapToGlobal(QPoint(c->width(), 0)) + offset; }
QPoint ControlBottomRight(const QWidget* c, QPoint offset) {
    return c->mapToGlobal(QPoint(c->width(), c->height())) + offset;
}

void PlaceWindow(QWidget* window, TMsgPos pos, bool above, QWidget* mainWindow) {
    window->adjustSize();
    const QSize size = window->frameGeometry().size().expandedTo(window->sizeHint());
    if (pos.IsCenterScreen() || (pos.IsCenterMain() && !mainWindow)) {
        QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
        if (screen) window->move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
        return;
    }
    if (pos.IsCenterMain()) {
        const QRect g = mainWindow->frameGeometry();
        window->move(g.center() - QPoint(size.width() / 2, size.height() / 2));
        return;
    }
    QPoint p(pos.X < 0 ? window->x() : pos.X, pos.Y < 0 ? window->y() : pos.Y);
    if (above) p.ry() -= size.height();
    window->move(FitOnScreen(p, size.width(), size.height()));
}

} // namespace Placement

int TWidgetPrompt::Message(const TMessageRequest& r) {
    QMessageBox box(FMainWindow && FMainWindow->isVisible() ? FMainWindow : nullptr);
    switch (r.Kind) {
    case TMsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case TMsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case TMsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case TMsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    const QString caption = r.Caption.isEmpty() ? FMainCaption : r.Caption;
    box.setWindowTitle(caption);
    QString text = r.Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    struct TButtonDef {
        int Flag;
        QMessageBox::StandardButton Button;
    } defs[] = {{mbYes, QMessageBox::Yes}, {mbNo, QMessageBox::No}, {mbOk, QMessageBox::Ok}, {mbCancel, QMessageBox::Cancel}};
    for (const TButtonDef& d : defs) {
        if (!(r.Buttons & d.Flag)) continue;
        box.addButton(d.Button);
        if (r.DefaultButton == d.Flag) box.setDefaultButton(d.Button);
    }
    if (r.Buttons & mbCancel) box.setEscapeButton(QMessageBox::Cancel);
    else if (r.Buttons & mbNo) box.setEscapeButton(QMessageBox::No);
    // A caption wider than the box widens it.
    const int captionWidth = QFontMetrics(box.font()).horizontalAdvance(caption) + 50;
    if (!caption.isEmpty() && box.sizeHint().width() < captionWidth) box.setMinimumWidth(captionWidth);
    Placement::PlaceWindow(&box, r.Pos, false, FMainWindow);
    if (r.TimeoutSeconds > 0) {
        QTimer::singleShot(r.TimeoutSeconds * 1000, &box, [&box] { box.done(QMessageBox::Ok); });
    }
    const int result = box.exec();
    switch (result) {
    case QMessageBox::Yes: return mbYes;
    case QMessageBox::No: return mbNo;
    case QMessageBox::Cancel: return mbCancel;
    default: return mbOk;
    }
}

QStringList TWidgetPrompt::ChooseFiles(TFileRequest& r) {
    QWidget* parent = FMainWindow && FMainWindow->isVisible() ? FMainWindow : nullptr;
    QFileDialog dialog(parent, r.Title, r.Folder);
    dialog.setNameFilters(r.Filters.isEmpty() ? QStringList{Tr("All files (*)")} : r.Filters);
    if (r.FilterIndex >= 0 && r.FilterIndex < r.Filters.size()) dialog.selectNameFilter(r.Filters[r.FilterIndex]);
    if (!r.DefaultExtension.isEmpty()) dialog.setDefaultSuffix(r.DefaultExtension);
    if (!r.FileName.isEmpty()) dialog.selectFile(r.FileName);
    switch (r.Mode) {
    case TFileRequest::Open: dialog.setFileMode(QFileDialog::ExistingFile); break;
    case TFileRequest::OpenMany: dialog.setFileMode(QFileDialog::ExistingFiles); break;
    case TFileRequest::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The program asks its own overwrite question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        break;
    case TFileRequest::ChooseFolder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (!r.AllowCreateFolder) dialog.setOption(QFileDialog::ReadOnly, true);
    if (dialog.exec() != QDialog::Accepted) return {};
    r.FilterIndex = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles();
}
