#pragma once

#include <QHash>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Hunspell;

// A Hunspell dictionary found on disk: "<folder>/<base>.aff" and ".dic".
struct TDictionaryInfo {
    QString BaseName;
    QString AffFile;
    QString DicFile;
    uint16_t Id = 0; // language id of the table
    QString Tag;     // its tag ("de-de")
};

// The spell checker of all HTML and text documents. Dictionaries are found
// once at start; one of them is open at a time and the documents switch it
// with their language. Every dictionary has a personal word list beside it
// in the user's data folder. Words are handed to Hunspell in the
// dictionary's own encoding, whatever the call.
class TSynEditSpellCheck {
public:
    TSynEditSpellCheck();
    // Saves the personal list of the open dictionary.
    ~TSynEditSpellCheck();
    TSynEditSpellCheck(const TSynEditSpellCheck&) = delete;
    TSynEditSpellCheck& operator=(const TSynEditSpellCheck&) = delete;

    // The dictionaries in `folders`, in folder order: a base name found in an
    // earlier folder hides the same name in later ones; names without an
    // entry in the language table and ".aff" files without their ".dic" are
    // left out. Within a folder the names are sorted.
    static std::vector<TDictionaryInfo> FindDictionaries(const QStringList& folders);
    // The folders searched: the program data's "dict" folders, then the system's.
    static QStringList DictionaryFolders(const QStringList& programDictFolders);
    // "$XDG_DATA_HOME/SynSpell/" ("~/.local/share/SynSpell/" without it).
    static QString DefaultUserDictPath();

    // Finds the dictionaries and keeps those whose id is in `selectedIds` (all
    // when it is empty), calling OnDictLoad for each kept one. True when at
    // least one is kept. Hunspell reads the files when a dictionary is selected.
    bool LoadDictionaries(const QStringList& folders, const std::vector<int>& selectedIds);
    // Every dictionary found by the last LoadDictionaries, selected or not.
    const std::vector<TDictionaryInfo>& Found() const { return FFound; }
    const std::vector<TDictionaryInfo>& Loaded() const { return FLoaded; }
    // One entry per loaded dictionary in loading order: display name and id.
    std::vector<std::pair<QString, int>> GetDictLanguages() const;
    int GetDictIndex(int langId) const;

    // Opens the dictionary of a language (0: checking off). False when no
    // loaded dictionary has the language or it cannot be opened; checking is
    // off then.
    bool SelectDictionary(int langId);
    bool SelectDictionary(const QString& tag);
    // Saves the personal list and closes the dictionary.
    void CloseDictionary();
    // Writes the personal list when it changed; false when the write failed.
    bool SaveUserDictionary(QString* error = nullptr);

    bool Enabled() const { return FEnabled; }
    int LangId() const { return FLangId; }
    // The encoding the open dictionary declares ("UTF-8", "ISO8859-1" ...).
    QString DictEncoding() const { return FEncodingName; }

    // True when the word is correct or not checked (checking off, empty,
    // a single character).
    bool CheckWord(const QString& word);
    QStringList GetSuggestions(const QString& word);
    void AddDictWord(const QString& word);
    void RemoveDictWord(const QString& word);
    const QStringList& UserWords() const { return FUserDict; }
    bool Modified() const { return FModified; }
    // The personal list file of the open dictionary ("" when none is open).
    QString UserFileName() const;

    // Changes whenever a word's result may have changed (another dictionary,
    // a word added or removed): results kept by callers are stale then.
    unsigned Generation() const { return FGeneration; }

    QString UserDictPath; // with a trailing '/'; empty: DefaultUserDictPath()
    bool IgnoreSingleChars = true;
    std::function<void(int langId)> OnDictLoad;

private:
    bool ToDict(const QString& word, std::string& out);
    QString FromDict(const std::string& bytes);
    void ReadUserDictionary();
    void Invalidate();

    std::vector<TDictionaryInfo> FFound;
    std::vector<TDictionaryInfo> FLoaded;
    std::unique_ptr<Hunspell> FHunspell;
    bool FEnabled = false;
    int FLangId = 0;
    int FOpenIndex = -1;
    bool FModified = false;
    QStringList FUserDict; // sorted, case-sensitive, no duplicates
    QString FEncodingName;
    std::unique_ptr<QStringEncoder> FEncoder;
    std::unique_ptr<QStringDecoder> FDecoder;
    QHash<QString, bool> FResults;
    unsigned FGeneration = 0;
};
