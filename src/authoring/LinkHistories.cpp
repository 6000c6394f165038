/*
 * Stores the link dialogs' histories in the configuration file. Each list goes in its own section
 * under numbered keys (a prefix plus 0, 1, …), and the key order is the list order. Load reads
 * every list back through ReadList, and Save writes it through WriteList. AddToHistory is the one
 * way the lists are meant to grow, so that entries stay unique, ignoring letter case, and stay
 * within their size.
 */
#include "authoring/LinkHistories.h"

#include "authoring/LinkLogic.h"
#include "common/HistoryList.h"
#include "foundation/IniFileUtils.h"

namespace {

const QString UrlSection = QStringLiteral("UrlList");
const QString LinkSection = QStringLiteral("LinkList");
const QString ImageSection = QStringLiteral("ImageList");
const QString MailSection = QStringLiteral("MailtoList");
const QString AnchorSection = QStringLiteral("AnchorList");
constexpr int AnchorHistorySize = 15;

// Reads all maxLen keys instead of stopping at the first gap, so a missing "History3" still lets
// "History4" load. On a duplicate that differs only in letter case, the earlier entry, which is
// the more recent one, is kept.
QStringList ReadList(const TUnicodeIniFile& ini, const QString& section, const QString& prefix,
                     int maxLen) {
    QStringList list;
    for (int i = 0; i < maxLen; ++i) {
        const QString value = ini.ReadString(section, prefix + QString::number(i), QString());
        if (value.isEmpty()) continue;
        const QString entry = HistoryEntryFromIni(value);
        if (!list.contains(entry, Qt::CaseInsensitive)) list << entry;
    }
    return list;
}

// Writes the entries and removes the keys of entries that are gone.
void WriteList(TUnicodeIniFile& ini, const QString& section, const QString& prefix,
               const QStringList& list, int maxLen) {
    // For a list of 3 and maxLen 15, keys 0 to 2 are written and keys 3 to 14 are deleted, so
    // entries dropped since the last save do not come back on the next Load. List entries past
    // maxLen are never written.
    for (int i = 0; i < maxLen; ++i) {
        const QString key = prefix + QString::number(i);
        if (i < list.size())
            ini.WriteString(section, key, HistoryEntryToIni(list[i]));
        else
            ini.DeleteKey(section, key);
    }
}

} // namespace

void AddToHistory(QStringList& list, const QString& text, int maxLen) {
    LinkLogic::MoveToTop(list, text, maxLen);
}

void TLinkHistories::Load(const TUnicodeIniFile& ini) {
    using namespace LinkLogic;
    const QString history = QStringLiteral("History");
    Urls = ReadList(ini, UrlSection, history, UrlHistorySize);
    UrlFileFilter = ini.ReadString(UrlSection, QStringLiteral("FileFilter"), QString());
    Links = ReadList(ini, LinkSection, history, LinkHistorySize);
    Images = ReadList(ini, ImageSection, history, ImageHistorySize);
    MailNames = ReadList(ini, MailSection, QStringLiteral("Name"), MailHistorySize);
    MailBases = ReadList(ini, MailSection, QStringLiteral("Address"), MailHistorySize);
    // The anchor size is local to this file, while the other sizes come from LinkLogic.
    Anchors = ReadList(ini, AnchorSection, history, AnchorHistorySize);
}

void TLinkHistories::Save(TUnicodeIniFile& ini) const {
    using namespace LinkLogic;
    const QString history = QStringLiteral("History");
    WriteList(ini, UrlSection, history, Urls, UrlHistorySize);
    // Deleting the key instead of writing an empty value makes the next Load read an empty filter,
    // which means the default one.
    if (UrlFileFilter.isEmpty())
        ini.DeleteKey(UrlSection, QStringLiteral("FileFilter"));
    else
        ini.WriteString(UrlSection, QStringLiteral("FileFilter"), UrlFileFilter);
    WriteList(ini, LinkSection, history, Links, LinkHistorySize);
    WriteList(ini, ImageSection, history, Images, ImageHistorySize);
    // This section holds two numbered lists. Erasing it first means only the Name and Address keys
    // written next remain in it.
    ini.EraseSection(MailSection);
    WriteList(ini, MailSection, QStringLiteral("Name"), MailNames, MailHistorySize);
    WriteList(ini, MailSection, QStringLiteral("Address"), MailBases, MailHistorySize);
    ini.EraseSection(AnchorSection);
    WriteList(ini, AnchorSection, history, Anchors, AnchorHistorySize);
}
