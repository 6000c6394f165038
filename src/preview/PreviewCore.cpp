/*
 * Holds the steps of the HTML preview and reference windows that do not depend on a window: naming
 * and writing the temporary preview file, and turning an address or a size text into a usable
 * form. It also loads and saves the windows' stored placement in the "Preview" and "Reference" ini
 * sections. A template document goes through a temporary copy that ExpandTemplate turns into the
 * preview file. On load, stored widths and heights are clamped to 100..16384.
 */
#include "preview/PreviewCore.h"

#include "foundation/AppPaths.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "projects/HtmlTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace Preview {

namespace {
const QString PreviewSection = QStringLiteral("Preview");
const QString ReferenceSection = QStringLiteral("Reference");
// The largest accepted side, shared by ParseSizeText and the placement loaders.
constexpr int MaxSide = 16384;
} // namespace

QString PreviewFileName(const QString& programBaseName, const QString& documentName, bool hasFile,
                        const QString& htmPath) {
    // A saved document gets its preview file in its own folder: program "quill" and
    // "/work/site/a.html" give "/work/site/~quill.html".
    const QString folder = hasFile ? QFileInfo(documentName).absolutePath() : htmPath;
    return IncludeTrailingDelimiter(QDir::fromNativeSeparators(folder)) + u'~' + programBaseName +
           QStringLiteral(".html");
}

bool IsTemplateName(const QString& documentName) {
    return QFileInfo(documentName).suffix().compare(QLatin1String("htt"), Qt::CaseInsensitive) == 0;
}

bool WritePreviewFile(const QString& previewFile, const TPreviewSource& source, bool expandTemplate,
                      QString* error) {
    // Writes directly unless the caller asks for expansion and the document is also a template.
    if (!(expandTemplate && source.IsTemplate))
        return TextFile::Write(previewFile, source.Text, source.Encoding, source.UseBom,
                               source.LineBreak, error);
    const QString copy = ChangeFileExt(previewFile, QStringLiteral("htmp"));
    if (!TextFile::Write(copy, source.Text, source.Encoding, source.UseBom, source.LineBreak,
                         error))
        return false;
    // The expansion writes "<base>.html" beside the copy, which is the preview file.
    const QString expanded = ExpandTemplate(copy);
    // The copy and the backup are removed whether or not the expansion succeeded.
    QFile::remove(copy);
    QFile::remove(previewFile + QStringLiteral(".bak"));
    // An empty result from ExpandTemplate is the only sign of failure.
    if (expanded.isEmpty()) {
        if (error) *error = Tr("Error in HTT template");
        return false;
    }
    return true;
}

QString NormalizeAddress(const QString& address) {
    const QString a = address.trimmed();
    // An empty text, and anything with a scheme, pass through unchanged.
    if (a.isEmpty() || a.contains(QLatin1String("://"))) return a;
    QString path = a;
    path.replace(u'\\', u'/');
    return QUrl::fromLocalFile(QDir::cleanPath(path)).toString();
}

bool ParseSizeText(const QString& text, QSize* size) {
    // At most six digits per side, so toInt cannot overflow; " 800 X 600 " matches.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,6})\\s*[xX]\\s*(\\d{1,6})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return false;
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    // The range check comes after parsing: "0x480" and "20000x100" both fail.
    if (w < 1 || h < 1 || w > MaxSide || h > MaxSide) return false;
    // A null `size` only validates the text.
    if (size) *size = QSize(w, h);
    return true;
}

QString SizeText(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QStringList PresetSizes() {
    return {QStringLiteral("640x480"), QStringLiteral("800x600"), QStringLiteral("1024x768"),
            QStringLiteral("1280x960")};
}

bool SameDocument(const QString& shown, const QString& returned) {
    // The comparison is case-sensitive, and two empty names never count as the same document.
    return !shown.isEmpty() && shown == returned;
}

void TPreviewPlacement::Load(const TUnicodeIniFile& ini) {
    // Each read falls back to the current value, so a missing key keeps the default. Left and Top
    // are not clamped, while a stored width of 50 becomes 100.
    Left = ini.ReadInteger(PreviewSection, QStringLiteral("Left"), Left);
    Top = ini.ReadInteger(PreviewSection, QStringLiteral("Top"), Top);
    Width =
        std::clamp(ini.ReadInteger(PreviewSection, QStringLiteral("Width"), Width), 100, MaxSide);
    Height =
        std::clamp(ini.ReadInteger(PreviewSection, QStringLiteral("Height"), Height), 100, MaxSide);
    // The delay is held within 0..60000 milliseconds.
    LiveDelay = std::clamp(ini.ReadInteger(PreviewSection, QStringLiteral("LiveDelay"), LiveDelay),
                           0, 60000);
}

void TPreviewPlacement::Save(TUnicodeIniFile& ini) const {
    ini.WriteInteger(PreviewSection, QStringLiteral("Left"), Left);
    ini.WriteInteger(PreviewSection, QStringLiteral("Top"), Top);
    ini.WriteInteger(PreviewSection, QStringLiteral("Width"), Width);
    ini.WriteInteger(PreviewSection, QStringLiteral("Height"), Height);
    ini.WriteInteger(PreviewSection, QStringLiteral("LiveDelay"), LiveDelay);
}

void TReferencePlacement::Load(const TUnicodeIniFile& ini) {
    Left = ini.ReadInteger(ReferenceSection, QStringLiteral("Left"), Left);
    Top = ini.ReadInteger(ReferenceSection, QStringLiteral("Top"), Top);
    Width =
        std::clamp(ini.ReadInteger(ReferenceSection, QStringLiteral("Width"), Width), 100, MaxSide);
    Height = std::clamp(ini.ReadInteger(ReferenceSection, QStringLiteral("Height"), Height), 100,
                        MaxSide);
    State = ini.ReadInteger(ReferenceSection, QStringLiteral("State"), State);
    // Any state other than 0, 1 or 2 is read as normal.
    if (State < 0 || State > 2) State = 0;
}

void TReferencePlacement::Save(TUnicodeIniFile& ini) const {
    ini.WriteInteger(ReferenceSection, QStringLiteral("Left"), Left);
    ini.WriteInteger(ReferenceSection, QStringLiteral("Top"), Top);
    ini.WriteInteger(ReferenceSection, QStringLiteral("Width"), Width);
    ini.WriteInteger(ReferenceSection, QStringLiteral("Height"), Height);
    ini.WriteInteger(ReferenceSection, QStringLiteral("State"), State);
}

THtmlHelp EffectiveHelpMode(int storedMode, const QString& refPath) {
    switch (storedMode) {
    case hhChm:
    case hhHtml:
        // The help file and HTML modes need an existing regular file; a directory or a missing
        // path turns the reference off.
        return QFileInfo(refPath).isFile() ? static_cast<THtmlHelp>(storedMode) : hhOff;
    case hhWiki:
        // The wiki mode needs no local path and is kept as stored.
        return hhWiki;
    default:
        // Unknown stored numbers fall back to off.
        return hhOff;
    }
}

bool StartBrowserProgram(const QString& program, const QString& fileName) {
    if (program.isEmpty()) return false;
    // The file name is passed as one entry of the argument list; the result is false when the
    // process cannot be started.
    return QProcess::startDetached(program, {fileName});
}

} // namespace Preview
