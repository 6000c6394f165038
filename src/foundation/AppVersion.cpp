#include "foundation/AppVersion.h"

#include "foundation/Gettext.h"
#include "foundation/QuillVersion.h"

#include <QStringList>

namespace AppVersion {

QString ShortVersion(const QString& version) {
    const QStringList parts = version.split(u'.');
    // "6.4" and "6.4.0" come back unchanged; only a fourth part and beyond are dropped.
    if (parts.size() <= 3) return version;
    return parts.mid(0, 3).join(u'.');
}

QString VersionText(const QString& version) {
    return Tr("Version") + u' ' + ShortVersion(version);
}

QString ProgVers(const QString& version) {
    return QStringLiteral(" (") + VersionText(version) + u')';
}

QString SplashCopyright(const QString& copyright) {
    QString text = copyright;
    text.replace(QStringLiteral(", "), QStringLiteral("\n    "));
    return text;
}

QString ProgramVersion() {
    return QStringLiteral(QUILL_VERSION_STRING);
}

QString ProgramName() {
    const QString name = QStringLiteral(QUILL_PROGRAM_NAME);
    // An empty name from the build falls back to "Quill".
    return name.isEmpty() ? QStringLiteral("Quill") : name;
}

QString Copyright() {
    return QStringLiteral(QUILL_COPYRIGHT);
}

} // namespace AppVersion
