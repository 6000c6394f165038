#pragma once

#include <QWidget>

class QLabel;

// The splash screen shown while the program starts.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    void SetVersion(const QString& version, const QString& copyright);
    void SetStatus(const QString& text);
    void SetProject(const QString& name);
    void SetFile(const QString& fileName);
    // Keeps the screen responsive for `ms` milliseconds.
    static void Pause(int ms);

private:
    void Refresh();
    QLabel* FVersion;
    QLabel* FCopyright;
    QLabel* FStatus;
    QLabel* FProject;
    QLabel* FFile;
};
