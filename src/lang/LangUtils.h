#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

struct TCommandLine;

// The languages of the user interface and the choice among them.
namespace LangUtils {

// A code packed into 16 bits: first character in the low byte, second in the high byte.
uint16_t PackCode(const QString& code);
QString UnpackCode(uint16_t packed);

// The code of the system's language: the locale's language when the language
// table knows it, else "en".
QString SystemLanguageCode();
QString SystemLanguageCode(const QString& localeName);

// The code chosen at start: the "lang" option, else "LangID" in the language
// configuration file, else "" (the system default).
QString StartupLanguageCode(const TCommandLine& commandLine, const QString& cfgFile);
// The code to hand to the translation layer ("" becomes the system's language).
QString EffectiveCode(const QString& code);

// Writes "LangID" to the language configuration file; false on a write error.
bool StoreLanguageCode(const QString& cfgFile, const QString& code, QString* error = nullptr);

} // namespace LangUtils

// The list of languages offered in the menu "Desktop &language": display
// names with their codes, "&System default" (empty code) first.
class TLanguageList {
public:
    struct TEntry {
        QString Name;
        uint16_t Code = 0; // packed
    };

    // Reads the language list (UTF-16 text: "code=Name # comment" lines,
    // "#" lines ignored); `listText` empty reads the program's own list.
    void Load(const QString& listText = QString());
    // Translates the names (domain "languages") for a non-empty code and sorts them again.
    bool LoadLanguageNames(const QString& code);
    void SetSelectedLanguageCode(const QString& code);

    const QList<TEntry>& Entries() const { return FEntries; }
    QString GetLangCode(int index) const;
    int IndexOfCode(const QString& code) const;
    QString SelectedCode() const { return FLangCode; }
    QString CurrentLanguage() const { return FCurrentLanguage; }

    static QString ResourceText(); // the program's list

private:
    void Sort();
    QList<TEntry> FEntries;
    QString FLangCode;
    QString FCurrentLanguage;
};
