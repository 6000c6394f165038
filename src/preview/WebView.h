#pragma once

#include "preview/PreviewCore.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTextBrowser;
class QTimer;
class QToolBar;
class QToolButton;
class TChromiumView;
class TUnicodeIniFile;

// A Chromium view on a page of `pages`, in a profile of its own without a
// storage name: cookies, cache and history stay in memory, so there is
// nothing to clean up at exit. `address` follows it. Null when Chromium
// cannot be loaded.
TChromiumView* NewPrivateWebView(QStackedWidget* pages, QLineEdit* address,
                                 std::function<void(bool ok)> loadFinished);

// The preview window: the page as a browser shows it, in one of two modes.
// "Edge" is the Chromium view (scripts run; its data live in an
// off-the-record profile, so nothing stays on disk), "classic" a light
// text browser without scripts, and the only one when the program is built
// without Chromium. The window is created once and hidden between uses.
class TfrmWebView : public QWidget {
    Q_OBJECT
public:
    // Asks the main window for the page of the active document: false when
    // there is none (no HTML document, or it could not be written).
    using TRefresh = std::function<bool(QString& title, QString& documentName, QString& page)>;

    explicit TfrmWebView(QWidget* parent = nullptr);
    ~TfrmWebView() override;

    // Bounds from the section "Preview" (and the live refresh pause).
    void LoadFromIni(const TUnicodeIniFile& ini);
    void SaveToIni(TUnicodeIniFile& ini) const;

    // Whether the Chromium view can be used in this program (built with it,
    // installed, and not switched off with QUILL_NO_WEBENGINE=1).
    static bool CanUseWebView();
    // Chooses the mode; false (mode unchanged) when the Edge mode is not
    // available. A visible window is closed by a change.
    bool SetBrowserMode(bool edge);
    bool EdgeMode() const { return FEdgeMode; }

    void ShowWebPage(QWidget* caller, const QString& title, const QString& documentName,
                     const QString& page);
    void HideWebPage();
    void SetRefresh(TRefresh refresh) { FOnRefresh = std::move(refresh); }
    // The previewed text changed: while the window is visible the page follows
    // after the live pause (none with a pause of 0).
    void DocumentEdited();
    int LiveDelay() const { return FPlacement.LiveDelay; }
    void SetLiveDelay(int milliseconds);

    // Asks for the current page and shows it (reload for the same document).
    void RefreshFromCaller();

    // For the window's own tools and the tests.
    QString CurrentAddress() const;
    QString Home() const { return FHome; }
    QString ShownDocument() const { return FOrg; }
    QSize PageSize() const;
    void SetPageSize(const QSize& size);
    QComboBox* SizeBox() const { return cbSize; }
    QLineEdit* AddressBox() const { return edURL; }
    QLabel* ModeIcon() const { return imgIcon; }
    QTextBrowser* ClassicView() const { return FClassic; }
    // Null until the first page is shown in Chromium.
    TChromiumView* EdgeView() const { return FEdge; }
    // Count of completed loads (tests wait for the next one).
    int LoadCount() const { return FLoadCount; }

    void Navigate(const QString& address);
    void Reload();
    void GoBack();
    void GoForward();
    void GoHome() { Navigate(FHome); }
    // "Exit": the caller comes to the front; the window stays open behind it.
    void ReturnToCaller();

signals:
    void PageLoaded(bool ok);
    // Chromium could not be loaded when it was first needed: the window has
    // gone over to the light view.
    void EdgeUnavailable(const QString& reason);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateTools();
    void ShowModeIcon();
    // False (and the light view) when Chromium cannot be loaded.
    bool EnsureEdgeView();
    void SizeChosen(int index);
    void LoadDone(bool ok, const QString& address);
    void KeepClassicScroll(int y);

    QToolBar* FTools = nullptr;
    QLabel* imgIcon = nullptr;
    QLineEdit* edURL = nullptr;
    QComboBox* cbSize = nullptr;
    QStackedWidget* FPages = nullptr;
    QTextBrowser* FClassic = nullptr;
    TChromiumView* FEdge = nullptr;
    QTimer* FLiveTimer = nullptr;
    Preview::TPreviewPlacement FPlacement;
    bool FEdgeMode = false;
    bool FSizing = false; // a preset is being applied
    bool FKeepScroll = false;
    QMetaObject::Connection FScrollFollow;
    int FScrollY = 0;
    int FLoadCount = 0;
    QString FHome;
    QString FOrg;
    QPointer<QWidget> FCaller;
    TRefresh FOnRefresh;
};
