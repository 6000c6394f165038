/*
 * Builds the help page of commands and keys from the live main window. Collect walks the menu bar
 * depth-first and makes one group per menu that holds commands; submenu titles are joined to their
 * parent's with "›". A shared set of seen actions keeps each action in the first group that meets
 * it. After the menus, Collect adds the named actions that have only a layout number or a
 * shortcut, sorted by tag, and then every editor command with its keys in the default layout. Html
 * turns the groups into a page with a table of contents and row anchors, and Write saves that page
 * atomically.
 */
#include "shell/CommandReference.h"

#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"
#include "keyboard/EditorCommands.h"
#include "shell/Quillfrm.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <algorithm>

namespace CommandReference {

namespace {

// Example: "&Find && Replace" becomes "&Find \x01 Replace", then "Find \x01 Replace" once the
// single "&" is removed, then "Find & Replace". The \x01 placeholder relies on captions not
// containing that character themselves.
QString PlainCaption(QString caption) {
    // "&&" is a real ampersand; a single "&" only marks the access key.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    return caption.trimmed();
}

// Keys are named as the menus name them, in the toolkit's words for the
// language ("Strg+S" in German).
QString StrokeText(uint16_t key, uint16_t shift) {
    // A key of 0, or a key that QtCombination maps to 0, gives an empty text.
    const int combination = key ? KeyCodes::QtCombination(key, shift) : 0;
    return combination ? QKeySequence(combination).toString(QKeySequence::NativeText) : QString();
}

// The texts of a command's strokes in the layout.
QStringList StrokeTexts(const TKeyStrokes& layout, int command) {
    // Each stroke of the command with a non-zero first key gives one entry. A two-stroke chord is
    // shown as "first, second".
    QStringList texts;
    for (const TKeyStroke& s : layout)
        if (s.Command == command && s.Key) {
            QString text = StrokeText(s.Key, s.Shift);
            if (s.Key2) text += QStringLiteral(", ") + StrokeText(s.Key2, s.Shift2);
            texts << text;
        }
    return texts;
}

// The keys of a command: its strokes in the default layout, then the keys the
// window gives it besides (a second key for "Save").
QString KeysOf(const TKeyStrokes& layout, const QAction* action) {
    QStringList keys;
    // Only tags above 1001 are looked up in the layout; other actions show just their own
    // shortcuts. The layout's strokes come first, and a shortcut that repeats one of them is
    // dropped, so each key text appears once.
    const int tag = action->data().toInt();
    if (tag > 1001)
        for (const QString& text : StrokeTexts(layout, tag))
            if (!keys.contains(text)) keys << text;
    for (const QKeySequence& k : action->shortcuts()) {
        const QString text = k.toString(QKeySequence::NativeText);
        if (!text.isEmpty() && !keys.contains(text)) keys << text;
    }
    return keys.join(QStringLiteral("; "));
}

TRow RowOf(const TKeyStrokes& layout, const QAction* action) {
    TRow row;
    row.Name = action->objectName();
    row.Tag = action->data().toInt();
    row.Caption = PlainCaption(action->text());
    row.Keys = KeysOf(layout, action);
    row.Hint = action->statusTip();
    return row;
}

// Entries the window fills as it runs (the open documents, the languages)
// are choices without a name: they are no commands. Unnamed entries that
// are not choices (the ten bookmarks) are.
bool IsCommand(const QAction* action) {
    // Separators and submenu entries are never rows. A named action always counts. An unnamed
    // action counts only when it is not checkable.
    if (action->isSeparator() || action->menu()) return false;
    return !action->objectName().isEmpty() || !action->isCheckable();
}

void WalkMenu(const TKeyStrokes& layout, QMenu* menu, const QString& title,
              std::vector<TGroup>& groups, QSet<const QAction*>& seen) {
    // Some menus are filled when they open.
    emit menu->aboutToShow();
    TGroup group;
    group.Title = title;
    // Submenus are walked after this menu's own rows. A menu's group therefore precedes its
    // submenus' groups even when a submenu entry comes first in the menu.
    std::vector<std::pair<QMenu*, QString>> submenus;
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            submenus.emplace_back(sub,
                                  title + QStringLiteral(" \u203A ") + PlainCaption(a->text()));
            continue;
        }
        if (!IsCommand(a) || seen.contains(a)) continue;
        seen.insert(a);
        group.Rows.push_back(RowOf(layout, a));
    }
    // A menu that holds only separators or submenus gets no heading of its own.
    if (!group.Rows.empty()) groups.push_back(std::move(group));
    for (const auto& [sub, subTitle] : submenus)
        WalkMenu(layout, sub, subTitle, groups, seen);
}

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

std::vector<TGroup> Collect(const THauptForm& form) {
    const TKeyStrokes layout = form.DefaultKeyStrokes();
    std::vector<TGroup> groups;
    QSet<const QAction*> seen;
    for (QAction* top : form.menuBar()->actions())
        if (QMenu* menu = top->menu())
            WalkMenu(layout, menu, PlainCaption(top->text()), groups, seen);

    // Commands that have a key or a number in the layout but no menu entry.
    TGroup keysOnly;
    keysOnly.Title = Tr("Commands without a menu entry");
    // findChildren finds actions the form owns at any depth. form.actions() adds the actions
    // attached to the form but owned elsewhere, and the contains check stops the same action from
    // being listed twice.
    QList<QAction*> actions = form.findChildren<QAction*>();
    for (QAction* a : form.actions())
        if (!actions.contains(a)) actions << a;
    for (QAction* a : actions) {
        // Unlike the menu walk, this list skips unnamed actions, and it also skips anything a menu
        // has already listed.
        if (!IsCommand(a) || a->objectName().isEmpty() || seen.contains(a)) continue;
        // An action stays in this list only when it has a layout number above 1001 or at least one
        // shortcut.
        if (a->data().toInt() <= 1001 && a->shortcuts().isEmpty()) continue;
        seen.insert(a);
        keysOnly.Rows.push_back(RowOf(layout, a));
    }
    // A stable sort keeps the discovery order among rows that share a tag.
    std::stable_sort(keysOnly.Rows.begin(), keysOnly.Rows.end(),
                     [](const TRow& a, const TRow& b) { return a.Tag < b.Tag; });
    if (!keysOnly.Rows.empty()) groups.push_back(std::move(keysOnly));

    // The editor's own commands, with every key the layout gives them.
    TGroup editor;
    editor.Title = Tr("Editor");
    // The editor group is always appended, even when it has no rows. Its rows carry no Name or
    // Hint, only the tag, the translated caption and the layout's keys.
    for (const TEditorCommandInfo& c : EditorCommands()) {
        TRow row;
        row.Tag = c.Command;
        row.Editor = true;
        row.Caption = Tr(c.Name);
        row.Keys = StrokeTexts(layout, c.Command).join(QStringLiteral("; "));
        editor.Rows.push_back(row);
    }
    groups.push_back(std::move(editor));
    return groups;
}

// Every inserted text is HTML-escaped. The stylesheet is taken from beside the page for "en" and
// from one folder up for any other language. Group anchors are "g" plus the group's index. A row's
// id is "editor-" plus the tag for an editor command, otherwise the action's object name, and an
// unnamed row gets no id.
QString Html(const std::vector<TGroup>& groups, const QString& language) {
    QString html;
    html +=
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n")
            .arg(Escaped(language));
    html += QStringLiteral("<title>%1</title>\n").arg(Escaped(Tr("Commands and keys")));
    html += QStringLiteral("<link rel=\"stylesheet\" href=\"%1help.css\">\n</head>\n<body>\n")
                .arg(language == QLatin1String("en") ? QString() : QStringLiteral("../"));
    html += QStringLiteral("<p><a href=\"index.html\">%1</a></p>\n").arg(Escaped(Tr("Contents")));
    html += QStringLiteral("<h1>%1</h1>\n").arg(Escaped(Tr("Commands and keys")));
    html += QStringLiteral("<p>%1</p>\n")
                .arg(Escaped(Tr(
                    "Every menu with its commands and the keys of the keyboard layout the program "
                    "comes with, then the commands that have only a key, then the keys of the "
                    "editor.")));
    html += QStringLiteral("<ul>\n");
    for (size_t i = 0; i < groups.size(); ++i)
        html += QStringLiteral("<li><a href=\"#g%1\">%2</a></li>\n")
                    .arg(i)
                    .arg(Escaped(groups[i].Title));
    html += QStringLiteral("</ul>\n");
    for (size_t i = 0; i < groups.size(); ++i) {
        const TGroup& g = groups[i];
        html += QStringLiteral("<h2 id=\"g%1\">%2</h2>\n").arg(i).arg(Escaped(g.Title));
        html += QStringLiteral("<table>\n<tr><th>%1</th><th>%2</th><th>%3</th></tr>\n")
                    .arg(Escaped(Tr("Command")), Escaped(Tr("Keys")), Escaped(Tr("What it does")));
        for (const TRow& r : g.Rows) {
            const QString id = r.Editor            ? QStringLiteral("editor-%1").arg(r.Tag)
                               : !r.Name.isEmpty() ? r.Name
                                                   : QString();
            html += (id.isEmpty() ? QStringLiteral("<tr>")
                                  : QStringLiteral("<tr id=\"%1\">").arg(Escaped(id))) +
                    QStringLiteral("<td>%1</td><td>%2</td><td>%3</td></tr>\n")
                        .arg(Escaped(r.Caption), Escaped(r.Keys), Escaped(r.Hint));
        }
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}

bool Write(const THauptForm& form, const QString& language, const QString& fileName,
           QString* error) {
    // The page is collected fresh from the form, encoded as UTF-8 and handed to the atomic writer.
    // The writer's result and error text are passed straight back to the caller.
    return SafeFile::WriteAtomically(fileName, Html(Collect(form), language).toUtf8(), error);
}

} // namespace CommandReference
