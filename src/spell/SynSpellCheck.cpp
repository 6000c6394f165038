/*
 * Finds Hunspell dictionary pairs in folders, keeps the selected languages, and keeps one of them
 * open at a time for checking, suggestions and a personal word list. The order of calls is
 * LoadDictionaries, which fills FFound and FLoaded, then SelectDictionary, which opens Hunspell,
 * sets up the encoders and reads the personal list, then CheckWord, GetSuggestions, AddDictWord
 * and RemoveDictWord. CloseDictionary writes the personal list and runs before any other
 * dictionary opens. Each change that can alter a word's result clears the cached results in
 * FResults and raises the generation, so callers such as the spell marker know their marks are
 * stale.
 */
#include "spell/SynSpellCheck.h"

#include "foundation/SafeFile.h"
#include "spell/SpellLanguages.h"
#include "spell/UserWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <hunspell.hxx>

namespace {

// Hunspell's names of encodings as the converters know them.
QString ConverterName(QString name) {
    // Examples: "ISO8859-2" becomes "ISO-8859-2", "microsoft-cp1251" becomes "windows-1251" (the
    // prefix is 12 characters), and other names pass through trimmed.
    name = name.trimmed();
    if (name.startsWith(QLatin1String("ISO8859-"), Qt::CaseInsensitive))
        return QStringLiteral("ISO-8859-") + name.mid(8);
    if (name.startsWith(QLatin1String("microsoft-cp"), Qt::CaseInsensitive))
        return QStringLiteral("windows-") + name.mid(12);
    if (name.compare(QLatin1String("TIS620-2533"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("TIS-620");
    return name;
}

// One UTF-16 unit, or two units starting with a high surrogate, which together make one character
// outside the BMP.
bool SingleCharacter(const QString& word) {
    return word.size() == 1 || (word.size() == 2 && word[0].isHighSurrogate());
}

// Results are kept for the words of the screen; a long session must not grow them without end.
constexpr int MaxKeptResults = 100000;

} // namespace

TSynEditSpellCheck::TSynEditSpellCheck() = default;

// Writes the open dictionary's personal list on the way out; a failed write is not reported here.
TSynEditSpellCheck::~TSynEditSpellCheck() {
    CloseDictionary();
}

// Program folders come first, so in FindDictionaries their dictionaries hide system ones with the
// same base name.
QStringList TSynEditSpellCheck::DictionaryFolders(const QStringList& programDictFolders) {
    QStringList folders = programDictFolders;
    folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell/dicts");
    return folders;
}

QString TSynEditSpellCheck::DefaultUserDictPath() {
    // An unset or relative XDG_DATA_HOME falls back to "~/.local/share".
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The base directory specification ignores relative paths.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base) + QStringLiteral("/SynSpell/");
}

// completeBaseName strips only the last suffix, so "en_US-large.aff" gives "en_US-large"; the base
// name must have a matching ".dic" and a table entry. The first folder that has the name wins,
// because later duplicates are skipped by a linear search of the results so far.
std::vector<TDictionaryInfo> TSynEditSpellCheck::FindDictionaries(const QStringList& folders) {
    std::vector<TDictionaryInfo> found;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (folder.isEmpty() || !dir.exists()) continue;
        const QStringList affs =
            dir.entryList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& aff : affs) {
            const QString base = QFileInfo(aff).completeBaseName();
            const QString dic = dir.filePath(base + QStringLiteral(".dic"));
            if (!QFileInfo(dic).isFile()) continue;
            const int index = SpellLanguages::IndexOfBaseName(base);
            if (index < 0) continue;
            if (std::any_of(found.begin(), found.end(),
                            [&](const TDictionaryInfo& d) { return d.BaseName == base; }))
                continue;
            const SpellLanguages::TLanguage& l = SpellLanguages::At(index);
            found.push_back({base, dir.filePath(aff), dic, l.Id, QString::fromLatin1(l.Tag)});
        }
    }
    return found;
}

bool TSynEditSpellCheck::LoadDictionaries(const QStringList& folders,
                                          const std::vector<int>& selectedIds) {
    // The open dictionary is saved and closed first, because UserFileName finds its file through
    // FOpenIndex into FLoaded, which is rebuilt below.
    CloseDictionary();
    FFound = FindDictionaries(folders);
    FLoaded.clear();
    for (const TDictionaryInfo& d : FFound) {
        // An empty selection keeps every dictionary that was found.
        if (!selectedIds.empty() &&
            std::find(selectedIds.begin(), selectedIds.end(), d.Id) == selectedIds.end())
            continue;
        if (OnDictLoad) OnDictLoad(d.Id);
        FLoaded.push_back(d);
    }
    return !FLoaded.empty();
}

std::vector<std::pair<QString, int>> TSynEditSpellCheck::GetDictLanguages() const {
    std::vector<std::pair<QString, int>> list;
    for (const TDictionaryInfo& d : FLoaded)
        list.emplace_back(SpellLanguages::DisplayName(d.Id), d.Id);
    return list;
}

int TSynEditSpellCheck::GetDictIndex(int langId) const {
    for (size_t i = 0; i < FLoaded.size(); ++i)
        if (FLoaded[i].Id == langId) return static_cast<int>(i);
    return -1;
}

// Tags compare without case; when none matches, -1 is passed on, which matches no loaded id,
// because ids are unsigned 16-bit values, so the result is false with checking off.
bool TSynEditSpellCheck::SelectDictionary(const QString& tag) {
    for (const TDictionaryInfo& d : FLoaded)
        if (d.Tag.compare(tag, Qt::CaseInsensitive) == 0) return SelectDictionary(d.Id);
    return SelectDictionary(-1);
}

bool TSynEditSpellCheck::SelectDictionary(int langId) {
    // Id 0 only switches checking off and keeps Hunspell open, so selecting the same language
    // again takes the fast path below.
    if (langId == 0) {
        FEnabled = false;
        ++FGeneration;
        return true;
    }
    if (FHunspell && langId == FLangId) {
        FEnabled = true;
        ++FGeneration;
        return true;
    }
    // Switching to another language saves the previous personal list while FOpenIndex still points
    // at it.
    CloseDictionary();
    const int index = GetDictIndex(langId);
    if (index < 0) return false;
    const TDictionaryInfo& d = FLoaded[static_cast<size_t>(index)];
    if (!QFileInfo(d.AffFile).isReadable() || !QFileInfo(d.DicFile).isReadable()) return false;
    // File names are encoded for the file system before Hunspell opens them.
    FHunspell = std::make_unique<Hunspell>(QFile::encodeName(d.AffFile).constData(),
                                           QFile::encodeName(d.DicFile).constData());
    FLangId = langId;
    FOpenIndex = index;
    FEncodingName = QString::fromStdString(FHunspell->get_dict_encoding());
    FEncoder =
        std::make_unique<QStringEncoder>(ConverterName(FEncodingName).toLatin1().constData());
    FDecoder =
        std::make_unique<QStringDecoder>(ConverterName(FEncodingName).toLatin1().constData());
    // An encoding that Qt's converters do not know falls back to Latin-1.
    if (!FEncoder->isValid() || !FDecoder->isValid()) {
        // Hunspell's own default is ISO-8859-1.
        FEncoder = std::make_unique<QStringEncoder>(QStringConverter::Latin1);
        FDecoder = std::make_unique<QStringDecoder>(QStringConverter::Latin1);
    }
    FModified = false;
    // Needs FHunspell and the encoder in place, because the personal words are added to Hunspell
    // through ToDict.
    ReadUserDictionary();
    FEnabled = true;
    // Drops results cached from the previous dictionary.
    Invalidate();
    return true;
}

void TSynEditSpellCheck::CloseDictionary() {
    // There is a personal list to save only while a dictionary is open.
    if (FHunspell) SaveUserDictionary();
    FHunspell.reset();
    FUserDict.clear();
    FModified = false;
    FEnabled = false;
    FLangId = 0;
    FOpenIndex = -1;
    Invalidate();
}

// Gives "<folder>/<base>.user.dic", for example "de_DE.user.dic" beside the other dictionaries'
// lists.
QString TSynEditSpellCheck::UserFileName() const {
    if (FOpenIndex < 0) return QString();
    const QString folder = UserDictPath.isEmpty() ? DefaultUserDictPath() : UserDictPath;
    return QDir(folder).filePath(FLoaded[static_cast<size_t>(FOpenIndex)].BaseName +
                                 QStringLiteral(".user.dic"));
}

// A missing or unreadable file leaves the list empty. CheckWord and AddDictWord search FUserDict
// by binary search, so the parsed list must be sorted. Words the dictionary's encoding cannot hold
// stay in the list but are not passed to Hunspell.
void TSynEditSpellCheck::ReadUserDictionary() {
    FUserDict.clear();
    QFile file(UserFileName());
    if (!file.open(QIODevice::ReadOnly)) return;
    FUserDict = UserWords::Parse(file.readAll());
    std::string bytes;
    for (const QString& w : FUserDict)
        if (ToDict(w, bytes)) FHunspell->add(bytes);
}

bool TSynEditSpellCheck::SaveUserDictionary(QString* error) {
    if (!FModified || FOpenIndex < 0) return true;
    const QString fileName = UserFileName();
    // A list emptied by removals still replaces the old file, or its words would come back.
    if (FUserDict.isEmpty() && !QFileInfo::exists(fileName)) {
        FModified = false;
        return true;
    }
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) {
        if (error) *error = SafeFile::WriteErrorText(fileName, QString());
        return false;
    }
    // When the write fails, FModified stays set, so a later save, for example from
    // CloseDictionary, tries again.
    if (!SafeFile::WriteAtomically(fileName, UserWords::Format(FUserDict), error)) return false;
    FModified = false;
    return true;
}

// Returns false for a word with a character the encoding lacks; resetState clears the error so it
// does not carry over to the next word.
bool TSynEditSpellCheck::ToDict(const QString& word, std::string& out) {
    const QByteArray bytes = FEncoder->encode(word);
    // A character the dictionary's encoding lacks cannot be in any of its words.
    if (FEncoder->hasError()) {
        FEncoder->resetState();
        return false;
    }
    out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

// The decoder is reset after each suggestion, so state from one does not affect the next.
QString TSynEditSpellCheck::FromDict(const std::string& bytes) {
    const QString text = FDecoder->decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    FDecoder->resetState();
    return text;
}

void TSynEditSpellCheck::Invalidate() {
    FResults.clear();
    ++FGeneration;
}

// The user list is checked first, case-sensitively, then Hunspell; a word that cannot be encoded
// counts as wrong. Each result is cached under the trimmed word, and at 100000 entries the whole
// cache is dropped rather than trimmed, before the new entry is added.
bool TSynEditSpellCheck::CheckWord(const QString& text) {
    const QString word = text.trimmed();
    if (!FEnabled || !FHunspell || word.isEmpty()) return true;
    if (IgnoreSingleChars && SingleCharacter(word)) return true;
    const auto kept = FResults.constFind(word);
    if (kept != FResults.constEnd()) return kept.value();
    bool correct = std::binary_search(FUserDict.begin(), FUserDict.end(), word);
    std::string bytes;
    if (!correct && ToDict(word, bytes)) correct = FHunspell->spell(bytes);
    if (FResults.size() >= MaxKeptResults) FResults.clear();
    FResults.insert(word, correct);
    return correct;
}

QStringList TSynEditSpellCheck::GetSuggestions(const QString& text) {
    QStringList list;
    const QString word = text.trimmed();
    std::string bytes;
    // A word the encoding cannot hold gets no suggestions.
    if (!FEnabled || !FHunspell || word.isEmpty() || !ToDict(word, bytes)) return list;
    for (const std::string& s : FHunspell->suggest(bytes))
        list << FromDict(s);
    return list;
}

// Inserting at lower_bound keeps the list sorted; an existing word returns early without setting
// FModified. A word that cannot be encoded is still listed, so CheckWord accepts it through the
// binary search.
void TSynEditSpellCheck::AddDictWord(const QString& text) {
    const QString word = text.trimmed();
    if (!FEnabled || !FHunspell || word.isEmpty()) return;
    const auto at = std::lower_bound(FUserDict.begin(), FUserDict.end(), word);
    if (at != FUserDict.end() && *at == word) return;
    FUserDict.insert(at, word);
    std::string bytes;
    if (ToDict(word, bytes)) FHunspell->add(bytes);
    FModified = true;
    // Cached "wrong" results for the word would otherwise stay, and the raised generation makes
    // the markers check again.
    Invalidate();
}

// Mirrors AddDictWord: a word that is not in the list returns early, otherwise it is taken out of
// both the list and Hunspell, and the list is marked for saving.
void TSynEditSpellCheck::RemoveDictWord(const QString& text) {
    const QString word = text.trimmed();
    if (!FEnabled || !FHunspell || word.isEmpty()) return;
    const auto at = std::lower_bound(FUserDict.begin(), FUserDict.end(), word);
    if (at == FUserDict.end() || *at != word) return;
    FUserDict.erase(at);
    std::string bytes;
    if (ToDict(word, bytes)) FHunspell->remove(bytes);
    FModified = true;
    Invalidate();
}
