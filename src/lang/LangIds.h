#pragma once

#include <QString>
#include <cstdint>

// Language ids as stored in settings and project files (the numbers used by
// the dictionaries and documents: 1033 English (US), 1031 German, 1038
// Hungarian ...): the primary language in the low 10 bits, the sub-language
// above them.
namespace LangIds {

// Two-letter code of an id's primary language ("en", "de", "hu"); "en" for
// unknown primary languages, "" for id 0.
QString CodeOfId(int langId);
// Code of a primary language identifier (the table of the language list).
QString CodeOfPrimary(int primary);
// The id of a locale name such as "de_DE", "hu", "en_GB" (0 when unknown).
int IdOfLocale(const QString& localeName);
// The locale name of an id ("de_DE"); empty when unknown.
QString LocaleOfId(int langId);
// The user's language id from the system locale (1033 when it has none).
int SystemLanguageId();

} // namespace LangIds
