/*
 * Chooses and stores the interface language and builds the list of languages the user can pick.
 * Codes are two letters, and the list keeps them packed into 16 bits, so only the first two
 * characters of any code take part in lookups. The start-up code comes from the command line or
 * the configuration file. An empty code means the system default, which EffectiveCode resolves
 * through the environment and QLocale. TLanguageList::Load parses the list, and LoadLanguageNames
 * translates it, sorts it again and selects a code, which IndexOfCode finds by its packed value.
 */
#include "lang/LangUtils.h"

#include "foundation/CommandLine.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "lang/LangIds.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

namespace LangUtils {

// Characters past the second are dropped; "de" packs as 'd' | 'e' << 8. An empty code packs to 0,
// the code of the "System default" entry.
uint16_t PackCode(const QString& code) {
    if (code.isEmpty()) return 0;
    const uint16_t lo = code.size() > 0 ? static_cast<uint8_t>(code[0].toLatin1()) : 0;
    const uint16_t hi = code.size() > 1 ? static_cast<uint8_t>(code[1].toLatin1()) : 0;
    return static_cast<uint16_t>(lo | (hi << 8));
}

// Zero bytes are skipped, so 0 unpacks to an empty string and a one-letter code stays one letter.
QString UnpackCode(uint16_t packed) {
    QString code;
    if (packed & 0xFF) code += QChar(packed & 0xFF);
    if (packed >> 8) code += QChar(packed >> 8);
    return code;
}

QString SystemLanguageCode(const QString& localeName) {
    // Only the first two characters count, lowercased: "de_AT" and "de-DE" both give "de".
    QString code = localeName.left(2).toLower();
    if (code == QLatin1String("nb") || code == QLatin1String("nn")) code = QStringLiteral("no");
    // Only languages the table knows; everything else is English.
    for (int primary = 1; primary < 200; ++primary)
        if (!code.isEmpty() && LangIds::CodeOfPrimary(primary) == code &&
            code != QLatin1String("en"))
            return code;
    // Reached for an empty name, for "en" itself, and for any two letters that no primary id in
    // 1..199 maps to.
    return QStringLiteral("en");
}

QString SystemLanguageCode() {
    // Variables are checked in the order LC_ALL, LC_MESSAGES, LANG. The first one set ends the
    // search: a real locale is used, while "C", "C.UTF-8" or "POSIX" break out to QLocale's
    // preferred interface languages.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty() && value != QLatin1String("C") &&
            !value.startsWith(QLatin1String("C.")) && value != QLatin1String("POSIX"))
            return SystemLanguageCode(value);
        if (!value.isEmpty()) break;
    }
    const QStringList ui = QLocale::system().uiLanguages();
    // uiLanguages gives names like "de-DE"; the overload above reads only their first two letters.
    return SystemLanguageCode(ui.isEmpty() ? QLocale::system().name() : ui.first());
}

QString StartupLanguageCode(const TCommandLine& cl, const QString& cfgFile) {
    // The command-line option wins over the file and is cut to two lowercase letters in the same
    // way.
    if (cl.HasLang) return cl.Lang.left(2).toLower();
    if (cfgFile.isEmpty()) return QString();
    return TUnicodeIniFile::CreateForRead(cfgFile)
        .ReadString(QStringLiteral("Language"), QStringLiteral("LangID"), QString())
        .left(2)
        .toLower();
}

QString EffectiveCode(const QString& code) {
    return code.isEmpty() ? SystemLanguageCode() : code;
}

bool StoreLanguageCode(const QString& cfgFile, const QString& code, QString* error) {
    // Without a configuration file there is nothing to store, and that counts as success.
    if (cfgFile.isEmpty()) return true;
    auto ini = TUnicodeIniFile::CreateForWrite(cfgFile);
    ini.WriteString(QStringLiteral("Language"), QStringLiteral("LangID"), code);
    if (ini.UpdateFile()) return true;
    // The error text is read before the pending value is discarded.
    if (error) *error = ini.LastError();
    ini.DiscardChanges();
    return false;
}

} // namespace LangUtils

QString TLanguageList::ResourceText() {
    // A resource that cannot be opened gives an empty text, and so a list that holds only the
    // default entry.
    QFile f(QStringLiteral(":/IDR_LANGUAGES"));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return DecodeSettingsText(f.readAll());
}

void TLanguageList::Load(const QString& listText) {
    FEntries.clear();
    // Entry 0 is always the system default with packed code 0; Sort and the loops that start at
    // index 1 rely on it staying first.
    FEntries.append(TEntry{TrD(DomainUnits, N_("&System default")), 0});
    const QString text = listText.isEmpty() ? ResourceText() : listText;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        // Only two characters of the key are kept, to match PackCode: a key "pt_BR" keeps "pt".
        const QString code = line.left(eq).trimmed().left(2);
        QString name = line.mid(eq + 1);
        // A trailing comment is cut from the name: "de=Deutsch # German" gives "Deutsch".
        const qsizetype hash = name.indexOf(u'#');
        if (hash >= 0) name.truncate(hash);
        name = name.trimmed();
        // Lines with an empty key or name are skipped; duplicate codes are all kept, and
        // IndexOfCode returns the first after sorting.
        if (!code.isEmpty() && !name.isEmpty())
            FEntries.append(TEntry{name, LangUtils::PackCode(code)});
    }
    Sort();
}

void TLanguageList::Sort() {
    if (FEntries.size() < 2) return;
    // "&System default" stays first.
    std::sort(FEntries.begin() + 1, FEntries.end(), [](const TEntry& a, const TEntry& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
}

bool TLanguageList::LoadLanguageNames(const QString& code) {
    if (code.isEmpty()) return false;
    // Reloads from the resource, so a list passed to Load earlier is replaced; the translated
    // names can change the order, hence the second Sort.
    Load();
    for (int i = 1; i < FEntries.size(); ++i)
        FEntries[i].Name = TrD(DomainLanguages, FEntries[i].Name);
    Sort();
    SetSelectedLanguageCode(code);
    return true;
}

void TLanguageList::SetSelectedLanguageCode(const QString& code) {
    const int index = IndexOfCode(code);
    // A code that is not in the list leaves the previous selection and FLangCode as they were.
    if (index < 0) return;
    FLangCode = code;
    FCurrentLanguage = FEntries[index].Name;
}

QString TLanguageList::GetLangCode(int index) const {
    if (index < 0 || index >= FEntries.size()) return QString();
    return LangUtils::UnpackCode(FEntries[index].Code);
}

int TLanguageList::IndexOfCode(const QString& code) const {
    // The comparison is on packed codes, so it is case-sensitive and sees only two characters; an
    // empty code finds entry 0.
    const uint16_t packed = LangUtils::PackCode(code);
    for (int i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Code == packed) return i;
    return -1;
}
