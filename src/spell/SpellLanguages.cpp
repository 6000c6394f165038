/*
 * Maps dictionary base names and locale names to 16-bit language ids and back through one fixed
 * table of id and tag pairs, and turns an id into a display name through QLocale. Every lookup is
 * a linear scan that stops at the first match, so table order decides the winner: an id listed
 * twice (2057 for "en-uk" and "en-gb") yields its first tag, and a tag listed more than once
 * ("sr", "es") yields its first id. IdOfLocale goes through IndexOfBaseName, and DisplayName
 * through TagOfId.
 */
#include "spell/SpellLanguages.h"

#include <QLocale>
#include <QRegularExpression>
#include <iterator>

namespace {

using SpellLanguages::TLanguage;

// Tags are lower case and use "-" because IndexOfBaseName lowers the name and turns "_" into "-"
// before comparing; any name reaching "sr" gets 1050, as 2074 and 3098 come later.
const TLanguage Languages[] = {
    {1078, "af"},
    {1052, "sq"},
    {1025, "ar-sa"},
    {2049, "ar-iq"},
    {3073, "ar-eg"},
    {4097, "ar-ly"},
    {5121, "ar-dz"},
    {6145, "ar-ma"},
    {7169, "ar-tn"},
    {8193, "ar-om"},
    {9217, "ar-ye"},
    {10241, "ar-sy"},
    {11265, "ar-jo"},
    {12289, "ar-lb"},
    {13313, "ar-kw"},
    {14337, "ar-ae"},
    {15361, "ar-bh"},
    {16385, "ar-qa"},
    {1069, "eu"},
    {35, "be"},
    {2, "bg"},
    {3, "ca"},
    {4, "zh"},
    {1028, "zh-tw"},
    {2052, "zh-cn"},
    {3076, "zh-hk"},
    {4100, "zh-sg"},
    {26, "hr"},
    {5, "cs"},
    {6, "da"},
    {1043, "nl-nl"},
    {2067, "nl-be"},
    {1033, "en-us"},
    {2057, "en-uk"},
    {2057, "en-gb"},
    {3081, "en-au"},
    {4105, "en-ca"},
    {5129, "en-nz"},
    {6153, "en-ie"},
    {7177, "en-za"},
    {8201, "en-jm"},
    {9225, "en-cb"},
    {10249, "en-bz"},
    {11273, "en-tt"},
    {37, "et"},
    {56, "fo"},
    {41, "fa"},
    {11, "fi"},
    {1036, "fr-fr"},
    {2060, "fr-be"},
    {3084, "fr-ca"},
    {4108, "fr-ch"},
    {5132, "fr-lu"},
    {1031, "de-de"},
    {2055, "de-ch"},
    {3079, "de-at"},
    {4103, "de-lu"},
    {5127, "de-li"},
    {8, "el"},
    {13, "he"},
    {14, "hu"},
    {15, "is"},
    {33, "id"},
    {1040, "it-it"},
    {2064, "it-ch"},
    {17, "ja"},
    {1042, "ko"},
    {1042, "ko-ko"},
    {2066, "ko-kp"},
    {1062, "lv"},
    {1063, "lt"},
    {1044, "no"},
    {2068, "no-no"},
    {1045, "pl"},
    {2070, "pt-pt"},
    {22, "pt-br"},
    {1048, "ro"},
    {1049, "ru"},
    {1050, "sr"},
    {2074, "sr"},
    {3098, "sr"},
    {1051, "sk"},
    {1060, "sl"},
    {1034, "es"},
    {2058, "es-mx"},
    {3082, "es"},
    {4106, "es-gt"},
    {5130, "es-cr"},
    {6154, "es-pa"},
    // Spanish (Dominican Republic): the system's id, next in the 1024 steps.
    {7178, "es-do"},
    {8202, "es-ve"},
    {9226, "es-co"},
    {10250, "es-pe"},
    {11274, "es-ar"},
    {12298, "es-ec"},
    {13322, "es-cl"},
    {14346, "es-uy"},
    {15370, "es-py"},
    {16394, "es-bo"},
    {17418, "es-sv"},
    {18442, "es-hn"},
    {19466, "es-ni"},
    {20490, "es-pr"},
    {1053, "sv"},
    {2077, "sv-fi"},
    {1054, "th"},
    {1055, "tr"},
    {1058, "uk"},
    {1066, "vi"},
};

} // namespace

namespace SpellLanguages {

// The size is the table's element count, known at compile time.
int Count() {
    return static_cast<int>(std::size(Languages));
}

// The index must lie in 0 .. Count() - 1, such as a non-negative result of IndexOfBaseName; it is
// not checked.
const TLanguage& At(int index) {
    return Languages[index];
}

int IndexOfBaseName(const QString& baseName) {
    // For example "en_US-large" becomes "en-us", which matches {1033, "en-us"} in the first loop.
    const QString five = baseName.left(5).toLower().replace(u'_', u'-');
    for (int i = 0; i < Count(); ++i)
        if (five == QLatin1String(Languages[i].Tag)) return i;
    // Fallback for a five-character miss: "hu_HU" gives "hu-hu", which has no entry, then "hu",
    // which matches {14, "hu"}; "fr_XX" gives "fr", which matches no whole tag, so the result is
    // -1.
    const QString two = five.left(2);
    // An empty or one-character name could only match a tag of that length, so it is rejected
    // before the second scan.
    if (two.size() < 2) return -1;
    for (int i = 0; i < Count(); ++i)
        if (two == QLatin1String(Languages[i].Tag)) return i;
    return -1;
}

// Returns the first entry with the id: 2057 gives "en-uk", 3082 gives "es", and an id missing from
// the table gives an empty string.
QString TagOfId(int id) {
    for (const TLanguage& l : Languages)
        if (l.Id == id) return QString::fromLatin1(l.Tag);
    return QString();
}

QString DisplayName(int id) {
    const QString tag = TagOfId(id);
    if (tag.isEmpty()) return QStringLiteral("<?>");
    // The tag goes to QLocale in "_" form, for example "de-at" as "de_at".
    const QLocale locale(QString(tag).replace(u'-', u'_'));
    // QLocale falls back to the C locale when it does not recognise the name, and that is shown as
    // unknown.
    if (locale.language() == QLocale::C) return QStringLiteral("<?>");
    QString name = locale.nativeLanguageName();
    // When the system has no native name, the English language name from Qt is used.
    if (name.isEmpty()) name = QLocale::languageToString(locale.language());
    // Only tags longer than two characters name a territory, so "de-at" gets a country in brackets
    // while "hu" does not.
    if (tag.size() > 2) {
        QString territory = locale.nativeTerritoryName();
        if (territory.isEmpty()) territory = QLocale::territoryToString(locale.territory());
        if (!territory.isEmpty()) name += QStringLiteral(" (") + territory + u')';
    }
    return name;
}

// Drops the encoding or modifier before matching: "de_DE.UTF-8" becomes "de_DE" and then 1031, and
// "ca_ES@valencia" becomes "ca_ES", which misses "ca-es" and falls back to "ca", giving 3.
int IdOfLocale(const QString& localeName) {
    QString name = localeName;
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0) name.truncate(cut);
    const int index = IndexOfBaseName(name);
    return index < 0 ? 0 : Languages[index].Id;
}

} // namespace SpellLanguages
