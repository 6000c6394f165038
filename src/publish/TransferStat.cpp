/*
 * Builds and drives the transfer status dialog. ShowWindow resets it for a run, and the Start and
 * Set methods update the heading labels, the protocol list and the coloured status line.
 * UpdateProgress feeds the current-file bar, and SetTotal and FileHandled feed a TOverallProgress
 * that ShowTotal turns into the second bar, the totals and the time left. CloseWindow switches to
 * the outcome; from then on WStatus makes the one button, Esc and the close box act as OK instead
 * of Cancel. Bounds come from an ini section and go back there when the program hides the window
 * or destroys it.
 */
#include "publish/TransferStat.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "foundation/WindowBounds.h"
#include "publish/Prgrss.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

TTransferStatus::TTransferStatus(QWidget* parent) : QDialog(parent) {
    setWindowTitle(TrD(DomainDialogs, "Transfer status"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    ActionLabel = new QLabel(this);
    DestLabel = new QLabel(this);
    QFont bold = font();
    bold.setBold(true);
    ActionLabel->setFont(bold);
    DestLabel->setFont(bold);
    DirLabel = new QLabel(this);
    layout->addWidget(ActionLabel);
    layout->addWidget(DestLabel);
    layout->addWidget(DirLabel);
    layout->addWidget(new QLabel(TrD(DomainDialogs, "Protocol:"), this));
    lbxLog = new QListWidget(this);
    lbxLog->setMinimumHeight(120);
    // A line per file: rows of one height keep adding a row cheap at any count.
    lbxLog->setUniformItemSizes(true);
    layout->addWidget(lbxLog, 1);
    StatusLabel = new QLabel(this);
    // This is one line high; ShowStatusText switches to 32 for the wrapped outcome, and ShowWindow
    // switches back.
    StatusLabel->setFixedHeight(16);
    layout->addWidget(StatusLabel);
    pbTransfer = new TNewProgressBar(this);
    layout->addWidget(pbTransfer);
    ProgLabel = new QLabel(this);
    layout->addWidget(ProgLabel);
    // The whole run: files and bytes of the copy phase, and the time left.
    pbTotal = new TNewProgressBar(this);
    pbTotal->setObjectName(QStringLiteral("pbTotal"));
    // The bar stays hidden until SetTotal starts an active overall progress; ClearTotal hides it
    // again.
    pbTotal->hide();
    layout->addWidget(pbTotal);
    auto* row = new QHBoxLayout;
    TotalLabel = new QLabel(this);
    TotalLabel->setObjectName(QStringLiteral("TotalLabel"));
    TimeLabel = new QLabel(this);
    TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
    row->addWidget(TotalLabel, 1);
    row->addWidget(TimeLabel);
    Button = new QPushButton(TrD(DomainDialogs, "Cancel"), this);
    row->addWidget(Button);
    layout->addLayout(row);
    // Long paths are shortened in the middle to the window's width, not the
    // other way round.
    for (QLabel* label : {ActionLabel, DestLabel, DirLabel, StatusLabel, ProgLabel, TotalLabel})
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    connect(Button, &QPushButton::clicked, this, [this] { ButtonClick(); });
    resize(420, 360);
    // cw is the width the heading labels are shortened to; resizeEvent refreshes it.
    cw = width();
}

TTransferStatus::~TTransferStatus() {
    // This saves only when LoadFromIni gave a file name.
    SaveBounds();
}

void TTransferStatus::LoadFromIni(const QString& iniName, const QString& section) {
    FIniName = iniName;
    FIniSection = section;
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
    // Without the section the current geometry stays; stored sizes below 200 are raised to 200.
    if (!ini.SectionExists(section)) return;
    const QRect bounds = WindowBounds::Read(ini, section, geometry());
    setGeometry(bounds.x(), bounds.y(), std::max(bounds.width(), 200),
                std::max(bounds.height(), 200));
}

void TTransferStatus::SaveBounds() {
    if (FIniName.isEmpty()) return;
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(FIniName);
    WindowBounds::Write(ini, FIniSection, geometry());
    ini.UpdateFile();
}

QString TTransferStatus::Shorten(const QLabel* label, const QString& text, int width) const {
    // Eliding in the middle keeps both ends of a path; computed widths below 40, even negative
    // ones, are raised to 40 so some text remains.
    return QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, std::max(40, width));
}

void TTransferStatus::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The heading and the folder follow the window's width.
    cw = width();
    // The full texts kept in FAction, FTarget and FDir are shortened anew, since the labels hold
    // only the elided versions.
    SetAction(FAction);
    SetTarget(FTarget);
    SetDir(FDir);
}

void TTransferStatus::ShowWindow(const QString& title, const QString& action,
                                 const QString& target) {
    // Clearing both flags makes the button act as Cancel again and the close box refuse to close.
    FStopped = false;
    WStatus = false;
    setWindowTitle(title);
    SetTarget(target);
    SetAction(action);
    ProgLabel->clear();
    pbTransfer->SetPosition(0);
    pbTransfer->show();
    ClearTotal();
    StatusLabel->setWordWrap(false);
    StatusLabel->setFixedHeight(16);
    StatusLabel->clear();
    lbxLog->clear();
    SetDir(QString());
    Button->setText(TrD(DomainDialogs, "Cancel"));
    Button->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    setModal(false);
    show();
    raise();
}

void TTransferStatus::StartDelete() {
    SetAction(TrD(DomainDialogs, "Deleting"));
    lbxLog->addItem(TrD(DomainDialogs, "Delete files:"));
}

void TTransferStatus::StartSync() {
    SetAction(TrD(DomainDialogs, "Synchronizing"));
    lbxLog->addItem(TrD(DomainDialogs, "Delete files:"));
}

void TTransferStatus::StartCopy() {
    SetAction(TrD(DomainDialogs, "Copying to"));
    // A lone "Delete files:" heading with no deleted files under it is dropped before the copy
    // section starts.
    if (lbxLog->count() == 1) lbxLog->clear();
    lbxLog->addItem(TrD(DomainDialogs, "Copy files:"));
}

void TTransferStatus::SetAction(const QString& text) {
    FAction = text;
    // The available width is the window width less the label's left offset on both sides.
    ActionLabel->setText(Shorten(ActionLabel, text, cw - 2 * ActionLabel->x()));
}

void TTransferStatus::SetTarget(const QString& text) {
    FTarget = text;
    DestLabel->setText(Shorten(DestLabel, text, cw - 2 * DestLabel->x()));
}

void TTransferStatus::SetDir(const QString& text) {
    FDir = text;
    DirLabel->setText(Shorten(DirLabel, text, cw - 2 * DirLabel->x()));
}

void TTransferStatus::ShowStatusText(const QString& text, const QColor& color, bool twoLines) {
    QPalette p = StatusLabel->palette();
    p.setColor(QPalette::WindowText, color);
    StatusLabel->setPalette(p);
    StatusLabel->setWordWrap(twoLines);
    StatusLabel->setFixedHeight(twoLines ? 32 : 16);
    // One line is elided to the progress bar's width; two lines are wrapped in full.
    StatusLabel->setText(twoLines ? text : Shorten(StatusLabel, text, pbTransfer->width()));
}

void TTransferStatus::SetStatus(const QString& text) {
    ShowStatusText(text, Qt::blue, false);
    // Status lines are indented by two spaces in the protocol list, while SetError adds errors
    // unindented.
    AddLogLine(QStringLiteral("  ") + text);
}

void TTransferStatus::SetError(const QString& text) {
    ShowStatusText(text, Qt::red, false);
    AddLogLine(text);
}

void TTransferStatus::AddLogLine(const QString& text) {
    lbxLog->addItem(text);
    // Selecting the last line once per burst of lines, not once per line:
    // every selection change costs the list more the longer it is.
    if (FSelectPending) return;
    FSelectPending = true;
    // A zero-delay single shot runs after pending events, so a burst of calls selects the last row
    // once; FSelectPending blocks further timers until then.
    QTimer::singleShot(0, this, [this] {
        FSelectPending = false;
        if (lbxLog->count() > 0) lbxLog->setCurrentRow(lbxLog->count() - 1);
    });
}

void TTransferStatus::SetPosition(int percent) {
    pbTransfer->SetPosition(percent);
}

QString TTransferStatus::SizeText(int64_t bytes) {
    return TransferSizeText(bytes);
}

QString TTransferStatus::ProgressText(int64_t total, int64_t done) {
    return FormatSafe(TrD(DomainDialogs, "%s of %s copied"), {SizeText(done), SizeText(total)});
}

void TTransferStatus::UpdateProgress(int64_t total, int64_t done) {
    if (total > 0) {
        // The value is rounded to the nearest percent: 2 of 3 bytes gives 67. A total of zero or
        // less resets the bar and clears the label.
        pbTransfer->SetPosition(
            static_cast<int>(std::lround(static_cast<double>(done) / total * 100.0)));
        ProgLabel->setText(ProgressText(total, done));
    } else {
        pbTransfer->SetPosition(0);
        ProgLabel->clear();
    }
    // The overall progress counts the current file's bytes only while its total is known.
    FOverall.SetCurrent(total > 0 ? done : 0);
    ShowTotal();
}

void TTransferStatus::SetTotal(int files, int64_t bytes) {
    // When Clock is set, it replaces the system time for the start time and, in ShowTotal, for the
    // time left.
    FOverall.Start(files, bytes, Clock ? Clock() : QDateTime::currentMSecsSinceEpoch());
    pbTotal->setVisible(FOverall.Active());
    ShowTotal();
}

void TTransferStatus::FileHandled(int64_t bytes, bool sent) {
    FOverall.FileHandled(bytes, sent);
    ShowTotal();
}

void TTransferStatus::ShowTotal() {
    if (!FOverall.Active()) return;
    pbTotal->SetPosition(FOverall.Percent());
    TotalLabel->setText(FOverall.Text());
    TimeLabel->setText(TOverallProgress::TimeLeftText(
        FOverall.SecondsLeft(Clock ? Clock() : QDateTime::currentMSecsSinceEpoch())));
}

void TTransferStatus::ClearTotal() {
    FOverall.Clear();
    pbTotal->SetPosition(0);
    pbTotal->hide();
    TotalLabel->clear();
    TimeLabel->clear();
}

QString TTransferStatus::ResultText(bool stopped, int deleted, int copied, bool* isError) {
    // Cancellation wins over every count; then a negative deleted count gives the error text, the
    // only red outcome. (0, 0) gives "Nothing to do!", and the other counts choose the copied,
    // deleted or combined message.
    if (isError) *isError = false;
    if (stopped) return TrD(DomainDialogs, "Canceled by user!");
    if (deleted < 0) {
        if (isError) *isError = true;
        return TrD(DomainDialogs, "Error during file transfer!");
    }
    if (deleted == 0 && copied == 0) return TrD(DomainDialogs, "Nothing to do!");
    if (deleted == 0) return FormatSafe(TrD(DomainDialogs, "%u file(s) copied"), {copied});
    if (copied == 0) return FormatSafe(TrD(DomainDialogs, "%u file(s) deleted!"), {deleted});
    return FormatSafe(TrD(DomainDialogs, "%u file(s) deleted\r\n%u file(s) copied!"),
                      {deleted, copied});
}

void TTransferStatus::CloseWindow(int deleted, int copied) {
    // Hiding here also saves the bounds through hideEvent, since the hide does not come from the
    // window system.
    hide();
    pbTransfer->SetPosition(0);
    ProgLabel->clear();
    ClearTotal();
    bool error = false;
    QString text = ResultText(FStopped, deleted, copied, &error);
    // The combined message breaks with CR LF; the wrapped label gets a plain newline.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ShowStatusText(text, error ? Qt::red : Qt::blue, true);
    // From here the button, Esc and the close box end the final state instead of cancelling.
    WStatus = true;
    Button->setText(TrD(DomainDialogs, "OK"));
    Button->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    QApplication::beep();
    // Waiting for "OK" blocks the other windows, not the program: the window
    // is shown modal and the run's end goes on without a nested event loop.
    hide();
    // The modality is set while the window is hidden, since Qt applies a change of modality only
    // when a window is shown again.
    setWindowModality(WaitForOk ? Qt::ApplicationModal : Qt::NonModal);
    show();
    raise();
    activateWindow();
}

void TTransferStatus::ButtonClick() {
    if (WStatus) {
        // Dropping the modality keeps the next run's window from blocking the others.
        hide();
        setWindowModality(Qt::NonModal);
        return;
    }
    // During the run the button only records the stop and emits CancelRequested; the window stays
    // open until CloseWindow.
    FStopped = true;
    emit CancelRequested();
}

void TTransferStatus::reject() {
    // Esc and the window's close button act like the button.
    ButtonClick();
}

void TTransferStatus::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Hides caused by the window system, such as minimizing, neither mark the window as moved nor
    // save its bounds.
    if (event->spontaneous()) return;
    // Where the user moved the window stays its place: shown again it is not
    // centred anew, and the next session finds it there too.
    setAttribute(Qt::WA_Moved);
    SaveBounds();
}

void TTransferStatus::closeEvent(QCloseEvent* event) {
    // After the outcome the close box closes normally; during the run the close is refused and
    // taken as Cancel.
    if (WStatus) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    ButtonClick();
}
