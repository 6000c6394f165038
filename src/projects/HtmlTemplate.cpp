/*
 * Turns an HTML template into a page. ExpandTemplateLines scans the lines in three states
 * (preamble, definitions, body): it collects "name = value" definitions under lower-case names and
 * replaces "[%name]" placeholders in body lines. ExpandTemplate reads or receives the template
 * text and splits it into lines. It then expands them and encodes the page in the template's
 * encoding and line-break style. The page is written through a pending temporary file that is
 * committed in one step. Before that commit, any existing page is linked or copied to
 * "<name>.html.bak".
 */
#include "projects/HtmlTemplate.h"

#include "document/TextFile.h"
#include "foundation/AppPaths.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ReportIndent = 8;

// Every control character and the space count as blank, so a tab is one character of indent.
bool IsBlank(QChar c) {
    return c.unicode() <= 0x20;
}

// Leading blanks (tabs count one) and the text without blanks at both ends.
QStringView TrimLine(QStringView line, int* indent) {
    // An all-blank line gives an empty view, with an indent equal to its full length.
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && IsBlank(line[begin]))
        ++begin;
    while (end > begin && IsBlank(line[end - 1]))
        --end;
    *indent = static_cast<int>(begin);
    return line.sliced(begin, end - begin);
}

QString Trimmed(QStringView text) {
    int unused = 0;
    return TrimLine(text, &unused).toString();
}

using TDefinitions = QHash<QString, QString>; // name in lower case -> value

// A line without "=" becomes a name with an empty value. Names are lowered before the lookup and
// the first definition wins, so "Title = x" after "title = y" is ignored.
void AddDefinition(QStringView line, TDefinitions& definitions) {
    QString name;
    QString value;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        name = line.toString();
    } else {
        name = Trimmed(line.first(eq));
        QStringView rest = line.sliced(eq + 1);
        const qsizetype comment = rest.indexOf(u"//");
        if (comment >= 0) rest = rest.first(comment);
        value = Trimmed(rest);
    }
    name = name.toLower();
    if (!definitions.contains(name)) definitions.insert(name, value);
}

// The scan goes left to right and never rescans an inserted value, so a value containing "[%x]" is
// copied literally.
QString ExpandPlaceholders(QStringView text, const TDefinitions& definitions) {
    QString out;
    out.reserve(text.size());
    for (;;) {
        const qsizetype open = text.indexOf(u"[%");
        if (open < 0) break;
        // The name runs to the first "]" after "[%", so "[%a[%b]" looks up "a[%b".
        const qsizetype close = text.indexOf(u']', open + 2);
        if (close < 0) break; // an unterminated placeholder stays as written
        const auto found =
            definitions.constFind(text.sliced(open + 2, close - open - 2).toString().toLower());
        if (found != definitions.constEnd()) {
            out += text.first(open);
            out += *found;
        } else {
            // An unknown name is kept verbatim with its brackets, so "[%missing]" stays in the
            // page.
            out += text.first(close + 1);
        }
        text = text.sliced(close + 1);
    }
    out += text;
    return out;
}

QString SystemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

// Lines before the header are dropped. A later "<!-- #var" line starts collecting definitions
// again and keeps the earlier ones. Blank lines survive only in the body, as empty lines.
TTemplateResult ExpandTemplateLines(const QStringList& lines) {
    enum TState { stPreamble, stDefinitions, stBody };
    TState state = stPreamble;
    TDefinitions definitions;
    TTemplateResult result;
    for (const QString& source : lines) {
        int indent = 0;
        const QStringView line = TrimLine(source, &indent);
        if (line.isEmpty()) {
            if (state == stBody) result.Lines.append(QString());
            continue;
        }
        if (line.startsWith(u"<!-- #var", Qt::CaseInsensitive)) {
            state = stDefinitions;
            result.HeaderFound = true;
            continue;
        }
        switch (state) {
        case stPreamble:
            break;
        case stDefinitions:
            if (line.startsWith(u"-->"))
                state = stBody;
            else
                AddDefinition(line, definitions);
            break;
        case stBody:
            // Indentation is rebuilt as one space per leading blank, so a tab becomes a single
            // space.
            result.Lines.append(QString(indent, u' ') + ExpandPlaceholders(line, definitions));
            break;
        }
    }
    return result;
}

QString ExpandTemplate(const QString& templateFile, TTemplateReporter* reporter, QString* error) {
    if (error) error->clear();
    const QFileInfo info(templateFile);
    // A missing template or a directory gives an empty result, with no report and no error text.
    if (!info.exists() || info.isDir()) return QString();
    TextFile::TContent content;
    QString reason;
    if (!TextFile::Read(info.absoluteFilePath(), content, &reason)) {
        if (reporter) {
            const QString text =
                FormatSafe(Tr("Processing HTML template: %s"), {info.absoluteFilePath()});
            reporter->ShowAction(text);
            reporter->Log(text, ReportIndent);
        }
        if (error) *error = reason;
        return QString();
    }
    return ExpandTemplate(templateFile, content, reporter, error);
}

QString ExpandTemplate(const QString& templateFile, const TextFile::TContent& content,
                       TTemplateReporter* reporter, QString* error) {
    if (error) error->clear();
    const QString fileName = QFileInfo(templateFile).absoluteFilePath();
    if (reporter) {
        const QString text = FormatSafe(Tr("Processing HTML template: %s"), {fileName});
        reporter->ShowAction(text);
        reporter->Log(text, ReportIndent);
    }
    auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return QString();
    };
    QString reason;
    // A final line break ends the last line; it does not start an empty one.
    QStringList lines = content.Text.split(u'\n');
    // "a\nb\n" splits into "a", "b", "" and the trailing empty part is dropped. An empty text
    // stays as one empty line.
    if (lines.size() > 1 && lines.constLast().isEmpty()) lines.removeLast();

    const TTemplateResult result = ExpandTemplateLines(lines);
    // Without a header nothing is written; the case is only reported as a status and `error` stays
    // empty.
    if (!result.HeaderFound) {
        if (reporter) {
            const QString text = FormatSafe(Tr("No header found in HTML template: %s"), {fileName});
            reporter->ShowStatus(text);
            reporter->Log(text, ReportIndent);
        }
        return QString();
    }

    QString text;
    for (const QString& line : result.Lines) {
        text += line;
        text += u'\n';
    }
    // A byte order mark is written again only if the template had one and is not seAnsi.
    const QByteArray bytes =
        TextFile::Encode(TextFile::ApplyLineBreaks(text, content.LineBreak), content.Encoding,
                         content.HadBom && content.Encoding != seAnsi);

    const QString htmlName = ChangeFileExt(fileName, QStringLiteral("html"));
    const QString backupName = htmlName + QStringLiteral(".bak");

    // The new page is written beside the old one under a short name of its
    // own (a page name may be as long as the system allows) and put in place
    // in one step.
    const QFileInfo oldHtml(htmlName);
    SafeFile::TPendingFile temp;
    // The new page gets the permissions of the page it replaces (of the
    // template for a first page), not the temporary file's private ones.
    struct stat st {};
    // `st` holds the existing page's mode, or the template's mode when there is no page yet.
    const bool hadPage = ::stat(QFile::encodeName(htmlName).constData(), &st) == 0;
    if (!hadPage) ::stat(QFile::encodeName(fileName).constData(), &st);
    // The file is opened as 0600 so the content stays private until fchmod sets the final mode.
    if (!temp.Open(htmlName, 0600, &reason) || !temp.Write(bytes, &reason)) return fail(reason);
    // Only the permission bits are copied: a page at 0644 gives a new page at 0644.
    if (::fchmod(temp.Handle(), st.st_mode & 07777) != 0) return fail(SystemError(errno));

    const QByteArray html = QFile::encodeName(htmlName);
    const QByteArray backup = QFile::encodeName(backupName);
    // isSymLink also catches a dangling link, which exists() reports as missing.
    if (oldHtml.exists() || oldHtml.isSymLink()) {
        // ENOENT only means there was no earlier backup.
        if (::unlink(backup.constData()) != 0 && errno != ENOENT) return fail(SystemError(errno));
        // The old page stays in place until the new one replaces it in one step.
        if (::link(html.constData(), backup.constData()) != 0) {
            QFile old(htmlName);
            if (!old.copy(backupName)) return fail(old.errorString());
        }
    }
    // Until this commit the old page stays untouched, so a failure at any earlier step leaves it
    // as it was.
    if (!temp.Commit(&reason)) return fail(reason);
    return htmlName;
}
