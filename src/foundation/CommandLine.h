#pragma once

#include <QString>
#include <QStringList>

// The program's command line: file names to open and the options
// "ini", "lang" and "portable".
//
// An option starts with '-' or '/' and has the form name ":" value; the name
// matches a keyword when it is a case-insensitive prefix of it (-i:x is -ini:x).
// "portable" is given bare (any prefix of it). An option without ':' or with an
// unknown name is ignored. Since absolute paths start with '/' here, an argument
// starting with '/' that is not one of the three options is a file name.
struct TCommandLine {
    QStringList Files;   // in the order given
    QStringList Options; // the option arguments as given (for a restart)
    bool HasIni = false;
    QString Ini; // value of "ini"
    bool HasLang = false;
    QString Lang; // value of "lang"
    bool Portable = false;

    static TCommandLine Parse(const QStringList& arguments); // without argv[0]
};
