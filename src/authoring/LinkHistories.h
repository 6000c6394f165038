#pragma once

#include <QString>
#include <QStringList>

class TUnicodeIniFile;

// What the link, image, mail and anchor dialogs remember from one use to the
// next and across runs (most recent first): read from the configuration at
// start, written back at the end.
struct TLinkHistories {
    QStringList Urls;      // "UrlList", at most 15
    QString UrlFileFilter; // "UrlList"/"FileFilter": the file chooser's filter; empty: the default
    QStringList Links;     // "LinkList", at most 25
    QStringList Images;    // "ImageList", at most 25
    QStringList MailNames; // "MailtoList"/"Name0".., at most 20
    QStringList MailBases; // "MailtoList"/"Address0".., at most 20
    QStringList Anchors;   // "AnchorList": names given to "New anchor" and "Goto anchor"
    // Not stored: the last local file the URL dialog returned (its part
    // before '#') and the folder of the last image chosen.
    QString LastLocalFile;
    QString LastImageFolder;

    void Load(const TUnicodeIniFile& ini);
    void Save(TUnicodeIniFile& ini) const;
};

// Moves `text` to the front of a history (inserted when new, letter case
// ignored), keeping at most `maxLen` entries. Empty texts are not kept.
void AddToHistory(QStringList& list, const QString& text, int maxLen);
