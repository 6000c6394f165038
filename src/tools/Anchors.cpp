/*
 * Finds anchor start tags of the form <a name="..."> in text and turns each into an entry "|name|
 * (line): link text" with the position of its tag. Scan collects the files of the requested scope,
 * reads each in turn and keeps only files that have anchors. It reports progress after each file
 * and stops at the stop flag or at the first read error. The remaining helpers map file names to
 * tree node text and back, build the status line and lay out the exported list.
 */
#include "tools/Anchors.h"

#include "document/TextFile.h"
#include "foundation/AppPaths.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "tools/FileSearch.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace Anchors {

namespace {

// A null flag means the scan is never stopped.
bool Stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// Offsets at which the lines of a text begin.
class TLineIndex {
public:
    explicit TLineIndex(const QString& text) {
        FStarts.push_back(0);
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == u'\n') FStarts.push_back(i + 1);
    }
    TBufferCoord CoordOf(qsizetype offset) const {
        const auto it = std::upper_bound(FStarts.begin(), FStarts.end(), offset) - 1;
        return {static_cast<int>(offset - *it + 1), static_cast<int>(it - FStarts.begin() + 1)};
    }

private:
    std::vector<qsizetype> FStarts;
};

// The name of an entry "|name| (5): text"; a name holding "| (" is cut there,
// which only changes where such an entry sorts.
QStringView NameKey(const QString& entry) {
    // The search begins at 1, after the leading '|'. For example, "|top| (5): Intro" gives "top".
    const qsizetype end = entry.indexOf(QLatin1String("| ("), 1);
    return end < 0 ? QStringView(entry) : QStringView(entry).sliced(1, end - 1);
}

// By name, then by the rest of the entry (so the same name sorts by its line
// number as text), letter case ignored.
bool EntryLess(const QString& a, const QString& b) {
    const int byName = NameKey(a).compare(NameKey(b), Qt::CaseInsensitive);
    if (byName != 0) return byName < 0;
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// In line order entries are appended as found and duplicates stay. In alphabetical order each
// entry is inserted at its sorted place and dropped when it equals, ignoring case, the entry found
// at that place.
void AddEntry(QList<TTextLine>& entries, TTextLine entry, TAnchorOrder order) {
    if (order == aoByLine) {
        entries.append(std::move(entry));
        return;
    }
    const auto at = std::lower_bound(
        entries.begin(), entries.end(), entry.Text,
        [](const TTextLine& line, const QString& text) { return EntryLess(line.Text, text); });
    if (at != entries.end() && QString::compare(at->Text, entry.Text, Qt::CaseInsensitive) == 0)
        return;
    entries.insert(at, std::move(entry));
}

} // namespace

// Drops tags, turns line breaks and no-break spaces into spaces, and trims the result. For
// example, "<b>Intro</b>\nPart" gives "Intro Part".
QString LinkText(QStringView between) {
    QString out;
    out.reserve(between.size());
    for (qsizetype i = 0; i < between.size(); ++i) {
        const QChar c = between[i];
        if (c == u'<') {
            const qsizetype close = between.indexOf(u'>', i + 1);
            // A tag that never closes takes the rest with it.
            if (close < 0) break;
            i = close;
            continue;
        }
        if (c == u'\n' || c == u'\r' || c.unicode() == 0xA0)
            out += u' ';
        else
            out += c;
    }
    return out.trimmed();
}

// Matches "<a" in any case, then blanks or tabs, then name=" in any case. A name in single quotes
// or with spaces around '=' is not found.
void ReadAnchors(const QString& text, QList<TTextLine>& entries, TAnchorOrder order) {
    const TLineIndex lines(text);
    const qsizetype n = text.size();
    const QLatin1String nameIs("name=\"");
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(QLatin1String("<a"), from, Qt::CaseInsensitive);
        if (at < 0) return;
        qsizetype q = at + 2;
        while (q < n && (text[q] == u' ' || text[q] == u'\t'))
            ++q;
        if (!QStringView(text).sliced(q).startsWith(nameIs, Qt::CaseInsensitive)) {
            // This is not a name anchor, so the search goes on right after "<a".
            from = at + 2;
            continue;
        }
        const qsizetype begin = q + nameIs.size();
        from = begin;
        const qsizetype quote = text.indexOf(u'"', begin);
        if (quote < 0) continue;
        const qsizetype tagEnd = text.indexOf(u'>', quote + 1);
        QString link;
        TTextBlockPos pos;
        pos.BBegin = lines.CoordOf(begin);
        if (tagEnd < 0) {
            // A start tag that never closes runs to the end of the text.
            pos.BEnd = lines.CoordOf(text.size());
        } else {
            // The selection runs from the name's first character to the last character before the
            // tag's '>'.
            pos.BEnd = lines.CoordOf(tagEnd - 1);
            // The link text reaches only to the first "</a>" after the tag; without one it stays
            // empty.
            const qsizetype close = text.indexOf(QLatin1String("</a>"), tagEnd + 1);
            if (close >= 0)
                link = LinkText(QStringView(text).sliced(tagEnd + 1, close - tagEnd - 1));
        }
        const QString name = text.mid(begin, quote - begin).trimmed();
        QString entry = u'|' + name + QStringLiteral("| (") + QString::number(pos.BBegin.Line) +
                        QStringLiteral("): ") + link;
        AddEntry(entries, TTextLine{std::move(entry), pos}, order);
    }
}

bool ReadAnchorsFromFile(const QString& fileName, QList<TTextLine>& entries, TAnchorOrder order,
                         QString* error) {
    TextFile::TContent content;
    QString message;
    if (!TextFile::Read(fileName, content, &message)) {
        if (error) *error = message;
        return false;
    }
    ReadAnchors(content.Text, entries, order);
    return true;
}

QString EntryWithoutMarks(const QString& entry) {
    QString out = entry;
    out.remove(u'|');
    return out;
}

// Takes the text before the first '(' and trims it, so "|top| (5): Intro" gives "top". A name
// holding '(' is cut there.
QString AnchorNameOf(const QString& entry) {
    const QString plain = EntryWithoutMarks(entry);
    const qsizetype paren = plain.indexOf(u'(');
    return (paren < 0 ? plain : plain.left(paren)).trimmed();
}

QString FileNodeText(const QString& fileName, const QString& projectFolder) {
    if (projectFolder.isEmpty()) return fileName;
    const QString folder = IncludeTrailingDelimiter(projectFolder);
    // A file inside the folder shows its relative part, for example "/p/a.htm" under "/p" gives
    // "a.htm". Any other file keeps its full name.
    if (fileName.startsWith(folder) && fileName.size() > folder.size())
        return fileName.mid(folder.size());
    return fileName;
}

QString ResolveFileNode(const QString& nodeText, const QString& projectFolder) {
    // Text starting with '/' is treated as a full path and kept as it is.
    if (nodeText.startsWith(u'/') || projectFolder.isEmpty()) return nodeText;
    return IncludeTrailingDelimiter(projectFolder) + nodeText;
}

bool IsScannedFile(const QString& fileName) {
    const QString ext = FileSearch::ExtensionOf(fileName);
    // Any extension that begins with "htm", in any case, is scanned, such as htm or html.
    return ext.startsWith(QLatin1String("htm"), Qt::CaseInsensitive);
}

QStringList CollectFiles(const TScanRequest& request, const std::atomic<bool>* stop) {
    QStringList files;
    // An active-file scan takes at most the first given file. Open-files scans filter the given
    // list, and only project scans search the folder.
    if (request.Scope != asProject) {
        QStringList source = request.Files;
        if (request.Scope == asActiveFile && source.size() > 1) source = source.mid(0, 1);
        for (const QString& name : source)
            if (IsScannedFile(name)) files.append(name);
        return files;
    }
    // A missing project folder, or one that is not a directory, yields no files.
    if (request.ProjectFolder.isEmpty() || !QFileInfo(request.ProjectFolder).isDir()) return files;
    QList<TTextInfo> list;
    FileSearch::CollectFiles(request.ProjectFolder, QString(), list, true,
                             FileSearch::FilterForTypes(QStringLiteral("htm*")), stop);
    for (const TTextInfo& info : list)
        if (IsScannedFile(info.FText)) files.append(info.FText);
    return files;
}

// Names that no longer exist or are directories are skipped but still count toward progress. A
// read error ends the scan and keeps the files read before it. Files without anchors count in
// FilesScanned but are not listed.
TScanSummary Scan(const TScanRequest& request,
                  const std::function<void(int index, int count)>& progress,
                  const std::atomic<bool>* stop) {
    TScanSummary summary;
    const QStringList files = CollectFiles(request, stop);
    if (Stopped(stop)) {
        summary.Cancelled = true;
        return summary;
    }
    const int count = static_cast<int>(files.size());
    for (int i = 0; i < count; ++i) {
        if (Stopped(stop)) {
            summary.Cancelled = true;
            break;
        }
        const QString& name = files[i];
        const QFileInfo info(name);
        if (info.exists() && !info.isDir()) {
            TScannedFile file;
            QString error;
            if (!ReadAnchorsFromFile(name, file.Entries, request.Order, &error)) {
                summary.Error = error;
                summary.ErrorFile = name;
                break;
            }
            ++summary.FilesScanned;
            if (!file.Entries.isEmpty()) {
                file.FileName = name;
                file.NodeText = FileNodeText(name, request.ProjectFolder);
                summary.Anchors += static_cast<int>(file.Entries.size());
                summary.Files.append(std::move(file));
            }
        }
        if (progress) progress(i, count);
    }
    return summary;
}

QString SummaryText(const TScanSummary& summary) {
    // Cancellation wins even when part of the result was found.
    if (summary.Cancelled) return Tr("Searching was cancelled!");
    if (!summary.Files.isEmpty())
        return FormatSafe(Tr("%u anchor(s) found in %u file(s)!"),
                          {summary.Anchors, static_cast<int>(summary.Files.size())});
    return Tr("Found no anchors");
}

// Gives an underlined project line, the directory, an underlined heading, then each file's node
// text with its entries without the '|' marks. Files are separated by blank lines, and every line
// ends in CR LF, the last one too, in UTF-8.
QByteArray ExportText(const QString& projectName, const QString& projectFolder,
                      const QList<TScannedFile>& files) {
    QStringList lines;
    const QString project = Tr("Project: ") + projectName;
    lines << project << QString(project.size(), u'=');
    lines << Tr("Directory: ") + projectFolder << QString();
    const QString heading = Tr("Local anchors:");
    lines << heading << QString(heading.size(), u'-');
    for (qsizetype f = 0; f < files.size(); ++f) {
        if (f > 0) lines << QString();
        lines << QStringLiteral("  ") + Tr("File: ") + files[f].NodeText;
        for (const TTextLine& entry : files[f].Entries)
            lines << QStringLiteral("    -> ") + EntryWithoutMarks(entry.Text);
    }
    QString text = lines.join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    return text.toUtf8();
}

} // namespace Anchors
