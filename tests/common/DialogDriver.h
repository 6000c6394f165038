#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `action` on the first window that `find` returns, once it is shown
// (modal dialogs run their own event loop, so the test acts from a timer).
inline void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, find = std::move(find), action = std::move(action)] {
                         QWidget* w = find();
                         if (!w || !w->isVisible()) return;
                         timer->stop();
                         timer->deleteLater();
                         action(w);
                     });
    timer->start();
}

inline void WhenModal(std::function<void(QWidget*)> action) {
    WhenShown([] { return QApplication::activeModalWidget(); }, std::move(action));
}

inline QWidget* TopLevelNamed(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}
