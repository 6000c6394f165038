/*
 * Builds the texts the command line prints: the help page, the version line and the message for a
 * wrong command line. The option and exit-status tables hold untranslated message ids marked with
 * N_, and Tr translates them only when HelpText assembles the page, so the tables can be static
 * while the language is chosen at run time. HelpText appends sections in a fixed order: the usage
 * lines, the general options, the publishing options with the password note, then the exit
 * statuses.
 */
#include "shell/CommandLineHelp.h"

#include "foundation/AppVersion.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "shell/HeadlessPublish.h"

namespace {

// One row of the option list. Syntax is printed exactly as stored. Text is a message id that is
// translated when it is printed.
struct TOptionHelp {
    const char* Syntax; // as typed, never translated
    const char* Text;
};

// The rows under "Options:". The leading spaces of the long-only options indent them below the
// entries that also have a "/" form.
const TOptionHelp GeneralOptions[] = {
    {"/ini:NAME, --ini=NAME", N_("use another configuration file")},
    {"/lang:CODE, --lang=CODE", N_("user interface language for this run (en, de, hu)")},
    {"/portable, --portable", N_("keep the language setting beside the configuration file")},
    {"    --new-instance", N_("open a window of its own, also when Quill already runs")},
    {"    --help", N_("show this help and exit")},
    {"    --version", N_("show the version and exit")},
};

const TOptionHelp PublishOptions[] = {
    {"    --publish PROJECT", N_("publish a project (its name or its .prj file)")},
    {"    --changed", N_("send the new and changed files (the default)")},
    {"    --all", N_("send all files of the project")},
    {"    --folder DIR", N_("send the new and changed files of any type in DIR")},
    {"    --sync", N_("then delete what is gone locally at the destination")},
    {"    --dry-run", N_("only list what would be sent and deleted")},
};

struct TExitHelp {
    TPublishExit Code;
    const char* Text;
};

// Printed in this order, each as its numeric value through int(e.Code), so the list follows the
// table and not the numeric order.
const TExitHelp ExitCodes[] = {
    {peOk, N_("success")},
    {peError, N_("another error (no such project, a refused destination, stopped)")},
    {peUsage, N_("wrong use of the command line")},
    {peConnection, N_("no connection to the server")},
    {peLogin, N_("the login was refused, or no password was given")},
    {peCertificate, N_("the server's certificate was refused")},
    {pePartial, N_("only part of the files could be sent or deleted")},
};

// Each row is two spaces, the syntax, two spaces and the translated text. The syntax is padded
// with spaces to 26 characters, because a negative field width makes QString::arg pad on the
// right. A longer syntax is not cut and pushes its text further right.
void AddOptions(QString& text, const TOptionHelp* begin, const TOptionHelp* end) {
    for (const TOptionHelp* o = begin; o != end; ++o)
        text += QStringLiteral("  %1  %2\n").arg(QLatin1String(o->Syntax), -26).arg(Tr(o->Text));
}

} // namespace

namespace CommandLineHelp {

QString HelpText() {
    QString text;
    text += Tr("Usage: quill [OPTION]... [FILE]...") + u'\n';
    text += Tr("  or:  quill --publish PROJECT [--all | --changed | --folder DIR] [--sync] "
               "[--dry-run]") +
            u'\n';
    text += Tr("Edit web pages, style sheets and scripts, and publish projects.") + u'\n';
    text += Tr("When Quill already runs with the same configuration, the files open there.") +
            QStringLiteral("\n\n");
    text += Tr("Options:") + u'\n';
    AddOptions(text, std::begin(GeneralOptions), std::end(GeneralOptions));
    text += u'\n' + Tr("Publishing without a window:") + u'\n';
    AddOptions(text, std::begin(PublishOptions), std::end(PublishOptions));
    text += Tr("The FTP password comes from QUILL_FTP_PASSWORD when the project stores none.") +
            QStringLiteral("\n\n");
    text += Tr("Exit status:") + u'\n';
    for (const TExitHelp& e : ExitCodes)
        text += QStringLiteral("  %1  %2\n").arg(int(e.Code)).arg(Tr(e.Text));
    return text;
}

QString VersionText() {
    return QStringLiteral("Quill ") + AppVersion::ProgramVersion() + u'\n' +
           AppVersion::Copyright() + u'\n';
}

// Returns an empty string for clOk, so a caller can print the result unconditionally. Each other
// case puts the offending argument in quotes. clScopeConflict names no argument because the clash
// is between two options. The result is a "quill: " line followed by a hint line, and each line
// ends in a newline.
QString ErrorText(const TCommandLine& cl) {
    const QString arg = cl.ErrorArgument;
    QString what;
    switch (cl.Error) {
    case clOk:
        return QString();
    case clUnknownOption:
        what = FormatSafe(Tr("unknown option '%s'"), {arg});
        break;
    case clMissingValue:
        what = FormatSafe(Tr("option '%s' needs a value"), {arg});
        break;
    case clUnexpectedValue:
        what = FormatSafe(Tr("option '%s' takes no value"), {arg});
        break;
    case clPublishOnly:
        what = FormatSafe(Tr("option '%s' belongs to --publish"), {arg});
        break;
    case clScopeConflict:
        what = Tr("--all, --changed and --folder exclude each other");
        break;
    case clFilesAndPublish:
        what = FormatSafe(Tr("--publish opens no files: '%s'"), {arg});
        break;
    }
    return QStringLiteral("quill: ") + what + u'\n' +
           Tr("Try 'quill --help' for more information.") + u'\n';
}

} // namespace CommandLineHelp
