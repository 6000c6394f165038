#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

// The Chromium view of the preview and the reference window. It lives in a
// library of its own (quill_chromium), loaded when a page is first shown in
// it: until then the program maps none of Chromium and makes no OpenGL
// context for it, which is most of what an editor window would otherwise
// cost at start. Plain C++ across the library boundary: the program and the
// library share no meta-objects of their own.
class TChromiumView {
public:
    struct TEvents {
        std::function<void(bool ok)> LoadFinished;
        std::function<void(const QUrl& url)> UrlChanged;
    };

    virtual ~TChromiumView() = default;
    // The widget to place; deleting it deletes the view, its page and its profile.
    virtual QWidget* Widget() = 0;
    virtual void SetUrl(const QUrl& url) = 0;
    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;
    virtual void ReloadBypassingCache() = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void RunJavaScript(const QString& script,
                               std::function<void(const QVariant& result)> done = {}) = 0;
};

// What the library exports (resolved by name).
using TNewChromiumView = TChromiumView* (*)(QWidget* parent, TChromiumView::TEvents events);
using TChromiumVersion = const char* (*)();
#define QUILL_NEW_CHROMIUM_VIEW "QuillNewChromiumView"
#define QUILL_CHROMIUM_VERSION "QuillChromiumVersion"

namespace ChromiumView {
// Whether this program has the Chromium view: built with it and its library
// installed (looked for, not loaded).
bool Present();
// Loads the library at the first call; false (with the reason) when it cannot.
bool Load(QString* error = nullptr);
// A view in an off-the-record profile of its own (cookies, cache and history
// stay in memory); null when the library cannot be loaded.
TChromiumView* Create(QWidget* parent, TChromiumView::TEvents events);
// Chromium's version once the library is loaded, else empty.
QString Version();
} // namespace ChromiumView
