/*
 * Turns the argument list into a TCommandLine in one pass. Parse walks the arguments and sends
 * each "--" argument to ParseLong, each '-' or '/' argument to Classify, and everything else to
 * Files. Both kinds of option set the same ini, lang and portable fields and append to Options.
 * ParseLong also handles the publishing options, and through publishOnly and scopes it reports
 * what Parse checks after the loop. Errors go through Fail, which keeps only the first.
 */
#include "foundation/CommandLine.h"

namespace {

bool IsPrefixOf(const QString& name, const char* keyword) {
    // An empty name never matches, so a bare "-" or "-:x" names no option.
    return !name.isEmpty() && QString::fromLatin1(keyword).startsWith(name, Qt::CaseInsensitive);
}

enum class TOption { None, Ini, Lang, Portable };

TOption Classify(const QString& arg, QString& value) {
    // The leading '-' or '/' is dropped. "-ini:" yields an ini option with an empty value, while
    // "-portable:x" names neither ini nor lang and is ignored.
    const QString body = arg.mid(1);
    const qsizetype colon = body.indexOf(u':');
    if (colon < 0) return IsPrefixOf(body, "portable") ? TOption::Portable : TOption::None;
    const QString name = body.left(colon);
    value = body.mid(colon + 1);
    if (IsPrefixOf(name, "ini")) return TOption::Ini;
    if (IsPrefixOf(name, "lang")) return TOption::Lang;
    return TOption::None;
}

enum TLong {
    loHelp,
    loVersion,
    loNewInstance,
    loIni,
    loLang,
    loPortable,
    loPublish,
    loAll,
    loChanged,
    loFolder,
    loSync,
    loDryRun,
};

struct TLongDef {
    const char* Name;
    TLong Option;
    bool TakesValue;
};

const TLongDef LongOptions[] = {
    {"help", loHelp, false},
    {"version", loVersion, false},
    {"new-instance", loNewInstance, false},
    {"ini", loIni, true},
    {"lang", loLang, true},
    {"portable", loPortable, false},
    {"publish", loPublish, true},
    {"all", loAll, false},
    {"changed", loChanged, false},
    {"folder", loFolder, true},
    {"sync", loSync, false},
    {"dry-run", loDryRun, false},
};

// Parsing goes on after an error, so later arguments are still collected; Error is checked once
// Parse returns.
void Fail(TCommandLine& cl, TCommandLineError error, const QString& argument) {
    if (cl.Error != clOk) return; // the first error is the one to report
    cl.Error = error;
    cl.ErrorArgument = argument;
}

// Takes the long option at arguments[i] (and its value, which may be the next
// argument); returns the index of the last argument used.
qsizetype ParseLong(TCommandLine& cl, const QStringList& arguments, qsizetype i,
                    QStringList& publishOnly, int& scopes) {
    const QString& arg = arguments[i];
    const qsizetype eq = arg.indexOf(u'=');
    // Without '=', the whole rest is the name. Names must match a table entry exactly; prefixes
    // are not accepted here.
    const QString name = arg.mid(2, eq < 0 ? -1 : eq - 2);
    const TLongDef* def = nullptr;
    for (const TLongDef& d : LongOptions)
        if (name == QLatin1String(d.Name)) def = &d;
    if (!def) {
        Fail(cl, clUnknownOption, eq < 0 ? arg : arg.left(eq));
        return i;
    }
    const QString option = QStringLiteral("--") + name;
    QString value;
    if (def->TakesValue) {
        if (eq >= 0) {
            value = arg.mid(eq + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value whatever it looks like, so "--folder --sync"
            // sets the folder to "--sync". The returned index then makes Parse skip that argument.
            value = arguments[++i];
        } else {
            Fail(cl, clMissingValue, option);
            return i;
        }
        // "--ini=" or an empty next argument also counts as a missing value.
        if (value.isEmpty()) {
            Fail(cl, clMissingValue, option);
            return i;
        }
    } else if (eq >= 0) {
        Fail(cl, clUnexpectedValue, option);
        return i;
    }
    switch (def->Option) {
    case loHelp:
        cl.Help = true;
        break;
    case loVersion:
        cl.Version = true;
        break;
    case loNewInstance:
        cl.NewInstance = true;
        break;
    case loIni:
        cl.HasIni = true;
        cl.Ini = value;
        // Stored as one "--ini=value" argument even when the value came separately, so a restart
        // can pass Options straight back.
        cl.Options << QStringLiteral("--ini=") + value;
        break;
    case loLang:
        cl.HasLang = true;
        cl.Lang = value;
        cl.Options << QStringLiteral("--lang=") + value;
        break;
    case loPortable:
        cl.Portable = true;
        cl.Options << option;
        break;
    case loPublish:
        cl.Publish.Requested = true;
        cl.Publish.Project = value;
        break;
    case loAll:
        // The last scope given sets Scope. scopes counts them, so that more than one is reported
        // after the loop.
        cl.Publish.Scope = psAll;
        ++scopes;
        publishOnly << option;
        break;
    case loChanged:
        cl.Publish.Scope = psChanged;
        ++scopes;
        publishOnly << option;
        break;
    case loFolder:
        cl.Publish.Scope = psFolder;
        cl.Publish.Folder = value;
        ++scopes;
        publishOnly << option;
        break;
    case loSync:
        cl.Publish.Sync = true;
        publishOnly << option;
        break;
    case loDryRun:
        cl.Publish.DryRun = true;
        publishOnly << option;
        break;
    }
    return i;
}

} // namespace

TCommandLine TCommandLine::Parse(const QStringList& arguments) {
    TCommandLine cl;
    QStringList publishOnly;
    int scopes = 0;
    bool filesOnly = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Empty arguments are dropped everywhere, even after "--".
        if (arg.isEmpty()) continue;
        if (filesOnly) {
            cl.Files << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            filesOnly = true;
            continue;
        }
        if (arg.startsWith(QLatin1String("--"))) {
            i = ParseLong(cl, arguments, i, publishOnly, scopes);
            continue;
        }
        const QChar lead = arg[0];
        if (lead != u'-' && lead != u'/') {
            cl.Files << arg;
            continue;
        }
        QString value;
        const TOption option = Classify(arg, value);
        switch (option) {
        case TOption::Ini:
            cl.HasIni = true;
            cl.Ini = value;
            break;
        case TOption::Lang:
            cl.HasLang = true;
            cl.Lang = value;
            break;
        case TOption::Portable:
            cl.Portable = true;
            break;
        case TOption::None:
            // A '-' argument that names no option is dropped silently. Like the absolute path, it
            // does not reach Options.
            if (lead == u'/') cl.Files << arg; // an absolute path, not an option
            continue;
        }
        // Only recognised short options are kept, in the form given.
        cl.Options << arg;
    }
    // Fail keeps the first error, so any error from the loop wins, and then these checks apply in
    // this order. For example, "--all --changed" without --publish reports clPublishOnly with
    // "--all", not the scope conflict.
    if (!cl.Publish.Requested && !publishOnly.isEmpty())
        Fail(cl, clPublishOnly, publishOnly.first());
    if (scopes > 1) Fail(cl, clScopeConflict, QString());
    if (cl.Publish.Requested && !cl.Files.isEmpty()) Fail(cl, clFilesAndPublish, cl.Files.first());
    return cl;
}
