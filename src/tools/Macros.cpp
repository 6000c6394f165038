/*
 * Converts text macros between their list form and the .mac file, and carries out the macro
 * panel's commands on a TMacroList, without a window. WriteMacroFile and ReadMacroFile are paired:
 * the writer escapes '#' so the reader can tell name lines from text lines. ToMacroText and
 * ToEditorText move text between the CR LF form a macro keeps and the '\n' form an editor takes.
 * The commands reach the user only through TMacroPrompts, and they move FSelected together with
 * FItems so that the selection stays a valid index, or -1 on an empty list.
 */
#include "tools/Macros.h"

#include "document/EditorBuffer.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"

#include <QCollator>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace Macros {

// A dot counts only when it lies after the last '/'. "conf/app.ini" gives "conf/app.mac", while
// "a.b/cfg" has no extension and gives "a.b/cfg.mac".
QString MacroFileName(const QString& iniName) {
    const qsizetype slash = iniName.lastIndexOf(u'/');
    const qsizetype dot = iniName.lastIndexOf(u'.');
    const QString base = dot > slash ? iniName.left(dot) : iniName;
    return base + QStringLiteral(".mac");
}

// Each text is expected in CR LF form, as ToMacroText leaves it. A lone '\n' is removed, so it
// does not break the line.
QByteArray WriteMacroFile(const QList<TMacro>& macros) {
    QString out;
    for (const TMacro& m : macros) {
        QString text = m.Text;
        // Tracing "a\r\nb": it becomes "a\rb", then "a\rb\r", which splits into "a", "b", "".
        // Dropping the last piece leaves two lines. An empty text still writes one empty line.
        text.remove(u'\n');
        text += u'\r';
        QStringList lines = text.split(u'\r');
        lines.removeLast(); // the last CR ends the last line
        // A blank keeps a name that starts with '#' from reading as text; the
        // reader trims it away.
        out += (m.Name.startsWith(u'#') ? QStringLiteral("# ") : QStringLiteral("#")) + m.Name;
        out += QStringLiteral("\r\n");
        for (const QString& line : std::as_const(lines)) {
            // Otherwise a CSS rule "#main {" or a "#!" line would start a new macro.
            if (line.startsWith(u'#')) out += u'#';
            out += line;
            out += QStringLiteral("\r\n");
        }
    }
    // A UTF-8 byte order mark comes first, which DecodeMacroFile recognises on reading.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

namespace {

// The byte order mark picks the decoder and is cut off before decoding. Without one the bytes are
// read as UTF-8.
QString DecodeMacroFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8).decode(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    return QStringDecoder(QStringDecoder::Utf8).decode(bytes);
}

// Any of CR LF, CR or LF ends a line, so "a\r\n\r\nb\n" gives "a", "", "b".
QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // A break at the very end ends the last line; it starts no empty one.
    if (start < n) lines.append(text.mid(start));
    return lines;
}

} // namespace

QList<TMacro> ReadMacroFile(const QByteArray& bytes) {
    QList<TMacro> macros;
    TMacro current;
    bool hasLines = false;
    for (const QString& line : SplitLines(DecodeMacroFile(bytes))) {
        // A line starting with a single '#' starts a new macro. A line starting with "##" is text
        // with one '#' removed, which undoes the doubling done by WriteMacroFile.
        if (line.startsWith(u'#') && !line.startsWith(QLatin1String("##"))) {
            // The finished macro is kept only if it has both a name and some text.
            if (!current.Name.isEmpty() && !current.Text.isEmpty()) macros.append(current);
            // Trimming removes the blank that WriteMacroFile puts in front of a name beginning
            // with '#'.
            current = TMacro{line.mid(1).trimmed(), QString()};
            hasLines = false;
            continue;
        }
        const QString text = line.startsWith(u'#') ? line.mid(1) : line;
        // hasLines, not the text being empty, decides whether a separator goes in. This keeps
        // leading empty lines: the lines "" and "b" give "\r\nb".
        if (hasLines) current.Text += QStringLiteral("\r\n");
        current.Text += text;
        hasLines = true;
    }
    // The last macro is kept when its text is not empty, even if it has no name.
    if (!current.Text.isEmpty()) macros.append(current);
    return macros;
}

QList<TMacro> LoadMacros(const QString& iniName) {
    QFile file(MacroFileName(iniName));
    // A missing file and a failed read both return an empty list, with no message to the user.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {};
    return ReadMacroFile(bytes);
}

bool SaveMacros(const QString& iniName, const QList<TMacro>& macros, QString* error) {
    return SafeFile::WriteAtomically(MacroFileName(iniName), WriteMacroFile(macros), error);
}

// The extra sixteenth reserves room for CRs added before bare LFs. For example, "a\nb\rc\r\nd"
// becomes "a\r\nb\r\nc\r\nd".
QString ToMacroText(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += QStringLiteral("\r\n");
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString ToEditorText(const QString& macroText) {
    QString out = macroText;
    // CR LF has to be replaced before lone CRs. Done the other way round, each CR LF would become
    // two line breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

TMacroList::TMacroList(QList<TMacro> macros) : FItems(std::move(macros)) {
    // A list that is not empty starts with its first macro selected.
    FSelected = FItems.isEmpty() ? -1 : 0;
}

// An index out of range leaves the selection as it was.
void TMacroList::Select(int index) {
    if (index >= 0 && index < Count()) FSelected = index;
}

QString TMacroList::SelectedText() const {
    return FSelected >= 0 ? FItems[FSelected].Text : QString();
}

int TMacroList::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (QString::compare(FItems[i].Name, name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStringList TMacroList::SortedNames() const {
    QStringList names;
    for (const TMacro& m : FItems)
        names << m.Name;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The collator sorts by the locale's rules and ignores letter case, so the order can differ
    // from a plain code-point sort.
    std::sort(names.begin(), names.end(), collator);
    return names;
}

namespace {

bool HasSelection(TEditorBuffer* doc) {
    return doc && doc->SelAvail();
}

QString ReplaceQuestion(const QString& name) {
    return FormatSafe(Tr("Replace text macro \"%s\"?"), {name});
}

} // namespace

bool TMacroList::New(TEditorBuffer* doc, TMacroPrompts& prompts) {
    if (!HasSelection(doc)) return false;
    QString name;
    if (!prompts.AskName(Tr("New text macro"), Tr("Description:"), name, SortedNames()))
        return false;
    name = name.trimmed();
    // A macro without a name would not come back from the file.
    if (name.isEmpty()) return false;
    const QString text = ToMacroText(doc->SelText());
    const int existing = IndexOf(name);
    if (existing < 0) {
        FItems.append(TMacro{name, text});
        FSelected = Count() - 1;
        return true;
    }
    // The existing macro is selected and shown before the question. The result is true even when
    // the user says No, because the selection has changed.
    FSelected = existing;
    prompts.ShowSelected();
    if (!prompts.Confirm(ReplaceQuestion(name))) return true;
    FItems[existing] = TMacro{name, text};
    return true;
}

bool TMacroList::ReplaceWithSelection(TEditorBuffer* doc, TMacroPrompts& prompts) {
    if (!HasSelection(doc)) return false;
    // With no macros there is nothing to replace, so the selection becomes a new macro instead.
    if (FItems.isEmpty()) return New(doc, prompts);
    if (FSelected < 0) return false;
    if (!prompts.Confirm(ReplaceQuestion(FItems[FSelected].Name))) return false;
    FItems[FSelected].Text = ToMacroText(doc->SelText());
    return true;
}

bool TMacroList::Insert(TEditorBuffer* doc) const {
    if (!doc || FSelected < 0) return false;
    // The macro's CR LF breaks become '\n' before the text goes into the document.
    doc->SetSelText(ToEditorText(FItems[FSelected].Text));
    return true;
}

bool TMacroList::Rename(TMacroPrompts& prompts) {
    if (FSelected < 0) return false;
    QString name = FItems[FSelected].Name;
    if (!prompts.AskName(Tr("Rename text macro"), Tr("New description:"), name, {})) return false;
    FItems[FSelected].Name = name;
    return true;
}

bool TMacroList::Delete(TMacroPrompts& prompts) {
    if (FSelected < 0) return false;
    if (!prompts.Confirm(FormatSafe(Tr("Delete text macro \"%s\"?"), {FItems[FSelected].Name})))
        return false;
    FItems.removeAt(FSelected);
    // The selection stays at the same index, or moves to the new last macro. Deleting index 2 of
    // three selects index 1, and deleting the only macro leaves -1.
    FSelected = std::min(FSelected, Count() - 1);
    return true;
}

bool TMacroList::MoveUp() {
    if (FSelected <= 0) return false;
    FItems.swapItemsAt(FSelected, FSelected - 1);
    --FSelected;
    return true;
}

bool TMacroList::MoveDown() {
    // Nothing moves when there is no selection or the selected macro is already last.
    if (FSelected < 0 || FSelected + 1 >= Count()) return false;
    FItems.swapItemsAt(FSelected, FSelected + 1);
    ++FSelected;
    return true;
}

// Text typed into the preview may use any break style; it is stored in CR LF form.
void TMacroList::SetSelectedText(const QString& text) {
    if (FSelected >= 0) FItems[FSelected].Text = ToMacroText(text);
}

} // namespace Macros
