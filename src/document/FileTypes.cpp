/*
 * Describes the seven document types and derives per-type editor settings from them. FileTypeInfo
 * indexes a fixed table by the enum value, and the section, description and default-property
 * helpers read from it. FileTypeOfExtension consults the editable extension lists in a
 * TEditPropertiesTable, not the built-in defaults.
 */
#include "document/FileTypes.h"

#include "foundation/Gettext.h"

#include <QFileInfo>

namespace {

// Each entry's position must equal its Type value, because FileTypeInfo indexes this array by the
// enum.
const std::array<TFileTypeInfo, FileTypeCount> TypeTable = {{
    {ftHtml, "HTML", N_("HTML document"), "html,htm,htt", "*.html;*.htm;*.htt", "html", true, true},
    {ftCss, "CSS", N_("Central style sheet"), "css", "*.css", "css", true, false},
    {ftJs, "JS", N_("Javascript"), "js", "*.js", "js", true, false},
    {ftPhp, "PHP", N_("PHP file"), "php", "*.php", "php", true, false},
    {ftVbs, "VBS", N_("Visual Basic script"), "vbs", "*.vbs", "vbs", true, false},
    {ftPerl, "PL", N_("Perl script"), "pl", "*.pl", "pl", true, false},
    {ftText, "Text", N_("Text document"), "txt", "*.txt", "txt", false, true},
}};

} // namespace

const TFileTypeInfo& FileTypeInfo(TFileTypes type) {
    // The assert guards the index only in debug builds; in release an out-of-range value indexes
    // past the array.
    Q_ASSERT(type >= ftHtml && type <= ftText);
    return TypeTable[static_cast<size_t>(type)];
}

QString FileTypeSection(TFileTypes type) {
    return QString::fromLatin1(FileTypeInfo(type).Section);
}

QString FileTypeDescription(TFileTypes type) {
    return Tr(FileTypeInfo(type).Description);
}

// Only the type, highlighting, extension list and background come from the arguments; every other
// field keeps the TSynEditProperties defaults.
TSynEditProperties DefaultEditProperties(TFileTypes type, TColorInt windowColor) {
    TSynEditProperties p;
    const TFileTypeInfo& info = FileTypeInfo(type);
    p.FileType = type;
    p.Highlight = info.HighlightDefault;
    p.Types = QString::fromLatin1(info.DefaultTypes);
    p.BgColor = windowColor;
    return p;
}

// Only the last suffix counts ("a.tar.gz" gives "gz"). "Index.HTM" gives "htm", which the default
// HTML list "html,htm,htt" holds, so the result is ftHtml; "README" has no suffix and gives
// ftText.
TFileTypes FileTypeOfExtension(const QString& fileName, const TEditPropertiesTable& props) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (!ext.isEmpty()) {
        for (int t = ftHtml; t <= ftText; ++t) {
            const QStringList list =
                props[static_cast<size_t>(t)].Types.split(u',', Qt::SkipEmptyParts);
            for (const QString& e : list)
                if (e.trimmed() == ext) return static_cast<TFileTypes>(t);
        }
    }
    return ftText;
}

// Empty parts are dropped, so "a,,b" becomes "a,b" and an empty or all-blank list becomes "".
QString NormalizeExtensionList(const QString& list) {
    QStringList out;
    for (const QString& part : list.split(u',')) {
        const QString e = part.trimmed().toLower();
        if (!e.isEmpty()) out << e;
    }
    return out.join(u',');
}
