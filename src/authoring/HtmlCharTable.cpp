/*
 * Reads the named-character files into groups and three lookup hashes. One hash maps every entry's
 * reference to its code. The other two map the conversion group's reference to its code and its
 * code to its first reference. LoadCharList tries the files in order and parses the first one that
 * opens, and ParseCharList rebuilds everything from text. The getters only read the hashes and
 * give 0 or an empty string for a missing key.
 */
#include "authoring/HtmlCharTable.h"

#include "foundation/IniFileUtils.h"

#include <QFile>

namespace {

// Surrogates and numbers beyond Unicode name no character.
char32_t ValidCode(int value) {
    // The 'none' code 0 doubles as the result for out-of-range input, such as 0x110000 or -5.
    if (value <= 0 || value > 0x10FFFF) return 0;
    if (value >= 0xD800 && value <= 0xDFFF) return 0;
    return static_cast<char32_t>(value);
}

} // namespace

QString CodeToString(char32_t code) {
    // Code points above the BMP need a surrogate pair, which fromUcs4 builds; for example, 0x1F600
    // gives a string of two UTF-16 units.
    if (code > 0xFFFF) {
        const char32_t ucs[1] = {code};
        return QString::fromUcs4(ucs, 1);
    }
    // Codes up to 0xFFFF, including 0, become a single QChar.
    return QString(QChar(static_cast<char16_t>(code)));
}

QStringList THtmlCharTable::FileNames(const QString& languageCode) {
    const QString plain = QStringLiteral("html-codes.txt");
    // English has only the plain file. Other codes are lowercased and their own file is tried
    // first; for example, "DE" gives html-codes-de.txt, then html-codes.txt.
    if (languageCode.isEmpty() ||
        languageCode.compare(QStringLiteral("en"), Qt::CaseInsensitive) == 0)
        return {plain};
    return {QStringLiteral("html-codes-") + languageCode.toLower() + QStringLiteral(".txt"), plain};
}

void THtmlCharTable::Clear() {
    FGroups.clear();
    FIsoGroup = -1;
    FCharList.clear();
    FIsoByName.clear();
    FIsoByCode.clear();
    FFileName.clear();
}

bool THtmlCharTable::LoadCharList(const QStringList& files) {
    Clear();
    for (const QString& name : files) {
        // Empty names and files that fail to open are skipped. The first one that opens wins, even
        // when it holds no entries.
        if (name.isEmpty()) continue;
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) continue;
        ParseCharList(DecodeSettingsText(file.readAll()));
        // Set after ParseCharList, because that clears FFileName through Clear.
        FFileName = name;
        return true;
    }
    return false;
}

void THtmlCharTable::ParseCharList(const QString& text) {
    Clear();
    QString groupName;
    bool conversion = false;
    bool groupOpen = false; // the current group name has its group already
    for (QStringView raw : QStringView(text).split(u'\n')) {
        const QStringView line = raw.trimmed();
        // Blank and one-character lines are dropped, so a bare "#" starts no group.
        if (line.size() < 2) continue;
        // Tested before the single '#', so that "##" marks the conversion group instead of naming
        // a group "#...".
        if (line.startsWith(u"##")) {
            groupName = line.sliced(2).toString();
            conversion = true;
            groupOpen = false;
            continue;
        }
        if (line[0] == u'#') {
            groupName = line.sliced(1).toString();
            conversion = false;
            groupOpen = false;
            continue;
        }
        const QList<QStringView> fields = line.split(u'|');
        if (fields.size() < 3) continue;
        int number = 0;
        // An unparsable code field counts as 0, the same as a code ValidCode rejects.
        if (!TUnicodeIniFile::ParseInteger(fields[2].toString(), number)) number = 0;
        const char32_t code = ValidCode(number);
        // The group is created at its first entry, so FIsoGroup always indexes a group that holds
        // entries.
        if (!groupOpen) {
            FGroups.emplace_back(groupName);
            // With two marked groups the later one converts.
            if (conversion) {
                FIsoGroup = static_cast<int>(FGroups.size()) - 1;
                // Clearing here makes only the latest marked group's entries take part in
                // conversion.
                FIsoByName.clear();
                FIsoByCode.clear();
            }
            groupOpen = true;
        }
        const QString name = fields[1].toString();
        FGroups.back().AddCommand(fields[0].toString(), name, code);
        // For a reference repeated across groups, the first entry in file order wins.
        if (!FCharList.contains(name)) FCharList.insert(name, code);
        if (conversion) {
            if (!FIsoByName.contains(name)) FIsoByName.insert(name, code);
            // Entries with code 0 are left out of the reverse map, so GetHtmlName never maps a
            // code to them.
            if (code != 0 && !FIsoByCode.contains(code)) FIsoByCode.insert(code, name);
        }
    }
}

QString THtmlCharTable::IsoName() const {
    return FIsoGroup >= 0 ? FGroups[static_cast<size_t>(FIsoGroup)].GroupName() : QString();
}

QString THtmlCharTable::GetHtmlName(char32_t code) const {
    return FIsoByCode.value(code);
}

char32_t THtmlCharTable::GetIsoChar(const QString& name) const {
    return FIsoByName.value(name, 0);
}

char32_t THtmlCharTable::GetUnicodeChar(const QString& name) const {
    return FCharList.value(name, 0);
}
