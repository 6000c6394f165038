/*
 * Works out where the program keeps its configuration, log, language file, dictionary and data. It
 * starts from the executable's location, the command line and the environment folders. Compute
 * does the work from plain inputs, so tests can pass their own folders. ForThisProcess only
 * gathers those inputs from the running process. The free helpers for delimiters, extensions and
 * %NAME% expansion serve Compute and the Companion methods, which derive further names from
 * IniName. FindData and LocaleFolder look beside the executable first, then under a fixed
 * subfolder of its parent.
 */
#include "foundation/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

QString IncludeTrailingDelimiter(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/')) return folder;
    return folder + u'/';
}

QString ChangeFileExt(const QString& fileName, const QString& extension) {
    // The extension counts only when its dot comes after the last slash and is not the name's
    // first character: "/a/b.ini" gives "/a/b", while "/a/.quill" and "a.b/c" stay whole.
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = (dot > slash + 1) ? fileName.left(dot) : fileName;
    return extension.isEmpty() ? base : base + u'.' + extension;
}

QString ExpandEnvironment(const QString& text) {
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        // A % without a closing partner is copied unchanged, together with the rest of the text.
        const qsizetype start = text.indexOf(u'%', i);
        if (start < 0) break;
        const qsizetype end = text.indexOf(u'%', start + 1);
        if (end < 0) break;
        out += text.mid(i, start - i);
        const QString name = text.mid(start + 1, end - start - 1);
        // An unset variable or an empty name leaves "%NAME%" in the output as written. Scanning
        // resumes after its closing %, so that % never opens a new name: "%A%B%" with A unset
        // stays "%A%B%".
        if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            out += qEnvironmentVariable(name.toLocal8Bit().constData());
        } else {
            out += text.mid(start, end - start + 1);
        }
        i = end + 1;
    }
    out += text.mid(i);
    return out;
}

namespace {

QString ResolveIni(const QString& value, const QString& appPath) {
    QString name = value;
    // A name without an extension gets ".ini". An absolute name is kept, and any other name is
    // taken relative to the configuration folder.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".ini");
    if (name.startsWith(u'/')) return name;
    return appPath + name;
}

} // namespace

TAppPaths TAppPaths::Compute(const QString& executable, const TCommandLine& cl,
                             const QString& configHome, const QString& documentsFolder,
                             const QString& homeFolder) {
    TAppPaths p;
    const QFileInfo exe(executable);
    p.ProgramFolder = IncludeTrailingDelimiter(exe.absolutePath());
    p.ProgramBaseName = exe.completeBaseName();

    p.AppPath = p.ProgramFolder;
    if (!configHome.isEmpty()) {
        const QString candidate =
            IncludeTrailingDelimiter(configHome) + QLatin1String(MakerFolderName);
        // mkpath creates the vendor folder as a side effect. When it cannot be created or written,
        // the program folder stays the configuration folder.
        if (QDir().mkpath(candidate) && QFileInfo(candidate).isWritable())
            p.AppPath = IncludeTrailingDelimiter(candidate);
    }

    if (!documentsFolder.isEmpty() && QFileInfo(documentsFolder).isDir())
        p.UserPath = IncludeTrailingDelimiter(documentsFolder);
    else
        p.UserPath = IncludeTrailingDelimiter(homeFolder);

    p.IniName = cl.HasIni ? ResolveIni(cl.Ini, p.AppPath)
                          : p.AppPath + p.ProgramBaseName + QStringLiteral(".ini");
    p.LogName = ChangeFileExt(p.IniName, QStringLiteral("log"));

    if (cl.HasLang) {
        p.LangConfigName.clear();
    } else if (cl.Portable) {
        // Only here is %NAME% expanded in the given ini name before it is resolved. A portable run
        // without an ini option keeps the language file beside the executable, not in the
        // configuration folder.
        if (cl.HasIni)
            p.LangConfigName = ChangeFileExt(ResolveIni(ExpandEnvironment(cl.Ini), p.AppPath),
                                             QStringLiteral("cfg"));
        else
            p.LangConfigName = p.ProgramFolder + p.ProgramBaseName + QStringLiteral(".cfg");
    } else {
        p.LangConfigName = p.AppPath + p.ProgramBaseName + QStringLiteral(".cfg");
    }

    // A "dict" found in a data folder wins; otherwise the program folder's "dict/" is used even
    // when it does not exist.
    const QString dict = p.FindData(QStringLiteral("dict"));
    p.DictPath =
        IncludeTrailingDelimiter(dict.isEmpty() ? p.ProgramFolder + QStringLiteral("dict") : dict);
    return p;
}

TAppPaths TAppPaths::ForThisProcess(const TCommandLine& cl) {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString home = QDir::homePath();
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules require, and ~/.config is used
    // instead.
    if (configHome.isEmpty() || !configHome.startsWith(u'/'))
        configHome = home + QStringLiteral("/.config");
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return Compute(QCoreApplication::applicationFilePath(), cl, configHome, docs, home);
}

QString TAppPaths::Companion(const QString& extension) const {
    return ChangeFileExt(IniName, extension);
}

QString TAppPaths::Companion(const QString& suffix, const QString& extension) const {
    // The extension is stripped first: "/c/quill.ini" with "-HTML" and "hlt" gives
    // "/c/quill-HTML.hlt".
    return ChangeFileExt(IniName, QString()) + suffix + u'.' + extension;
}

QStringList TAppPaths::DataFolders() const {
    return {ProgramFolder,
            IncludeTrailingDelimiter(QDir::cleanPath(ProgramFolder + QStringLiteral("../") +
                                                     QLatin1String(QUILL_DATA_SUBDIR)))};
}

QString TAppPaths::FindData(const QString& relativeName) const {
    for (const QString& folder : DataFolders()) {
        const QString candidate = folder + relativeName;
        // The first existing candidate wins, file or folder, so a copy beside the executable
        // shadows the shared one.
        if (QFileInfo::exists(candidate)) return candidate;
    }
    return QString();
}

QString TAppPaths::LocaleFolder() const {
    const QString beside = ProgramFolder + QStringLiteral("locale");
    if (QFileInfo(beside).isDir()) return beside;
    // Unlike the data folders, this result has no trailing '/'.
    return QDir::cleanPath(ProgramFolder + QStringLiteral("../") +
                           QLatin1String(QUILL_LOCALE_SUBDIR));
}
