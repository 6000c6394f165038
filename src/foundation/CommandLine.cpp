#include "foundation/CommandLine.h"

namespace {

bool IsPrefixOf(const QString& name, const char* keyword) {
    return !name.isEmpty() && QString::fromLatin1(keyword).startsWith(name, Qt::CaseInsensitive);
}

enum class TOption { None, Ini, Lang, Portable };

TOption Classify(const QString& arg, QString& value) {
    const QString body = arg.mid(1);
    const qsizetype colon = body.indexOf(u':');
    if (colon < 0) return IsPrefixOf(body, "portable") ? TOption::Portable : TOption::None;
    const QString name = body.left(colon);
    value = body.mid(colon + 1);
    if (IsPrefixOf(name, "ini")) return TOption::Ini;
    if (IsPrefixOf(name, "lang")) return TOption::Lang;
    return TOption::None;
}

} // namespace

TCommandLine TCommandLine::Parse(const QStringList& arguments) {
    TCommandLine cl;
    for (const QString& arg : arguments) {
        if (arg.isEmpty()) continue;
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
            if (lead == u'/') cl.Files << arg; // an absolute path, not an option
            continue;
        }
        cl.Options << arg;
    }
    return cl;
}
