/*
 * Loads and saves the TLS certificate settings of section "Config" and turns the configured file
 * names into full paths of files that exist. Read takes the three names and the stored pass
 * phrase, then calls Resolve, which runs ResolveOne for each name over the data folders. Write
 * stores the names as they are and removes the pass phrase key when it is empty.
 */
#include "ftp/FtpSettings.h"

#include "foundation/AppPaths.h"
#include "foundation/IniFileUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString SectionConfig = QStringLiteral("Config");

// A blank name gives an empty path. Environment variables are expanded first. An absolute name is
// returned unchanged, but only if the file exists. A relative name is tried in each folder in
// order, and the first match is returned as an absolute path.
QString ResolveOne(const QString& name, const QStringList& folders) {
    if (name.trimmed().isEmpty()) return QString();
    const QString expanded = ExpandEnvironment(name.trimmed());
    if (QFileInfo(expanded).isAbsolute())
        return QFileInfo(expanded).isFile() ? expanded : QString();
    for (const QString& folder : folders) {
        const QString full = QDir(folder).filePath(expanded);
        if (QFileInfo(full).isFile()) return QFileInfo(full).absoluteFilePath();
    }
    return QString();
}

} // namespace

void TFtpTlsSettings::Read(const TUnicodeIniFile& ini, const TAppPaths& paths) {
    RootCertName = ini.ReadString(SectionConfig, QLatin1String(IniKeyTlsRootCert), RootCertName);
    ClientCertName =
        ini.ReadString(SectionConfig, QLatin1String(IniKeyTlsClientCert), ClientCertName);
    ClientKeyName = ini.ReadString(SectionConfig, QLatin1String(IniKeyTlsClientKey), ClientKeyName);
    // The default is empty, not the current value, so a configuration without this key clears any
    // pass phrase held before.
    KeyPasswordStored =
        ini.ReadString(SectionConfig, QLatin1String(IniKeyTlsKeyPassword), QString());
    Resolve(paths.DataFolders());
}

void TFtpTlsSettings::Write(TUnicodeIniFile& ini) const {
    ini.WriteString(SectionConfig, QLatin1String(IniKeyTlsRootCert), RootCertName);
    ini.WriteString(SectionConfig, QLatin1String(IniKeyTlsClientCert), ClientCertName);
    ini.WriteString(SectionConfig, QLatin1String(IniKeyTlsClientKey), ClientKeyName);
    // An empty pass phrase removes the key rather than writing an empty value.
    if (KeyPasswordStored.isEmpty())
        ini.DeleteKey(SectionConfig, QLatin1String(IniKeyTlsKeyPassword));
    else
        ini.WriteString(SectionConfig, QLatin1String(IniKeyTlsKeyPassword), KeyPasswordStored);
}

void TFtpTlsSettings::Resolve(const QStringList& dataFolders) {
    RootCertFile = ResolveOne(RootCertName, dataFolders);
    ClientCertFile = ResolveOne(ClientCertName, dataFolders);
    ClientKeyFile = ResolveOne(ClientKeyName, dataFolders);
}
