/*
 * Writes one of five kinds of file, in version 0 (marked "old") or 1 (marked "new"), through the
 * program's own writers, and returns their success flag. The content is large enough for a write
 * to take measurable time, and the version mark runs all through it, so a file cut off part-way
 * matches neither version. A kind outside the enum returns false.
 */
#include "CrashWriters.h"

#include "document/TextFile.h"
#include "foundation/IniFileUtils.h"
#include "keyboard/KeyFile.h"
#include "projects/ProjectInfo.h"
#include "tools/Macros.h"

#include <QFile>

namespace CrashWriters {

bool Write(TKind kind, const QString& fileName, int version) {
    const QString mark = version ? QStringLiteral("new") : QStringLiteral("old");
    switch (kind) {
    case ckDocument: {
        QString text;
        text.reserve(1 << 20);
        // The loop grows the text until it holds at least 1 << 20 = 1,048,576 UTF-16 units, with
        // the mark in every line.
        for (int i = 0; text.size() < (1 << 20); ++i)
            text += QStringLiteral("<p>%1 line %2 \u00e9\u00e8 \u0151</p>\n").arg(mark).arg(i);
        return TextFile::Write(fileName, text, seUTF8, true, lbCRLF, nullptr);
    }
    case ckConfiguration: {
        auto ini = TUnicodeIniFile::CreateForWrite(fileName, true);
        // 200 sections of 20 keys give 4,000 entries; the return value is UpdateFile's result.
        for (int s = 0; s < 200; ++s)
            for (int k = 0; k < 20; ++k)
                ini.WriteString(QStringLiteral("Section%1").arg(s), QStringLiteral("Key%1").arg(k),
                                QStringLiteral("%1 %2 %3").arg(mark).arg(s).arg(k));
        return ini.UpdateFile();
    }
    case ckProject: {
        TProjectInfo project(fileName);
        project.ProjName = mark;
        project.ProjPath = QStringLiteral("/srv/web/") + mark + u'/';
        for (int i = 0; i < 2000; ++i)
            project.FileList.push_back(
                TTextFileInfo{QStringLiteral("%1/page%2.html").arg(mark).arg(i), TTextProps{}});
        project.Changed = true;
        // Both directions of the codec return the string unchanged.
        const TPasswordCodec codec{[](const QString& s) { return s; },
                                   [](const QString& s) { return s; }};
        return ProjectFile::Write(project, codec, nullptr);
    }
    case ckMacros: {
        // The macro file sits beside the configuration and takes its name.
        QList<Macros::TMacro> macros;
        for (int i = 0; i < 500; ++i)
            macros.push_back({QStringLiteral("%1 macro %2").arg(mark).arg(i),
                              QStringLiteral("<p>%1 text %2</p>\r\n#line").arg(mark).arg(i)});
        // "x.mac" becomes "x.ini", and any other name gets ".ini" added, so the reference "/0"
        // becomes "/0.ini". When the macro file that SaveMacros writes has a different name, it is
        // moved onto fileName, replacing any earlier copy.
        const QString ini =
            (fileName.endsWith(QStringLiteral(".mac")) ? fileName.chopped(4) : fileName) +
            QStringLiteral(".ini");
        if (!Macros::SaveMacros(ini, macros, nullptr)) return false;
        // The reference copies have names of their own.
        const QString written = Macros::MacroFileName(ini);
        if (written == fileName) return true;
        QFile::remove(fileName);
        return QFile::rename(written, fileName);
    }
    case ckKeys: {
        // Every stroke differs between the versions, the count too.
        TKeyStrokes strokes;
        // Version 1 writes 2,001 strokes instead of 2,000, shifts the first field by one step in
        // its cycle of 26 and uses 4 instead of 1 in the second field.
        for (int i = 0; i < 2000 + version; ++i)
            strokes.push_back(TKeyStroke{static_cast<uint16_t>(0x41 + (i + version) % 26),
                                         static_cast<uint16_t>(version ? 4 : 1), 0, 0,
                                         static_cast<uint16_t>(1002 + i)});
        return KeyFile::Write(fileName, strokes, nullptr);
    }
    }
    return false;
}

} // namespace CrashWriters
