/*
 * Maps between numeric language ids, two-letter language codes and locale names. An id keeps the
 * primary language in its low 10 bits and the sub-language above them. PrimaryTable turns a
 * primary into a code, and Variants holds the locale names whose id is not the primary with
 * sub-language 1. IdOfLocale and LocaleOfId both check Variants before they fall back to that
 * rule, so a name listed there maps to its id and back again. SystemLanguageId takes the locale
 * from the environment or from QLocale, and gives 1033 when neither yields a known language.
 */
#include "lang/LangIds.h"

#include <QLocale>
#include <QtGlobal>

namespace {

// One row of PrimaryTable: a primary language identifier and its two-letter code.
struct TPrimary {
    int Id;
    const char* Code;
};

// Primary language identifier -> code.
const TPrimary PrimaryTable[] = {
    {1, "ar"},   {2, "bg"},   {3, "ca"},   {4, "zh"},   {5, "cs"},   {6, "da"},   {7, "de"},
    {8, "el"},   {9, "en"},   {10, "es"},  {11, "fi"},  {12, "fr"},  {14, "hu"},  {15, "is"},
    {16, "it"},  {17, "ja"},  {18, "ko"},  {19, "nl"},  {20, "no"},  {21, "pl"},  {22, "pt"},
    {23, "rm"},  {24, "ro"},  {25, "ru"},  {26, "hr"},  {27, "sk"},  {28, "sq"},  {29, "sv"},
    {30, "th"},  {31, "tr"},  {32, "ur"},  {33, "id"},  {34, "uk"},  {35, "be"},  {36, "sl"},
    {37, "et"},  {38, "lv"},  {39, "lt"},  {41, "fa"},  {42, "vi"},  {43, "hy"},  {47, "mk"},
    {48, "st"},  {51, "ve"},  {52, "xh"},  {53, "zu"},  {54, "af"},  {55, "ka"},  {56, "fo"},
    {57, "hi"},  {58, "mt"},  {59, "se"},  {60, "ga"},  {63, "kk"},  {64, "ky"},  {65, "sw"},
    {66, "tk"},  {67, "uz"},  {68, "tt"},  {70, "pa"},  {72, "or"},  {73, "ta"},  {79, "sa"},
    {80, "mn"},  {81, "bo"},  {82, "cy"},  {84, "lo"},  {86, "gl"},  {97, "ne"},  {98, "fy"},
    {99, "ps"},  {106, "yo"}, {110, "lb"}, {114, "om"}, {119, "so"}, {120, "ii"}, {128, "ug"},
    {129, "mi"}, {131, "co"}, {136, "wo"}, {145, "gd"}, {146, "ku"},
};

// One row of Variants: a full locale name and the whole id, primary plus sub-language, that it
// stands for.
struct TLocaleId {
    const char* Locale;
    int Id;
};

// Countries whose id is not "primary + sub-language 1".
const TLocaleId Variants[] = {
    {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"en_NZ", 5129}, {"en_IE", 6153},
    {"en_ZA", 7177}, {"de_CH", 2055}, {"de_AT", 3079}, {"de_LU", 4103}, {"de_LI", 5127},
    {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108}, {"fr_LU", 5132}, {"es_MX", 2058},
    {"es_ES", 3082}, {"it_CH", 2064}, {"nl_BE", 2067}, {"pt_PT", 2070}, {"pt_BR", 1046},
    {"sv_FI", 2077}, {"zh_CN", 2052}, {"zh_TW", 1028}, {"sr_RS", 9242}, {"nb_NO", 1044},
    {"nn_NO", 2068},
};

} // namespace

namespace LangIds {

// Linear search through the table; an identifier the table lacks, such as 13, gives "en" rather
// than an empty string.
QString CodeOfPrimary(int primary) {
    for (const TPrimary& p : PrimaryTable)
        if (p.Id == primary) return QString::fromLatin1(p.Code);
    return QStringLiteral("en");
}

QString CodeOfId(int langId) {
    // Zero and negative ids have no language. Masking keeps the low 10 bits: 1031 (0x407) gives
    // primary 7, which is "de".
    if (langId <= 0) return QString();
    return CodeOfPrimary(langId & 0x3FF);
}

int IdOfLocale(const QString& localeName) {
    // The encoding and the modifier are cut off before matching: "de_DE.UTF-8@euro" becomes
    // "de_DE", and "en-GB" becomes "en_GB", which then matches Variants case-insensitively.
    QString name = localeName;
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    const qsizetype at = name.indexOf(u'@');
    if (at >= 0) name.truncate(at);
    name.replace(u'-', u'_');
    for (const TLocaleId& v : Variants)
        if (name.compare(QLatin1String(v.Locale), Qt::CaseInsensitive) == 0) return v.Id;
    // Otherwise only the language part counts: "de_DE" gives "de", which is primary 7, so the
    // result is 7 | 1024 = 1031.
    QString code = name.left(name.indexOf(u'_') >= 0 ? name.indexOf(u'_') : name.size()).toLower();
    // Both Norwegian forms share the table's "no" entry; "nb_NO" and "nn_NO" themselves were
    // already matched in Variants.
    if (code == QLatin1String("nb") || code == QLatin1String("nn")) code = QStringLiteral("no");
    for (const TPrimary& p : PrimaryTable)
        if (code == QLatin1String(p.Code)) return p.Id | (1 << 10);
    return 0;
}

QString LocaleOfId(int langId) {
    // Variants is checked first, so 2057 yields "en_GB" even though its sub-language is not 1.
    for (const TLocaleId& v : Variants)
        if (v.Id == langId) return QString::fromLatin1(v.Locale);
    if (langId <= 0) return QString();
    const QString code = CodeOfId(langId);
    // Any other sub-language that Variants lacks gives an empty name; 1031 >> 10 is 1, so that id
    // continues.
    if ((langId >> 10) != 1) return QString();
    // Sub-language 1 is the language's main country.
    static const struct {
        const char* Code;
        const char* Country;
    } main[] = {{"en", "US"}, {"de", "DE"}, {"hu", "HU"}, {"fr", "FR"}, {"it", "IT"}, {"nl", "NL"},
                {"pl", "PL"}, {"cs", "CZ"}, {"sk", "SK"}, {"sv", "SE"}, {"da", "DK"}, {"fi", "FI"},
                {"no", "NO"}, {"ru", "RU"}, {"uk", "UA"}, {"ro", "RO"}, {"bg", "BG"}, {"el", "GR"},
                {"tr", "TR"}, {"hr", "HR"}, {"sl", "SI"}, {"et", "EE"}, {"lv", "LV"}, {"lt", "LT"},
                {"es", "ES"}, {"pt", "BR"}, {"ca", "ES"}, {"sq", "AL"}};
    for (const auto& m : main)
        if (code == QLatin1String(m.Code)) return code + u'_' + QLatin1String(m.Country);
    // A code without a main country, such as "ja" from 1041, comes back bare.
    return code;
}

int SystemLanguageId() {
    // The first non-empty variable decides even when IdOfLocale cannot map it: LANG=C gives the
    // code "c" and id 0, so the result is 1033 and QLocale is never asked.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(var);
        if (value.isEmpty()) continue;
        const int id = IdOfLocale(value);
        return id ? id : 1033;
    }
    // Reached only when all three variables are empty.
    const int id = IdOfLocale(QLocale::system().name());
    return id ? id : 1033;
}

} // namespace LangIds
