/*
 * Implements the reference window: a toolbar with an address box, size presets and commands sits
 * above a stacked widget holding a text browser and, once EnsureView can create it, a Chromium
 * view. Each navigation method checks FEdge first and hands the request to Chromium when it
 * exists. Otherwise the text browser shows local and qrc pages, and other addresses go to
 * OpenExternally. Execute is the entry point: the return key decides which commands show and
 * whether the window is modal, and it clears FFinished so that Finish or a close emits Finished at
 * most once per showing. FPlacement carries the bounds and window state to and from the ini file.
 */
#include "preview/WebBrowserWin.h"

#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "preview/ChromiumView.h"
#include "preview/WebView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Captions are only marked with N_ where they are declared, and they are translated from the
// dialog domain here when they are used.
QString D(const char* text) {
    return TrD(DomainDialogs, text);
}

// Local means a file path or a qrc resource, the two kinds the text browser loads itself. Any
// other scheme counts as online.
bool IsLocal(const QUrl& url) {
    return url.isLocalFile() || url.scheme() == QLatin1String("qrc");
}

} // namespace

TWebBrowserWin::TWebBrowserWin(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("WebBrowserWin"));
    // The default hands the address to the desktop's browser. Every caller checks for an empty
    // function, so clearing it leaves online addresses unshown.
    OpenExternally = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateTools();
    layout->addWidget(FTools);
    FPages = new QStackedWidget(this);
    layout->addWidget(FPages, 1);
    FClassic = new QTextBrowser(FPages);
    FClassic->setObjectName(QStringLiteral("WebBrowser"));
    // The widget does not follow links itself. The anchorClicked handler below chooses where each
    // one goes.
    FClassic->setOpenLinks(false);
    // Both the browser and its viewport are filtered because mouse presses arrive at the viewport
    // while keys arrive at the browser, and back and forward must work from either.
    FClassic->installEventFilter(this);
    FClassic->viewport()->installEventFilter(this);
    FPages->addWidget(FClassic);
    // The text browser reads local files only: online links go to the desktop's browser.
    connect(FClassic, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (IsLocal(url) || url.isRelative())
            FClassic->setSource(FClassic->source().resolved(url));
        else if (OpenExternally)
            OpenExternally(url);
    });
    // Keeps the address box right after backward, forward and link moves.
    connect(FClassic, &QTextBrowser::sourceChanged, this,
            [this](const QUrl& url) { edURL->setText(url.toDisplayString()); });
    // The stored height is the page height, so the toolbar's height is added to the window's
    // height.
    resize(FPlacement.Width, FPlacement.Height + FTools->sizeHint().height());
}

TWebBrowserWin::~TWebBrowserWin() = default;

void TWebBrowserWin::CreateTools() {
    FTools = new QToolBar(this);
    FTools->setObjectName(QStringLiteral("tbReference"));
    FTools->setIconSize(QSize(16, 16));
    edURL = new QLineEdit(FTools);
    edURL->setObjectName(QStringLiteral("edURL"));
    edURL->setMinimumWidth(200);
    FTools->addWidget(edURL);
    connect(edURL, &QLineEdit::returnPressed, this, [this] { Navigate(edURL->text()); });
    // Adds one toolbar command with a translated caption and tooltip. SP_CustomBase stands for "no
    // icon". The window shortcut context lets the shortcuts work from any widget in the window.
    auto command = [this](const char* name, QStyle::StandardPixmap icon, const char* caption,
                          auto handler) {
        QAction* a = icon == QStyle::SP_CustomBase
                         ? FTools->addAction(D(caption))
                         : FTools->addAction(style()->standardIcon(icon), D(caption));
        a->setObjectName(QLatin1String(name));
        a->setToolTip(D(caption));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // Each preset is parsed when it is clicked, and a text that ParseSizeText rejects does
    // nothing.
    for (const QString& size :
         {QStringLiteral("640x480"), QStringLiteral("800x600"), QStringLiteral("1024x768")}) {
        QAction* a = FTools->addAction(size);
        a->setObjectName(QStringLiteral("bb") + size);
        connect(a, &QAction::triggered, this, [this, size] {
            QSize s;
            if (Preview::ParseSizeText(size, &s)) SetPageSize(s);
        });
    }
    FTools->addSeparator();
    command("bbRefresh", QStyle::SP_BrowserReload, N_("Reload"), [this] { Reload(); });
    command("bbBack", QStyle::SP_ArrowBack, N_("Previous page"), [this] {
        GoBack();
    })->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    command("bbHome", QStyle::SP_DirHomeIcon, N_("Home"), [this] { GoHome(); });
    command("bbFwd", QStyle::SP_ArrowForward, N_("Next page"), [this] {
        GoForward();
    })->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    FTools->addSeparator();
    FEditSource = command("bbEditSource", QStyle::SP_ArrowLeft, N_("Edit source text"),
                          [this] { ReturnToCaller(); });
    // Two arrows back would be confusing: the way to the editor says so.
    if (auto* button = qobject_cast<QToolButton*>(FTools->widgetForAction(FEditSource)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Exit finishes with true and Cancel with false. Escape is bound to Cancel, so it also emits
    // Finished(false).
    FExit = command("bbOk", QStyle::SP_DialogOkButton, N_("Exit"), [this] { Finish(true); });
    FCancel =
        command("bbCancel", QStyle::SP_DialogCloseButton, N_("Cancel"), [this] { Finish(false); });
    FCancel->setShortcut(QKeySequence(Qt::Key_Escape));
}

// Looks commands up by object name, for example "bbRefresh" or "bb800x600", and returns null for
// an unknown name.
QAction* TWebBrowserWin::Command(const QString& name) const {
    return FTools->findChild<QAction*>(name);
}

// True only when the Chromium view exists and is the page the stack shows.
bool TWebBrowserWin::UsesChromium() const {
    return FEdge != nullptr && FPages->currentWidget() == FEdge->Widget();
}

void TWebBrowserWin::EnsureView() {
    // Without Chromium (or when it cannot be loaded) the light view shows
    // what it can and online pages go to the desktop's browser.
    if (FEdge || !TfrmWebView::CanUseWebView()) return;
    // If creation returns null, FEdge stays null, and the next call tries again unless
    // CanUseWebView says no.
    FEdge = NewPrivateWebView(FPages, edURL, [this](bool ok) { emit PageLoaded(ok); });
    if (FEdge) FPages->setCurrentWidget(FEdge->Widget());
}

// An address that normalizes to nothing is ignored. Otherwise the address box is updated first,
// and then the Chromium view, the desktop's browser or the text browser takes the address, in that
// order of preference.
void TWebBrowserWin::Navigate(const QString& address) {
    const QUrl url(Preview::NormalizeAddress(address));
    if (url.isEmpty()) return;
    edURL->setText(url.toDisplayString());
    EnsureView();
    if (FEdge) {
        FEdge->SetUrl(url);
        return;
    }
    if (!IsLocal(url)) {
        if (OpenExternally) OpenExternally(url);
        return;
    }
    FClassic->setSource(url);
    // For the text browser, PageLoaded(true) is emitted right after setSource.
    emit PageLoaded(true);
}

void TWebBrowserWin::Reload() {
    if (FEdge) {
        FEdge->ReloadBypassingCache();
        return;
    }
    // With no page shown, nothing is reloaded and no PageLoaded is emitted.
    if (FClassic->source().isEmpty()) return;
    FClassic->reload();
    emit PageLoaded(true);
}

void TWebBrowserWin::GoBack() {
    if (FEdge) {
        FEdge->Back();
        return;
    }
    FClassic->backward();
}

void TWebBrowserWin::GoForward() {
    if (FEdge) {
        FEdge->Forward();
        return;
    }
    FClassic->forward();
}

QString TWebBrowserWin::CurrentAddress() const {
    if (FEdge) return FEdge->Url().toString();
    return FClassic->source().toString();
}

bool TWebBrowserWin::Execute(QWidget* caller, const QString& title, const QKeySequence& returnKey,
                             bool showOk, const QString& documentName, const QString& address) {
    // An address that normalizes to nothing returns false and leaves the window as it was.
    const QString home = Preview::NormalizeAddress(address);
    if (home.isEmpty()) return false;
    EnsureView();
    // The text browser cannot show an online reference: the desktop's
    // browser does, and no empty window is left behind.
    if (!UsesChromium() && !IsLocal(QUrl(home)))
        return OpenExternally ? OpenExternally(QUrl(home)) : false;
    FCaller = caller;
    FEditSource->setVisible(!returnKey.isEmpty());
    FEditSource->setShortcut(returnKey);
    FExit->setVisible(returnKey.isEmpty() && showOk);
    // While the window is visible, the same home (compared ignoring case, so ".../Index.html"
    // matches ".../index.html") only brings it to the front. Title, document, page and FFinished
    // stay as they are.
    if (isVisible() && FHome.compare(home, Qt::CaseInsensitive) == 0) {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
        return true;
    }
    setWindowTitle(title);
    FHome = home;
    FOrg = documentName;
    Navigate(home);
    // A window without a way back to the editor is the one that must be answered.
    FModal = returnKey.isEmpty();
    setWindowModality(FModal ? Qt::ApplicationModal : Qt::NonModal);
    FFinished = false;
    // The stored state applies to the first showing; a window asked for is
    // never opened minimised. Later the window keeps the state it was left in.
    if (!FStateApplied && FPlacement.State == 2)
        showMaximized();
    else
        show();
    FStateApplied = true;
    raise();
    activateWindow();
    return true;
}

void TWebBrowserWin::ReturnToCaller() {
    // FCaller is a QPointer and becomes null when the caller is destroyed. The parent widget is
    // used in that case.
    QWidget* target = FCaller ? FCaller.data() : parentWidget();
    if (!target) return;
    target->raise();
    target->activateWindow();
}

// hide() does not pass through closeEvent, so the signal is emitted here, once per showing. Only a
// non-modal window raises its caller afterwards.
void TWebBrowserWin::Finish(bool ok) {
    if (!FFinished) {
        FFinished = true;
        emit Finished(ok);
    }
    hide();
    if (!FModal) ReturnToCaller();
}

// Closing from the title bar counts as Cancel unless Finish has already reported.
void TWebBrowserWin::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!FFinished) {
        FFinished = true;
        emit Finished(false);
    }
}

// Returns true when the event was a back or forward mouse button or key, so the caller treats it
// as consumed.
bool TWebBrowserWin::HandleNavigationButton(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::BackButton) {
            GoBack();
            return true;
        }
        if (mouse->button() == Qt::ForwardButton) {
            GoForward();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Back) {
            GoBack();
            return true;
        }
        if (key == Qt::Key_Forward) {
            GoForward();
            return true;
        }
    }
    return false;
}

bool TWebBrowserWin::eventFilter(QObject* watched, QEvent* event) {
    if (HandleNavigationButton(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

// Covers presses on the window's own area, which the filter on the text browser does not see.
void TWebBrowserWin::mousePressEvent(QMouseEvent* event) {
    if (!HandleNavigationButton(this, event)) QWidget::mousePressEvent(event);
}

// Inverse of SetPageSize: after SetPageSize(800x600) this returns 800x600 as long as the toolbar's
// size hint is unchanged.
QSize TWebBrowserWin::PageSize() const {
    return QSize(width(), height() - FTools->sizeHint().height());
}

void TWebBrowserWin::SetPageSize(const QSize& size) {
    // A maximized or full-screen window is returned to normal first, so the preset size applies to
    // it.
    if (isMaximized() || isFullScreen()) showNormal();
    resize(size.width(), size.height() + FTools->sizeHint().height());
}

void TWebBrowserWin::LoadFromIni(const TUnicodeIniFile& ini) {
    FPlacement.Load(ini);
    move(FPlacement.Left, FPlacement.Top);
    resize(FPlacement.Width, FPlacement.Height);
}

void TWebBrowserWin::SaveToIni(TUnicodeIniFile& ini) const {
    Preview::TReferencePlacement p = FPlacement;
    const Qt::WindowStates state = windowState();
    // Writes 2 for maximized, 1 for minimized and 0 otherwise. Bounds are taken only from a
    // normal, non-full-screen window, so the last normal bounds stay stored.
    p.State = (state & Qt::WindowMaximized) ? 2 : (state & Qt::WindowMinimized) ? 1 : 0;
    if (p.State == 0 && !(state & Qt::WindowFullScreen)) {
        p.Left = x();
        p.Top = y();
        p.Width = width();
        p.Height = height();
    }
    p.Save(ini);
}
