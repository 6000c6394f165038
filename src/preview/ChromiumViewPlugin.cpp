// The library quill_chromium: the Chromium view behind TChromiumView. The
// program loads it at the first page shown in Chromium (ChromiumView.cpp).
#include "preview/ChromiumView.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

// Is both the widget and the interface, so Widget() returns the object itself, and deleting that
// widget ends the view.
class TChromiumViewWidget final : public QWidget, public TChromiumView {
public:
    TChromiumViewWidget(QWidget* parent, TEvents events) : QWidget(parent) {
        setObjectName(QStringLiteral("WVBrowser"));
        // No storage name: off the record, nothing stays on disk.
        FProfile = new QWebEngineProfile(this);
        FView = new QWebEngineView(this);
        // The page is made on the private profile and parented to the view, so it is deleted
        // together with the view.
        FView->setPage(new QWebEnginePage(FProfile, FView));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(FView);
        setFocusProxy(FView);
        // The connections use this object as their context, so they end when it is destroyed;
        // empty callbacks are not connected.
        if (events.LoadFinished)
            connect(FView, &QWebEngineView::loadFinished, this, events.LoadFinished);
        if (events.UrlChanged) connect(FView, &QWebEngineView::urlChanged, this, events.UrlChanged);
    }
    // Qt deletes children in the order they were added, which would take the profile first;
    // deleting them explicitly reverses that order.
    ~TChromiumViewWidget() override {
        // The page must go before its profile.
        delete FView;
        delete FProfile;
    }

    QWidget* Widget() override { return this; }
    void SetUrl(const QUrl& url) override { FView->setUrl(url); }
    QUrl Url() const override { return FView->url(); }
    QString Title() const override { return FView->title(); }
    void ReloadBypassingCache() override {
        FView->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
    }
    void Back() override { FView->back(); }
    void Forward() override { FView->forward(); }
    void RunJavaScript(const QString& script, std::function<void(const QVariant&)> done) override {
        // Without a callback the plain overload is used, and no result is sent back.
        if (done)
            FView->page()->runJavaScript(script, std::move(done));
        else
            FView->page()->runJavaScript(script);
    }

private:
    QWebEngineProfile* FProfile = nullptr;
    QWebEngineView* FView = nullptr;
};

} // namespace

// Unmangled C names, so the program can resolve them by the strings QUILL_NEW_CHROMIUM_VIEW and
// QUILL_CHROMIUM_VERSION.
extern "C" Q_DECL_EXPORT TChromiumView* QuillNewChromiumView(QWidget* parent,
                                                             TChromiumView::TEvents events) {
    return new TChromiumViewWidget(parent, std::move(events));
}

extern "C" Q_DECL_EXPORT const char* QuillChromiumVersion() {
    return qWebEngineChromiumVersion();
}
