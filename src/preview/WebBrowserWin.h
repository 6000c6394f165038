#pragma once

#include "preview/PreviewCore.h"

#include <QKeySequence>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QStackedWidget;
class QTextBrowser;
class QToolBar;
class TChromiumView;
class TUnicodeIniFile;

// The reference window: an HTML reference or the program's help beside the
// editor. It shows pages in the Chromium view when the program has one (an
// online reference needs it) and in the light text browser otherwise; the
// text browser hands online addresses to the desktop's browser. Created
// once and hidden between uses.
class TWebBrowserWin : public QWidget {
    Q_OBJECT
public:
    explicit TWebBrowserWin(QWidget* parent = nullptr);
    ~TWebBrowserWin() override;

    // Bounds and window state from the section "Reference".
    void LoadFromIni(const TUnicodeIniFile& ini);
    void SaveToIni(TUnicodeIniFile& ini) const;

    // Shows `address` (a path or an address) titled `title`. With a return
    // key the window stays beside the caller and "Edit source text" takes
    // that key back to it; without one and with `showOk` it is modal and
    // offers "Exit" (Finished(true)); "Cancel" and Escape close it
    // (Finished(false)). False when nothing could be shown.
    bool Execute(QWidget* caller, const QString& title, const QKeySequence& returnKey, bool showOk,
                 const QString& documentName, const QString& address);

    void Navigate(const QString& address);
    void Reload();
    void GoBack();
    void GoForward();
    void GoHome() { Navigate(FHome); }
    // "Edit source text": the caller comes to the front; the window stays.
    void ReturnToCaller();
    void SetPageSize(const QSize& size);
    QSize PageSize() const;

    bool UsesChromium() const;
    QString Home() const { return FHome; }
    QString CurrentAddress() const;
    QLineEdit* AddressBox() const { return edURL; }
    QTextBrowser* ClassicView() const { return FClassic; }
    // Null until the first page is shown in Chromium.
    TChromiumView* EdgeView() const { return FEdge; }
    QAction* Command(const QString& name) const;
    // Online addresses the text browser could not show go here (tests replace it).
    std::function<bool(const QUrl&)> OpenExternally;

signals:
    void Finished(bool ok);
    void PageLoaded(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateTools();
    void EnsureView();
    void Finish(bool ok);
    bool HandleNavigationButton(QObject* watched, QEvent* event);

    QToolBar* FTools = nullptr;
    QLineEdit* edURL = nullptr;
    QAction* FEditSource = nullptr;
    QAction* FExit = nullptr;
    QAction* FCancel = nullptr;
    QStackedWidget* FPages = nullptr;
    QTextBrowser* FClassic = nullptr;
    TChromiumView* FEdge = nullptr;
    Preview::TReferencePlacement FPlacement;
    QString FHome;
    QString FOrg;
    QPointer<QWidget> FCaller;
    bool FModal = false;
    bool FFinished = true;
    bool FStateApplied = false;
};
