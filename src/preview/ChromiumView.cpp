#include "preview/ChromiumView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's own setter of the context that the contexts of Chromium and of the
// windows showing it share (exported by Qt GUI, declared in a private header).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

struct TLoaded {
    bool Tried = false;
    TNewChromiumView New = nullptr;
    TChromiumVersion Version = nullptr;
    QString Error;
};

TLoaded& Loaded() {
    static TLoaded loaded;
    return loaded;
}

QString LibraryFile() {
#ifdef QUILL_CHROMIUM_LIBRARY
    // Installed below the prefix as the build tree has it: <prefix>/bin/quill
    // and <prefix>/<libdir>/quill/quill_chromium.so.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../") +
                           QLatin1String(QUILL_CHROMIUM_LIBRARY));
#else
    return QString();
#endif
}

QtMessageHandler PreviousHandler = nullptr;

void WithoutAttributeWarning(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (message.contains(QLatin1String("AA_ShareOpenGLContexts"))) return;
    if (PreviousHandler) PreviousHandler(type, context, message);
}

void DeleteShareContext() {
    QOpenGLContext* context = QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
    delete context;
}

// What Chromium needs before it starts: a context for its own to share
// with. Applications usually have Qt make it at start-up
// (Qt::AA_ShareOpenGLContexts); made now, only a run that shows Chromium
// pays for the OpenGL libraries.
void ShareOpenGLContexts() {
    if (QOpenGLContext::globalShareContext()) return;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    // Without OpenGL (the offscreen platform) creating fails and Chromium
    // draws in software, but it still wants the context to be there.
    context->create();
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(DeleteShareContext);
    // The windows that show Chromium's pages share with that context when the
    // attribute is set. Qt warns that it belongs before the application is
    // made; that is what is being avoided here, and nothing was shared yet.
    PreviousHandler = qInstallMessageHandler(WithoutAttributeWarning);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(PreviousHandler);
}

} // namespace

namespace ChromiumView {

bool Present() {
    const QString file = LibraryFile();
    return !file.isEmpty() && QFileInfo::exists(file);
}

bool Load(QString* error) {
    TLoaded& loaded = Loaded();
    if (!loaded.Tried) {
        loaded.Tried = true;
        const QString file = LibraryFile();
        if (file.isEmpty()) {
            loaded.Error = QStringLiteral("built without Chromium");
        } else if (!QFileInfo::exists(file)) {
            loaded.Error = file + QStringLiteral(": not found");
        } else {
            ShareOpenGLContexts();
            QLibrary library(file);
            if (library.load()) {
                loaded.New =
                    reinterpret_cast<TNewChromiumView>(library.resolve(QUILL_NEW_CHROMIUM_VIEW));
                loaded.Version =
                    reinterpret_cast<TChromiumVersion>(library.resolve(QUILL_CHROMIUM_VERSION));
            }
            if (!loaded.New || !loaded.Version) {
                loaded.New = nullptr;
                loaded.Error = library.errorString();
            }
            // The library stays loaded for the rest of the run (QLibrary
            // unloads only when asked).
        }
    }
    if (error) *error = loaded.Error;
    return loaded.New != nullptr;
}

TChromiumView* Create(QWidget* parent, TChromiumView::TEvents events) {
    if (!Load()) return nullptr;
    return Loaded().New(parent, std::move(events));
}

QString Version() {
    const TLoaded& loaded = Loaded();
    return loaded.Version ? QString::fromLatin1(loaded.Version()) : QString();
}

} // namespace ChromiumView
