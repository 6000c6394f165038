#pragma once

#include "foundation/CommandLine.h"

#include <QString>
#include <QStringList>

// The fixed folders and file names computed once at start. Folders carry a
// trailing '/'.
struct TAppPaths {
    QString ProgramFolder;   // folder of the executable
    QString ProgramBaseName; // executable name without folder and extension
    QString AppPath;         // $XDG_CONFIG_HOME/Brightfold/ (program folder as fall-back)
    QString UserPath;        // the personal documents folder (home when none)
    QString IniName;         // the configuration file
    QString LogName;         // IniName with the extension "log"
    QString LangConfigName;  // the language configuration file (".cfg"); empty with "lang"
    QString DictPath;        // program data "dict/"

    // `executable` is the program's full file name. `configHome` and
    // `documentsFolder` come from the environment (XDG); empty means unknown.
    static TAppPaths Compute(const QString& executable, const TCommandLine& commandLine,
                             const QString& configHome, const QString& documentsFolder,
                             const QString& homeFolder);

    // Computes from the running process and its environment.
    static TAppPaths ForThisProcess(const TCommandLine& commandLine);

    // Companion file of the configuration: IniName with another extension
    // ("log", "key", "mac") or with "-" + suffix and an extension ("-HTML", "hlt").
    QString Companion(const QString& extension) const;
    QString Companion(const QString& suffix, const QString& extension) const;

    // Program data (default.html, html-codes*.txt, dict/, *.hlt, help ...):
    // the program folder first, then ../share/quill/ beside it.
    QStringList DataFolders() const;
    QString FindData(const QString& relativeName) const; // empty when not found
    // Folder of the translation catalogues (<code>/LC_MESSAGES/<domain>.mo).
    QString LocaleFolder() const;
};

inline constexpr const char* MakerFolderName = "Brightfold";

// Adds a trailing '/' when missing (empty stays empty).
QString IncludeTrailingDelimiter(const QString& folder);
// Replaces or adds the extension of a file name (extension without dot).
QString ChangeFileExt(const QString& fileName, const QString& extension);
// Expands %NAME% from the environment.
QString ExpandEnvironment(const QString& text);
