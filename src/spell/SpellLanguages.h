#pragma once

#include <QString>
#include <cstdint>

// The languages a dictionary can stand for: a 16-bit language id (what
// settings, projects and documents store) and a lower-case tag. The table
// keeps its historical order because the first match wins.
namespace SpellLanguages {

struct TLanguage {
    uint16_t Id;
    const char* Tag;
};

int Count();
const TLanguage& At(int index);

// The table entry of a dictionary's base name ("de_DE", "hu_HU", "en_US-large"):
// its first five characters compared with the tags (without case, "_" read
// as "-"), then its first two characters with the whole tags. -1 when none
// matches.
int IndexOfBaseName(const QString& baseName);
// The tag of an id ("" when the table has none).
QString TagOfId(int id);
// The name shown for an id: the language (and country) as the system names
// them, "<?>" when it knows none.
QString DisplayName(int id);
// The id of a locale name ("de_DE" -> 1031) through the table, 0 when unknown.
int IdOfLocale(const QString& localeName);

} // namespace SpellLanguages
