#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace QuillTest {

// A key as the X server delivers it: with Ctrl held its text is the control
// character (QTest would make it the plain letter, which reads as AltGr typing).
inline void PressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
    QString text;
    if ((mods & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(char16_t(key - Qt::Key_A + 1));
    QTest::sendKeyEvent(QTest::Press, w, key, text, mods);
    QTest::sendKeyEvent(QTest::Release, w, key, text, mods);
}

} // namespace QuillTest
