#pragma once

#include <QString>

class QObject;
class QWidget;

// Translating a window when it is created: every text property of the window
// and its controls (captions, titles, labels, button texts, tab texts, tool
// tips, status tips, menu and action texts) through the given domain.
// Left alone: editors and browser views, the document tabs (file names), the
// document window's caption, and any object with the property "notr" set.
namespace TranslateWindow {

void Translate(QWidget* window, const char* domain);
// Marks an object (and its children) as not to be translated.
void Exclude(QObject* object);

// Loads Qt's own translations (standard dialogs and buttons) for `code`.
void InstallToolkitTranslations(const QString& code);

} // namespace TranslateWindow
