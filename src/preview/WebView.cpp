/*
 * Implements the preview window, which holds a text browser and an optional Chromium view in one
 * stacked widget and shows the one FEdgeMode chooses. EnsureEdgeView creates the Chromium view the
 * first time it is needed; if that fails, it switches the mode back to classic and emits
 * EdgeUnavailable. Chromium load completions, and the text browser's loads in Navigate and Reload,
 * end in LoadDone, which counts loads and emits PageLoaded. For live refresh, DocumentEdited
 * restarts a single-shot timer; its timeout, or the window becoming active, calls
 * RefreshFromCaller, which asks FOnRefresh for the page and then reloads the same document or
 * navigates to a new home. NewPrivateWebView is also used by the reference window.
 */
#include "preview/WebView.h"

#include "common/LazyIcon.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "preview/ChromiumView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString D(const char* text) {
    return TrD(DomainDialogs, text);
}

// The fragment is ignored, so "a.html#part" and "a.html" count as the same page.
bool SamePage(const QUrl& a, const QUrl& b) {
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

} // namespace

TfrmWebView::TfrmWebView(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmWebView"));
    setWindowTitle(QStringLiteral("WebView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateTools();
    layout->addWidget(FTools);
    FPages = new QStackedWidget(this);
    layout->addWidget(FPages, 1);
    FClassic = new QTextBrowser(FPages);
    FClassic->setObjectName(QStringLiteral("WebBrowser"));
    // The text browser follows links itself, but never hands external links to the desktop.
    FClassic->setOpenLinks(true);
    FClassic->setOpenExternalLinks(false);
    FPages->addWidget(FClassic);
    connect(FClassic, &QTextBrowser::sourceChanged, this,
            [this](const QUrl& url) { edURL->setText(url.toDisplayString()); });

    FLiveTimer = new QTimer(this);
    FLiveTimer->setSingleShot(true);
    // A timeout while the window is hidden does nothing. FKeepScroll asks the next reload to keep
    // the reader's position.
    connect(FLiveTimer, &QTimer::timeout, this, [this] {
        if (!isVisible()) return;
        FKeepScroll = true;
        RefreshFromCaller();
    });
    ShowModeIcon();
    // Goes through SetPageSize so that the stored page size excludes the toolbar.
    SetPageSize(QSize(FPlacement.Width, FPlacement.Height));
}

TfrmWebView::~TfrmWebView() = default;

void TfrmWebView::CreateTools() {
    FTools = new QToolBar(this);
    FTools->setObjectName(QStringLiteral("tbWebView"));
    FTools->setIconSize(QSize(16, 16));
    imgIcon = new QLabel(FTools);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setContentsMargins(4, 0, 4, 0);
    FTools->addWidget(imgIcon);
    edURL = new QLineEdit(FTools);
    edURL->setObjectName(QStringLiteral("edURL"));
    edURL->setMinimumWidth(200);
    FTools->addWidget(edURL);
    connect(edURL, &QLineEdit::returnPressed, this, [this] { Navigate(edURL->text()); });
    auto button = [this](const char* name, QStyle::StandardPixmap icon, const char* caption,
                         auto handler) {
        QAction* a = FTools->addAction(LazyIcon::Standard(icon, this), D(caption));
        a->setObjectName(QLatin1String(name));
        a->setToolTip(D(caption));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    button("bbGo", QStyle::SP_DialogOkButton, N_("Open site"), [this] { Navigate(edURL->text()); });
    // Item 0 holds the current size and is rewritten on every resize. The presets follow it.
    cbSize = new QComboBox(FTools);
    cbSize->setObjectName(QStringLiteral("cbSize"));
    cbSize->addItem(QStringLiteral("1024x768"));
    cbSize->addItems(Preview::PresetSizes());
    FTools->addWidget(cbSize);
    // activated fires only on the user's choice, not on the setCurrentIndex calls in resizeEvent.
    connect(cbSize, &QComboBox::activated, this, &TfrmWebView::SizeChosen);
    button("bbRefresh", QStyle::SP_BrowserReload, N_("Reload"), [this] { Reload(); });
    button("bbBack", QStyle::SP_ArrowBack, N_("Previous page"), [this] { GoBack(); });
    button("bbHome", QStyle::SP_DirHomeIcon, N_("Home"), [this] { GoHome(); });
    button("bbFwd", QStyle::SP_ArrowForward, N_("Next page"), [this] { GoForward(); });
    button("bbExit", QStyle::SP_DialogCloseButton, N_("Exit"), [this] { ReturnToCaller(); });
}

bool TfrmWebView::CanUseWebView() {
    // Chromium cannot start on some machines (no GPU access, a sandbox it
    // does not get): QUILL_NO_WEBENGINE=1 keeps the program on the light view.
    return ChromiumView::Present() && qEnvironmentVariableIntValue("QUILL_NO_WEBENGINE") == 0;
}

void TfrmWebView::ShowModeIcon() {
    if (FEdgeMode) {
        imgIcon->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(16, 16));
        // Chromium's version is known once it is loaded, before the window shows.
        const QString version = ChromiumView::Version();
        // The version is appended in parentheses only when ChromiumView reports one.
        imgIcon->setToolTip(D(N_("Edge Browser")) + (version.isEmpty()
                                                         ? QString()
                                                         : QStringLiteral(" (") + version + u')'));
        return;
    }
    imgIcon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
    imgIcon->setToolTip(D(N_("Classic Browser")));
}

bool TfrmWebView::SetBrowserMode(bool edge) {
    // When the Edge mode is unavailable, the mode stays as it was and only the icon is refreshed.
    if (edge && !CanUseWebView()) {
        ShowModeIcon();
        return false;
    }
    // Hiding on a change while visible means the next show's showEvent picks the page that matches
    // the new mode.
    if (edge != FEdgeMode && isVisible()) hide();
    FEdgeMode = edge;
    ShowModeIcon();
    return true;
}

TChromiumView* NewPrivateWebView(QStackedWidget* pages, QLineEdit* address,
                                 std::function<void(bool ok)> loadFinished) {
    TChromiumView::TEvents events;
    events.LoadFinished = std::move(loadFinished);
    // The QPointer lets URL updates stop once the address box is destroyed.
    QPointer<QLineEdit> follow(address);
    events.UrlChanged = [follow](const QUrl& url) {
        if (follow) follow->setText(url.toDisplayString());
    };
    TChromiumView* view = ChromiumView::Create(pages, std::move(events));
    // The view is added to the stack but not made current. Callers decide that.
    if (view) pages->addWidget(view->Widget());
    return view;
}

bool TfrmWebView::EnsureEdgeView() {
    if (FEdge) return true;
    FEdge = NewPrivateWebView(FPages, edURL, [this](bool ok) {
        // FEdge is read at call time. It is null only before the assignment below, and then the
        // address is empty.
        LoadDone(ok, FEdge ? FEdge->Url().toString() : QString());
    });
    if (FEdge) {
        ShowModeIcon();
        return true;
    }
    QString reason;
    // Load is called only to fetch the reason text for the signal.
    ChromiumView::Load(&reason);
    // Dropping back to classic stops Navigate and showEvent from retrying until
    // SetBrowserMode(true) is called again.
    FEdgeMode = false;
    ShowModeIcon();
    emit EdgeUnavailable(reason);
    return false;
}

void TfrmWebView::showEvent(QShowEvent* event) {
    // The page is chosen on every showing, so a mode change made while the window was hidden takes
    // effect here.
    if (FEdgeMode && EnsureEdgeView())
        FPages->setCurrentWidget(FEdge->Widget());
    else
        FPages->setCurrentWidget(FClassic);
    QWidget::showEvent(event);
}

void TfrmWebView::LoadDone(bool ok, const QString&) {
    ++FLoadCount;
    // The scroll is restored only after a successful Chromium reload that kept the scroll with a
    // positive offset, for example FScrollY 350 runs "window.scrollTo(0, 350);". Any load then
    // clears FKeepScroll, so later loads start at the top.
    if (ok && FKeepScroll && FEdgeMode && FEdge && FScrollY > 0)
        FEdge->RunJavaScript(QStringLiteral("window.scrollTo(0, %1);").arg(FScrollY));
    FKeepScroll = false;
    emit PageLoaded(ok);
}

void TfrmWebView::Navigate(const QString& address) {
    const QUrl url(Preview::NormalizeAddress(address));
    if (url.isEmpty()) return;
    edURL->setText(url.toDisplayString());
    if (FEdgeMode && EnsureEdgeView()) {
        FEdge->SetUrl(url);
        return;
    }
    // Stops a catch-up still pending from an earlier reload from moving the new page.
    QObject::disconnect(FScrollFollow);
    // The text browser does not load the page it already shows again.
    if (SamePage(FClassic->source(), url) && !url.hasFragment())
        Reload();
    else {
        FClassic->setSource(url);
        LoadDone(true, url.toString());
    }
}

void TfrmWebView::Reload() {
    if (FEdgeMode) {
        if (!FEdge) return;
        if (FKeepScroll) {
            // The offset is read asynchronously, and the reload waits for it inside the callback.
            // FEdge is checked again there.
            FEdge->RunJavaScript(QStringLiteral("window.scrollY"), [this](const QVariant& y) {
                FScrollY = y.toInt();
                if (FEdge) FEdge->ReloadBypassingCache();
            });
            return;
        }
        FEdge->ReloadBypassingCache();
        return;
    }
    if (FClassic->source().isEmpty()) return;
    // The position is read before reload() resets it.
    const int y = FClassic->verticalScrollBar()->value();
    // A reload of the page shown stays where the reader is, as browsers do.
    FClassic->reload();
    KeepClassicScroll(y);
    LoadDone(true, FClassic->source().toString());
}

void TfrmWebView::KeepClassicScroll(int y) {
    // The text browser lays a reloaded page out in steps, starting at the
    // top: the position is taken up again as the page grows back to it.
    QScrollBar* bar = FClassic->verticalScrollBar();
    // Example: y=1200 and the reloaded range ends at 400, so the value stops at 400. Range changes
    // then move it to 900, and at a maximum of 1500 to 1200, where the connection ends. If the
    // page never grows that far, the next Navigate or KeepClassicScroll disconnects it.
    QObject::disconnect(FScrollFollow);
    bar->setValue(y);
    if (bar->maximum() >= y) return;
    FScrollFollow = connect(bar, &QScrollBar::rangeChanged, this, [this, bar, y](int, int max) {
        bar->setValue(std::min(y, max));
        if (max >= y) QObject::disconnect(FScrollFollow);
    });
}

void TfrmWebView::GoBack() {
    if (FEdgeMode) {
        if (FEdge) FEdge->Back();
        return;
    }
    FClassic->backward();
}

void TfrmWebView::GoForward() {
    if (FEdgeMode) {
        if (FEdge) FEdge->Forward();
        return;
    }
    FClassic->forward();
}

QString TfrmWebView::CurrentAddress() const {
    // Empty in the Edge mode until the Chromium view exists.
    if (FEdgeMode) return FEdge ? FEdge->Url().toString() : QString();
    return FClassic->source().toString();
}

void TfrmWebView::ShowWebPage(QWidget* caller, const QString& title, const QString& documentName,
                              const QString& page) {
    setWindowTitle(title);
    FCaller = caller;
    FHome = page;
    FOrg = documentName;
    // A visible window only comes to the front and goes home, which reloads when the page is the
    // one already shown.
    if (isVisible()) {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
        GoHome();
        return;
    }
    if (FEdgeMode) EnsureEdgeView();
    Navigate(page);
    show();
    raise();
    activateWindow();
}

void TfrmWebView::HideWebPage() {
    // Stopping the timer keeps a pending live refresh from starting a reload after hiding.
    FLiveTimer->stop();
    hide();
}

void TfrmWebView::DocumentEdited() {
    if (!isVisible() || FPlacement.LiveDelay <= 0) return;
    // start() restarts the timer, so a refresh waits for a pause in the edits: with a delay of
    // 500, edits at 0 and 300 ms refresh at 800 ms.
    FLiveTimer->start(FPlacement.LiveDelay);
}

void TfrmWebView::SetLiveDelay(int milliseconds) {
    // A negative value is stored as 0, which turns live refresh off.
    FPlacement.LiveDelay = std::max(0, milliseconds);
}

void TfrmWebView::RefreshFromCaller() {
    // Every path that does not end in a reload clears FKeepScroll, so a later load does not reuse
    // a stale scroll request.
    if (!FOnRefresh) {
        FKeepScroll = false;
        return;
    }
    QString title, documentName, page;
    if (!FOnRefresh(title, documentName, page)) {
        FKeepScroll = false;
        return;
    }
    if (Preview::SameDocument(FOrg, documentName)) {
        Reload();
    } else {
        FKeepScroll = false;
        FHome = page;
        Navigate(page);
    }
    setWindowTitle(title);
    // FOrg is updated only after the comparison above has used the old document name.
    FOrg = documentName;
}

void TfrmWebView::ReturnToCaller() {
    QWidget* target = FCaller ? FCaller.data() : parentWidget();
    if (!target) return;
    target->raise();
    target->activateWindow();
}

void TfrmWebView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Activation refreshes at once, and the timer is stopped because its refresh would only repeat
    // this one. FKeepScroll is not set on this path.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FLiveTimer->stop();
        RefreshFromCaller();
    }
}

void TfrmWebView::keyPressEvent(QKeyEvent* event) {
    // Escape only brings the caller forward and leaves the window open.
    if (event->key() == Qt::Key_Escape) {
        ReturnToCaller();
        return;
    }
    QWidget::keyPressEvent(event);
}

QSize TfrmWebView::PageSize() const {
    return QSize(width(), height() - FTools->sizeHint().height());
}

void TfrmWebView::SetPageSize(const QSize& size) {
    // FSizing stops resizeEvent from rewriting item 0 while a preset is applied, so the chosen
    // item stays selected.
    FSizing = true;
    if (isMaximized() || isFullScreen()) showNormal();
    resize(size.width(), size.height() + FTools->sizeHint().height());
    FSizing = false;
}

void TfrmWebView::SizeChosen(int index) {
    QSize size;
    if (!Preview::ParseSizeText(cbSize->itemText(index), &size)) return;
    SetPageSize(size);
}

void TfrmWebView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FSizing) return;
    // After a resize by the user, item 0 shows the new page size and becomes the selection.
    cbSize->setItemText(0, Preview::SizeText(PageSize()));
    cbSize->setCurrentIndex(0);
}

void TfrmWebView::LoadFromIni(const TUnicodeIniFile& ini) {
    FPlacement.Load(ini);
    move(FPlacement.Left, FPlacement.Top);
    const QSize size(FPlacement.Width, FPlacement.Height);
    SetPageSize(size);
    // SetPageSize suppressed the update of item 0, so the loaded size is written there directly.
    cbSize->setItemText(0, Preview::SizeText(size));
    cbSize->setCurrentIndex(0);
}

void TfrmWebView::SaveToIni(TUnicodeIniFile& ini) const {
    Preview::TPreviewPlacement p = FPlacement;
    // Maximized, minimized and full-screen windows keep the stored bounds. Otherwise the page size
    // is saved without the toolbar.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        p.Left = x();
        p.Top = y();
        p.Width = PageSize().width();
        p.Height = PageSize().height();
    }
    p.Save(ini);
}
