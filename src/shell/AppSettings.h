#pragma once

#include "document/FileTypes.h"
#include "foundation/Types.h"
#include "print/PrintSettings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class TUnicodeIniFile;

// The main window's settings in the configuration file: read once at start,
// written once at shutdown. Other windows keep their own sections.

enum THtmlHelp { hhOff = 0, hhChm = 1, hhHtml = 2, hhWiki = 3 };

struct TFormGeometry {
    int Left = 50;
    int Top = 50;
    int Width = 885;
    int Height = 667;
    int State = 0; // 0 normal, 1 minimized, 2 maximized
    int NavSplit = 171;
    int MacroSplit = 146;
    int EditSplit = 200;
    int FormSplit = 271;
};

struct TAppSettings {
    // [Config]
    QString StdPath;
    int HtmlHelp = hhOff;
    QString HtmlRefPath;
    bool EdgeBrowser = false;
    QString ExternalBrowser;
    int DictionaryLanguage = 0;
    QString FindText;
    QString ReplaceText;
    std::array<TColorInt, 16> CustomColors{};
    bool Toolbar = true;
    bool UseLogFile = true;
    int AutoSave = 5;
    bool FileSizeFormat = true;
    bool DecimalComma = true;
    QString PrinterName;

    // [Projects]
    QStringList ProjectFiles; // at most 100, only files that exist
    int ActiveProject = -1;

    // [Dictionaries]
    std::vector<int> Dictionaries;

    // [Form]
    TFormGeometry Form;

    // [HTML] ... [Text]
    TEditPropertiesTable EditProps;
    std::array<TSynGutterProperties, FileTypeCount> Gutters;

    // [Printer]
    TPrinterSettings Printer;

    // [FileSearch]
    bool FileReplace = false;

    // [AnchorList], [MailtoList]
    QStringList AnchorHistory;
    QStringList MailNames;
    QStringList MailAddresses;

    // Defaults that depend on the environment.
    struct TEnvironment {
        TColorInt WindowColor = RgbInt(255, 255, 255);
        int SystemLanguageId = 1033; // the user's default language id
        bool UiLanguageIsEnglish = true;
    };

    static TAppSettings Defaults(const TEnvironment& env);
    static std::array<TColorInt, 16> DefaultCustomColors();

    void Read(const TUnicodeIniFile& ini, const TEnvironment& env);

    // Writes the main window's sections in the order of saving. `formIsNormal`
    // tells whether the window is in the normal state (only then are its
    // bounds written).
    void Write(TUnicodeIniFile& ini, bool formIsNormal) const;
    // Only the projects root and the section "Projects".
    void WriteProjects(TUnicodeIniFile& ini) const;
};

// "CustomColors": comma-separated "$" + hexadecimal BGR values, at least 3
// digits when written; missing entries are 0, entries beyond 16 ignored.
std::array<TColorInt, 16> ParseCustomColors(const QString& text);
QString FormatCustomColors(const std::array<TColorInt, 16>& colors);

// Plain numbered history lists ("History0", "History1", ...), at most 20.
QStringList ReadNumberedList(const TUnicodeIniFile& ini, const QString& section,
                             const QString& prefix, int maxCount);
void WriteNumberedList(TUnicodeIniFile& ini, const QString& section, const QString& prefix,
                       const QStringList& list, int maxCount, bool eraseFirst);
