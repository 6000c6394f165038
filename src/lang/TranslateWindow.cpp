/*
 * Walks a window and its child widgets once they exist, passes each visible text through the given
 * gettext domain and writes the result back. Exclusion is the dynamic property "notr", which
 * Exclude sets and Excluded looks for on the object and on all its ancestors, so marking a
 * container skips everything inside it. InstallToolkitTranslations stands apart: it adds Qt's own
 * translator for a language code.
 */
#include "lang/TranslateWindow.h"

#include "foundation/Gettext.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTranslator>
#include <Qsci/qsciscintilla.h>

namespace {

bool Excluded(const QObject* o) {
    // Walks up the parent chain, so a child is excluded when any of its ancestors is.
    for (const QObject* p = o; p; p = p->parent())
        if (p->property("notr").toBool()) return true;
    return false;
}

QString T(const char* domain, const QString& text) {
    // Empty texts are passed back unchanged rather than looked up.
    if (text.isEmpty()) return text;
    return TrD(domain, text);
}

void TranslateAction(QAction* a, const char* domain) {
    if (Excluded(a)) return;
    a->setText(T(domain, a->text()));
    a->setToolTip(T(domain, a->toolTip()));
    a->setStatusTip(T(domain, a->statusTip()));
    // An action that opens a submenu also carries that menu's title.
    if (QMenu* m = a->menu()) m->setTitle(T(domain, m->title()));
}

} // namespace

namespace TranslateWindow {

void Exclude(QObject* object) {
    object->setProperty("notr", true);
}

void Translate(QWidget* window, const char* domain) {
    // English texts stay as they are: walking every widget of the main
    // window would only set each text again.
    if (!window || !Gettext::HasCatalogue(domain)) return;
    // The document window's caption is its file name.
    if (!Excluded(window) && qstrcmp(window->metaObject()->className(), "TMDIForm") != 0)
        window->setWindowTitle(T(domain, window->windowTitle()));
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // The window is put first so that its own labels, actions and menus go through the same loop;
    // the check below leaves its tool tip and status tip alone.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        // Editors and text browsers are skipped themselves, but findChildren returned every
        // descendant, so widgets inside them are still visited.
        if (Excluded(w) || qobject_cast<QsciScintilla*>(w) || qobject_cast<QTextBrowser*>(w))
            continue;
        if (w != window) {
            w->setToolTip(T(domain, w->toolTip()));
            w->setStatusTip(T(domain, w->statusTip()));
        }
        // One text property per widget, chosen by the first class that matches.
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(T(domain, l->text()));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(T(domain, b->text()));
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(T(domain, g->title()));
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setPlaceholderText(T(domain, e->placeholderText()));
        // Tab texts and menu titles are checked outside the chain above, so they are translated
        // whichever branch of it matched.
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                tabs->setTabText(i, T(domain, tabs->tabText(i)));
        if (auto* m = qobject_cast<QMenu*>(w)) m->setTitle(T(domain, m->title()));
        // Actions attached to the widget, such as menu entries and tool bar buttons, go through
        // TranslateAction.
        for (QAction* a : w->actions())
            TranslateAction(a, domain);
    }
}

void InstallToolkitTranslations(const QString& code) {
    // An empty code and "en" install nothing.
    if (code.isEmpty() || code == QLatin1String("en")) return;
    // Parented to the application so it lives while installed; when the file cannot be loaded, the
    // translator is deleted again.
    auto* qt = new QTranslator(qApp);
    if (qt->load(QStringLiteral("qtbase_") + code,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
    else
        delete qt;
}

} // namespace TranslateWindow
