#pragma once

#include <QString>
#include <QStringList>

// The program's command line: file names to open and the options
// "ini", "lang" and "portable", beside the GNU-style long options.
//
// An option starts with '-' or '/' and has the form name ":" value; the name
// matches a keyword when it is a case-insensitive prefix of it (-i:x is -ini:x).
// "portable" is given bare (any prefix of it). An option without ':' or with an
// unknown name is ignored. Since absolute paths start with '/' here, an argument
// starting with '/' that is not one of the three options is a file name.
//
// An argument starting with "--" is a long option, written out in full:
// --help, --version, --new-instance, --ini=NAME, --lang=CODE, --portable and
// the publishing options (--publish PROJECT, --all, --changed, --folder DIR,
// --sync, --dry-run); a value follows after '=' or as the next argument.
// An unknown long option is an error. After "--" every argument is a file.

// Which files a publishing run sends.
enum TPublishScope {
    psChanged, // new and changed files of the whole project
    psAll,     // every file of the project
    psFolder,  // new and changed files of one folder and its subfolders
};

struct TPublishOptions {
    bool Requested = false;
    QString Project; // a project name or a ".prj" file
    TPublishScope Scope = psChanged;
    QString Folder;
    bool Sync = false;
    bool DryRun = false;
};

enum TCommandLineError {
    clOk,
    clUnknownOption,   // ErrorArgument: the option as given
    clMissingValue,    // ErrorArgument: the option that needs one
    clUnexpectedValue, // ErrorArgument: the option, which takes none
    clPublishOnly,     // ErrorArgument: an option that belongs to --publish
    clScopeConflict,   // more than one of --all, --changed and --folder
    clFilesAndPublish, // ErrorArgument: a file name given beside --publish
};

struct TCommandLine {
    QStringList Files;   // in the order given
    QStringList Options; // the option arguments as given (for a restart)
    bool HasIni = false;
    QString Ini; // value of "ini"
    bool HasLang = false;
    QString Lang; // value of "lang"
    bool Portable = false;

    bool Help = false;
    bool Version = false;
    bool NewInstance = false;
    TPublishOptions Publish;

    TCommandLineError Error = clOk;
    QString ErrorArgument;

    static TCommandLine Parse(const QStringList& arguments); // without argv[0]
};
