// The checker with Debian's dictionaries (hunspell-en-us, hunspell-de-de,
// hunspell-hu in /usr/share/hunspell): finding them, the language table,
// checking, suggestions, the personal word lists and a dictionary in an
// 8-bit encoding.
#include "spell/SpellLanguages.h"
#include "spell/SynSpellCheck.h"
#include "spell/UserWords.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// Folder of the system's Hunspell dictionaries; the tests need en_US, de_DE and hu_HU in it.
const QString SystemFolder = QStringLiteral("/usr/share/hunspell");

// Returns a pointer into the list, valid while the vector is unchanged; nullptr if no entry has
// that base name.
const TDictionaryInfo* FindBase(const std::vector<TDictionaryInfo>& list, const QString& base) {
    for (const TDictionaryInfo& d : list)
        if (d.BaseName == base) return &d;
    return nullptr;
}

// Base names in list order with duplicates kept, so count() can reveal a dictionary listed twice.
QStringList Names(const std::vector<TDictionaryInfo>& list) {
    QStringList names;
    for (const TDictionaryInfo& d : list)
        names << d.BaseName;
    return names;
}

// A small dictionary that declares ISO-8859-1, written in that encoding.
QString WriteLatin1Dictionary(const QString& folder) {
    QStringEncoder latin1(QStringEncoder::Latin1);
    // The TRY line holds umlauts and ß; encode turns each of them into a single byte, as the SET
    // line declares.
    QuillTest::WriteFile(folder + "/de_AT.aff", latin1.encode(QStringLiteral(
                                                    "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwzäöüß"
                                                    "ESIANRTOLCDUGMPHBYFVKWZÄÖÜ\n")));
    // The word count first, then one word per line, as the .dic format wants.
    QuillTest::WriteFile(folder + "/de_AT.dic",
                         latin1.encode(QStringLiteral("4\nMädchen\nÄrger\nStraße\nHaus\n")));
    return folder;
}

class SpellCheck : public TQuillTest {};

} // namespace

TEST_F(SpellCheck, LanguageTableMatchesFiveCharactersThenTwo) {
    // The table has exactly 109 languages.
    EXPECT_EQ(SpellLanguages::Count(), 109);
    // Base names match case-insensitively ("EN_us"), by their first five characters
    // ("en_US-large"), and else by their first two ("hu_HU" gives 14, "pt_BR" 22); "de_BE" fails
    // as "de" alone has no entry.
    struct TCase {
        const char* Base;
        int Id; // 0: no entry
    } cases[] = {
        {"de_DE", 1031}, {"de_CH", 2055}, {"de_AT", 3079},       {"de_LU", 4103}, {"en_US", 1033},
        {"en_GB", 2057}, {"EN_us", 1033}, {"hu_HU", 14},         {"fr_FR", 1036}, {"sv_FI", 2077},
        {"sv_SE", 1053}, {"pt_BR", 22},   {"xx_YY", 0},          {"de_BE", 0},    {"d", 0},
        {"", 0},         {"es_DO", 7178}, {"en_US-large", 1033},
    };
    // A negative index counts as id 0, so "xx_YY", "d" and the empty name all expect 0.
    for (const TCase& c : cases) {
        const int index = SpellLanguages::IndexOfBaseName(QString::fromLatin1(c.Base));
        EXPECT_EQ(index < 0 ? 0 : SpellLanguages::At(index).Id, c.Id) << c.Base;
    }
    // No two languages of the table share the id chosen for es-do.
    for (int i = 0; i < SpellLanguages::Count(); ++i)
        if (SpellLanguages::At(i).Id == 7178) {
            EXPECT_STREQ(SpellLanguages::At(i).Tag, "es-do");
        }
    // A locale name with an encoding suffix still maps to its language; "C" maps to none.
    EXPECT_EQ(SpellLanguages::IdOfLocale("de_DE.UTF-8"), 1031);
    EXPECT_EQ(SpellLanguages::IdOfLocale("C"), 0);
    // An id that is not in the table gets the name "<?>".
    EXPECT_EQ(SpellLanguages::DisplayName(4711), "<?>");
    EXPECT_NE(SpellLanguages::DisplayName(1031), "<?>");
}

TEST_F(SpellCheck, FindsTheSystemDictionariesAndPrefersTheProgramFolder) {
    const QString own = QuillTest::MakeDir("dict");
    // An own en_US (the system's files under that name) hides the system's;
    // a name without a language and an .aff without its .dic are left out.
    QFile::copy(SystemFolder + "/en_US.aff", own + "/en_US.aff");
    QFile::copy(SystemFolder + "/en_US.dic", own + "/en_US.dic");
    QuillTest::WriteFile("dict/xx_YY.aff", "SET UTF-8\n");
    QuillTest::WriteFile("dict/xx_YY.dic", "1\nfoo\n");
    QuillTest::WriteFile("dict/fr_FR.aff", "SET UTF-8\n");

    // The own folder comes first, so its en_US wins over the system's one of the same name; the
    // missing folder adds nothing and causes no failure.
    const std::vector<TDictionaryInfo> found = TSynEditSpellCheck::FindDictionaries(
        TSynEditSpellCheck::DictionaryFolders({own, QuillTest::Home() + "/missing"}));
    const QStringList names = Names(found);
    // Exactly once: the hidden system en_US is not listed as well.
    EXPECT_EQ(names.count("en_US"), 1);
    EXPECT_FALSE(names.contains("xx_YY"));
    EXPECT_FALSE(names.contains("fr_FR"));
    EXPECT_FALSE(names.contains("de_BE")); // "de" alone is not in the table
    ASSERT_TRUE(FindBase(found, "en_US"));
    EXPECT_EQ(FindBase(found, "en_US")->AffFile, own + "/en_US.aff");
    EXPECT_EQ(FindBase(found, "en_US")->Id, 1033);
    ASSERT_TRUE(FindBase(found, "de_DE"));
    EXPECT_EQ(FindBase(found, "de_DE")->Id, 1031);
    // de_DE comes from the system folder, which DictionaryFolders adds after the given folders.
    EXPECT_EQ(FindBase(found, "de_DE")->AffFile, SystemFolder + "/de_DE.aff");
    ASSERT_TRUE(FindBase(found, "hu_HU"));
    EXPECT_EQ(FindBase(found, "hu_HU")->Id, 14);
    // hu_HU takes the two-letter entry: id 14 and tag "hu".
    EXPECT_EQ(FindBase(found, "hu_HU")->Tag, "hu");
}

TEST_F(SpellCheck, LoadsTheSelectionOrAllWhenItIsEmpty) {
    TSynEditSpellCheck checker;
    std::vector<int> announced;
    // OnDictLoad reports each id as it is loaded.
    checker.OnDictLoad = [&](int id) { announced.push_back(id); };
    ASSERT_TRUE(checker.LoadDictionaries({SystemFolder}, {1031, 14}));
    // Loaded in the order of the selection, not sorted.
    EXPECT_EQ(announced, (std::vector<int>{1031, 14}));
    ASSERT_EQ(checker.Loaded().size(), 2u);
    // GetDictIndex is the position among the loaded dictionaries, -1 for one that is not loaded.
    EXPECT_EQ(checker.GetDictIndex(14), 1);
    EXPECT_EQ(checker.GetDictIndex(1033), -1);
    // Not loaded: checking goes off for that language.
    EXPECT_FALSE(checker.SelectDictionary(1033));
    EXPECT_FALSE(checker.Enabled());
    // With checking off, CheckWord accepts even a made-up word.
    EXPECT_TRUE(checker.CheckWord("Qwxzzv"));

    announced.clear();
    // An empty selection loads every dictionary found.
    ASSERT_TRUE(checker.LoadDictionaries({SystemFolder}, {}));
    EXPECT_GE(checker.Loaded().size(), 4u); // de_DE, de_LU, en_US, hu_HU
    EXPECT_EQ(announced.size(), checker.Loaded().size());
    EXPECT_EQ(checker.GetDictLanguages().size(), checker.Loaded().size());

    TSynEditSpellCheck none;
    // No dictionary found: loading returns false and no languages are offered.
    EXPECT_FALSE(none.LoadDictionaries({QuillTest::Home() + "/nothing"}, {}));
    EXPECT_TRUE(none.GetDictLanguages().empty());
}

TEST_F(SpellCheck, ChecksAndSuggestsInTheSelectedLanguage) {
    TSynEditSpellCheck checker;
    ASSERT_TRUE(checker.LoadDictionaries({SystemFolder}, {1033, 1031, 14}));
    ASSERT_TRUE(checker.SelectDictionary(1033));
    EXPECT_TRUE(checker.Enabled());
    EXPECT_TRUE(checker.CheckWord("hello"));
    // Surrounding spaces are trimmed before the check.
    EXPECT_TRUE(checker.CheckWord("  hello "));
    EXPECT_FALSE(checker.CheckWord("helo"));
    // A German word fails while English is selected.
    EXPECT_FALSE(checker.CheckWord("Straße"));
    EXPECT_TRUE(checker.GetSuggestions("helo").contains("hello"));
    // Single characters are never wrong, whatever the script.
    for (const char* single : {"x", "q", "ß", "ő", "Ж", "\xF0\x9D\x92\xB3" /* U+1D4B3 */})
        EXPECT_TRUE(checker.CheckWord(QString::fromUtf8(single))) << single;
    // The empty string counts as correct.
    EXPECT_TRUE(checker.CheckWord(""));

    // Selection also takes a language tag, here matched to 1031.
    ASSERT_TRUE(checker.SelectDictionary(QStringLiteral("de-de")));
    EXPECT_EQ(checker.LangId(), 1031);
    EXPECT_TRUE(checker.CheckWord("Straße"));
    EXPECT_TRUE(checker.CheckWord("Mädchen"));
    // Without its umlaut the word is wrong in German, and the suggestions offer the right
    // spelling.
    EXPECT_FALSE(checker.CheckWord("Madchen"));
    EXPECT_TRUE(checker.GetSuggestions("Madchen").contains("Mädchen"));

    ASSERT_TRUE(checker.SelectDictionary(14));
    EXPECT_TRUE(checker.CheckWord("szőlő"));
    EXPECT_FALSE(checker.CheckWord("szőllő"));
    EXPECT_FALSE(checker.GetSuggestions("szőllő").isEmpty());

    // Language 0 switches checking off and keeps the dictionary for later.
    EXPECT_TRUE(checker.SelectDictionary(0));
    EXPECT_FALSE(checker.Enabled());
    EXPECT_TRUE(checker.CheckWord("szőllő"));
    // Reselecting 14 turns checking on again with the dictionary that was kept.
    EXPECT_TRUE(checker.SelectDictionary(14));
    EXPECT_FALSE(checker.CheckWord("szőllő"));
}

TEST_F(SpellCheck, PersonalWordsStayAcceptedAfterARestart) {
    // The personal lists live under the XDG data folder in a SynSpell subfolder.
    const QString personal = QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME")) + "/SynSpell/";
    EXPECT_EQ(TSynEditSpellCheck::DefaultUserDictPath(), personal);
    {
        TSynEditSpellCheck checker;
        ASSERT_TRUE(checker.LoadDictionaries({SystemFolder}, {1033, 1031}));
        ASSERT_TRUE(checker.SelectDictionary(1033));
        EXPECT_FALSE(checker.CheckWord("Quillish"));
        // Adding trims spaces and ignores a word already present, so the list ends with two words
        // in sorted order.
        checker.AddDictWord("Quillish");
        checker.AddDictWord(" Brightfold ");
        checker.AddDictWord("Quillish");
        EXPECT_TRUE(checker.CheckWord("Quillish"));
        EXPECT_EQ(checker.UserWords(), (QStringList{"Brightfold", "Quillish"}));
        // Another dictionary has its own list; switching saves this one.
        ASSERT_TRUE(checker.SelectDictionary(1031));
        EXPECT_FALSE(checker.CheckWord("Quillish"));
        // The en_US list is written at the switch, one word per line.
        EXPECT_EQ(QuillTest::ReadFile(personal + "en_US.user.dic"), "Brightfold\nQuillish\n");
        checker.AddDictWord("Federkiel");
    } // the destructor saves the open list
    EXPECT_EQ(QuillTest::ReadFile(personal + "de_DE.user.dic"), "Federkiel\n");

    // A fresh checker reads the saved en_US list when the language is selected.
    TSynEditSpellCheck again;
    ASSERT_TRUE(again.LoadDictionaries({SystemFolder}, {1033}));
    ASSERT_TRUE(again.SelectDictionary(1033));
    EXPECT_TRUE(again.CheckWord("Quillish"));
    EXPECT_TRUE(again.CheckWord("Brightfold"));
    // Removing every word empties the file too, or the words would come back.
    again.RemoveDictWord("Quillish");
    again.RemoveDictWord("Brightfold");
    EXPECT_FALSE(again.CheckWord("Quillish"));
    // Closing writes the now empty list as an empty file.
    again.CloseDictionary();
    EXPECT_EQ(QuillTest::ReadFile(personal + "en_US.user.dic"), "");
}

TEST_F(SpellCheck, UnchangedOrEmptyListsAreNotWritten) {
    TSynEditSpellCheck checker;
    // A separate folder, so its absence after closing shows that nothing was written.
    checker.UserDictPath = QuillTest::Home() + "/personal/";
    ASSERT_TRUE(checker.LoadDictionaries({SystemFolder}, {1033}));
    ASSERT_TRUE(checker.SelectDictionary(1033));
    // Nothing was added, so closing writes no file and creates no folder.
    checker.CloseDictionary();
    EXPECT_FALSE(QDir(checker.UserDictPath).exists());
}

TEST_F(SpellCheck, ADictionaryInAnEightBitEncodingGetsItsOwnBytes) {
    // Debian's three dictionaries all declare UTF-8: this one is Latin-1.
    const QString folder = WriteLatin1Dictionary(QuillTest::MakeDir("latin1"));
    TSynEditSpellCheck checker;
    ASSERT_TRUE(checker.LoadDictionaries({folder}, {}));
    // 3079 is the id the table gives de_AT.
    ASSERT_TRUE(checker.SelectDictionary(3079));
    // The encoding is taken from the SET line of the .aff file.
    EXPECT_EQ(checker.DictEncoding(), "ISO8859-1");
    EXPECT_TRUE(checker.CheckWord("Mädchen"));
    EXPECT_TRUE(checker.CheckWord("Ärger"));
    EXPECT_TRUE(checker.CheckWord("Straße"));
    EXPECT_FALSE(checker.CheckWord("Madchen"));
    // A character the encoding lacks: wrong, and no stray bytes reach Hunspell.
    EXPECT_FALSE(checker.CheckWord("Mädchenő"));
    EXPECT_TRUE(checker.GetSuggestions("Madchen").contains("Mädchen"));
    EXPECT_TRUE(checker.GetSuggestions("Strase").contains("Straße"));

    // Accepted at once, although the word is not in the .dic file.
    checker.AddDictWord("Grüße");
    EXPECT_TRUE(checker.CheckWord("Grüße"));
    checker.CloseDictionary();
    // The personal list is UTF-8 whatever the dictionary's encoding.
    const QByteArray saved =
        QuillTest::ReadFile(TSynEditSpellCheck::DefaultUserDictPath() + "de_AT.user.dic");
    EXPECT_EQ(saved, QStringLiteral("Grüße\n").toUtf8());
    // Reselecting reads the UTF-8 list back into the Latin-1 dictionary: the word is accepted and
    // offered as a suggestion.
    ASSERT_TRUE(checker.SelectDictionary(3079));
    EXPECT_TRUE(checker.CheckWord("Grüße"));
    EXPECT_TRUE(checker.GetSuggestions("Grüse").contains("Grüße"));
}

TEST_F(SpellCheck, PersonalListReaderIsLenientAndSorts) {
    // Mixed line breaks, blank lines, padding whitespace, a repeated word and extra leading bytes
    // before two of the words.
    const QByteArray bytes = "\xEF\xBB\xBFzebra\r\n  apple \n\n\tMango\nzebra\n\xEF\xBB\xBF"
                             "banana\nÄpfel\n";
    const QStringList words = UserWords::Parse(bytes);
    // Words are trimmed, deduplicated and sorted by code unit: capitals before lower case, and
    // "Äpfel" after "zebra".
    EXPECT_EQ(words, (QStringList{"Mango", "apple", "banana", "zebra", "Äpfel"}));
    // Format writes one word per line, each ending with LF.
    EXPECT_EQ(UserWords::Format(words), QByteArray("Mango\napple\nbanana\nzebra\nÄpfel\n"));
    // Parsing the formatted bytes gives the same list back.
    EXPECT_EQ(UserWords::Parse(UserWords::Format(words)), words);
    EXPECT_TRUE(UserWords::Parse("").isEmpty());
}
