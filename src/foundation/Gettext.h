#pragma once

#include <QString>

// The translation layer: GNU gettext catalogues (".mo") of the domains
// "default" (the program's own texts), "dialogs" (the shared dialogs),
// "languages" (language names) and "units" (shared helper texts).
// Source texts are English; English needs no catalogue.

// Marks a text for extraction without translating it (tables of captions).
#define N_(text) text

inline constexpr const char* DomainDefault = "default";
inline constexpr const char* DomainDialogs = "dialogs";
inline constexpr const char* DomainLanguages = "languages";
inline constexpr const char* DomainUnits = "units";

// Translate in the default domain.
QString Tr(const char* msgid);
QString Tr(const QString& msgid);
// Translate in the default domain with a context, for a text that means
// different things in different places ("&Insert": paste, and the menu).
QString TrC(const char* context, const char* msgid);
// Translate in a named domain.
QString TrD(const char* domain, const char* msgid);
QString TrD(const char* domain, const QString& msgid);

namespace Gettext {

// Binds every domain to `localeDir` (holding <code>/LC_MESSAGES/<domain>.mo)
// and selects the UI language `code` ("de", "hu", "en" or empty for English
// source texts), independently of the system locale. Call after QApplication
// exists: its constructor resets the C locale.
void SelectLanguage(const QString& code, const QString& localeDir);

// The code selected last ("" before any selection).
QString CurrentLanguage();

// Whether a catalogue of `domain` is open for the selected language: without
// one every text stays as it is.
bool HasCatalogue(const char* domain);

} // namespace Gettext
