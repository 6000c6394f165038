#pragma once

#include "publish/TransferProgress.h"

#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TNewProgressBar;

// The transfer status window ("Transfer status"): what runs, where to, the
// folder and file being handled, a protocol list and the progress of the
// current file. It stays non-modal while the transfer runs, so its Cancel
// button works; at the end it shows the outcome and waits for "OK".
class TTransferStatus final : public QDialog {
    Q_OBJECT
public:
    explicit TTransferStatus(QWidget* parent = nullptr);
    ~TTransferStatus() override;

    // Restores the bounds from the configuration file; they are written
    // back there when the window is destroyed.
    void LoadFromIni(const QString& iniName, const QString& section);

    void ShowWindow(const QString& title, const QString& action, const QString& target);
    // Shows the outcome; with WaitForOk the window then waits modally.
    void CloseWindow(int deleted, int copied);
    void StartCopy();
    void StartSync();
    void StartDelete();
    void UpdateProgress(int64_t total, int64_t done);
    // The whole copy phase: files and bytes it may send, then each file handled.
    void SetTotal(int files, int64_t bytes);
    void FileHandled(int64_t bytes, bool sent);
    void SetPosition(int percent);
    void SetAction(const QString& text);
    void SetTarget(const QString& text);
    void SetDir(const QString& text);
    void SetStatus(const QString& text);
    void SetError(const QString& text);

    bool Stopped() const { return FStopped; }
    // A run stopped by the program (not by the button) ends as cancelled too.
    void SetStopped() { FStopped = true; }
    bool Finished() const { return WStatus; }
    // The final message: "Canceled by user!", "Error during file transfer!",
    // "Nothing to do!" or the counts; `isError` tells whether it is red.
    static QString ResultText(bool stopped, int deleted, int copied, bool* isError = nullptr);
    // "1.5 MB of 3.0 MB copied"
    static QString ProgressText(int64_t total, int64_t done);
    static QString SizeText(int64_t bytes);

    // Whether the final state waits for "OK" (off when the program must go on).
    bool WaitForOk = true;
    // Milliseconds for the time left (tests set their own clock).
    std::function<int64_t()> Clock;

    QLabel* ActionLabel = nullptr;
    QLabel* DestLabel = nullptr;
    QLabel* DirLabel = nullptr;
    QListWidget* lbxLog = nullptr;
    QLabel* StatusLabel = nullptr;
    TNewProgressBar* pbTransfer = nullptr;
    QLabel* ProgLabel = nullptr;
    TNewProgressBar* pbTotal = nullptr;
    QLabel* TotalLabel = nullptr;
    QLabel* TimeLabel = nullptr;
    QPushButton* Button = nullptr;

signals:
    // The user pressed Cancel while the transfer runs (connect it queued).
    void CancelRequested();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ButtonClick();
    void ShowStatusText(const QString& text, const QColor& color, bool twoLines);
    void AddLogLine(const QString& text);
    QString Shorten(const QLabel* label, const QString& text, int width) const;
    void SaveBounds();
    void ShowTotal();
    void ClearTotal();

    bool WStatus = false;
    bool FStopped = false;
    bool FSelectPending = false;
    int cw = 0;
    QString FIniName;
    QString FIniSection;
    QString FAction;
    QString FDir;
    QString FTarget;
    TOverallProgress FOverall;
};
