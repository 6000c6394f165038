#include "shell/HtmlStart.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("HtmlStart"));
    setFixedSize(420, 220);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x24, 0x3b, 0x55));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    auto* title = new QLabel(QStringLiteral("Quill"), this);
    QFont big = title->font();
    // The title font is twice the default size plus 4 points; a 9-point font becomes 22 points.
    big.setPointSize(big.pointSize() * 2 + 4);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    FVersion = new QLabel(this);
    FCopyright = new QLabel(this);
    FCopyright->setWordWrap(true);
    layout->addWidget(FVersion);
    layout->addWidget(FCopyright);
    layout->addStretch();
    FStatus = new QLabel(this);
    FProject = new QLabel(this);
    FFile = new QLabel(this);
    layout->addWidget(FStatus);
    layout->addWidget(FProject);
    layout->addWidget(FFile);
    // Centres the window on the primary screen's free area; without a screen it stays where Qt
    // puts it.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TSplashForm::SetVersion(const QString& version, const QString& copyright) {
    FVersion->setText(version);
    FCopyright->setText(copyright);
    Refresh();
}

void TSplashForm::SetStatus(const QString& text) {
    FStatus->setText(text);
    Refresh();
}

void TSplashForm::SetProject(const QString& name) {
    FProject->setText(name);
    Refresh();
}

void TSplashForm::SetFile(const QString& fileName) {
    const QFontMetrics fm(FFile->font());
    // The name is cut in the middle to the window width less the 24-pixel margins on each side, so
    // 420 − 48 = 372 pixels, and both the folder start and the file name stay readable.
    FFile->setText(fm.elidedText(fileName, Qt::ElideMiddle, width() - 48));
    Refresh();
}

void TSplashForm::Refresh() {
    // Runs only while the window is visible, and leaves out user input so that clicks and keys
    // wait until start-up is over.
    if (isVisible()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The timer is tied to the loop, so its quit reaches only this loop.
void TSplashForm::Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
