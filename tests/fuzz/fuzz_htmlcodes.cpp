// The character reference table reader: whatever a table file holds, every
// entry line lands in a group, the lookups answer only with what the file
// says, and decoding references with the table never lengthens a text. A
// table made of names and codes looks every one of them up again.

#include "FuzzCheck.h"
#include "authoring/EntityCoding.h"
#include "authoring/HtmlCharTable.h"
#include "foundation/IniFileUtils.h"

#include <cstddef>
#include <cstdint>

namespace {

bool IsEntryLine(QStringView line) {
    line = line.trimmed();
    return line.size() >= 2 && line[0] != u'#' && line.count(u'|') >= 2;
}

bool NamedWithCode(const THtmlCharTable& table, const QString& name, char32_t code, bool isoOnly) {
    for (const THtmlCharGroup& group : table.Groups()) {
        if (isoOnly && group.GroupName() != table.IsoName()) continue;
        for (const THtmlChar& c : group.Chars())
            if (c.Name == name) return c.Value == code;
    }
    return false;
}

void CheckTable(const QString& text) {
    THtmlCharTable table;
    table.ParseCharList(text);
    qsizetype entryLines = 0;
    for (QStringView line : QStringView(text).split(u'\n'))
        if (IsEntryLine(line)) ++entryLines;
    qsizetype entries = 0;
    for (const THtmlCharGroup& group : table.Groups()) {
        FUZZ_CHECK(group.Count() > 0);
        entries += group.Count();
        for (const THtmlChar& c : group.Chars()) {
            FUZZ_CHECK(c.Value <= 0x10FFFF && !(c.Value >= 0xD800 && c.Value <= 0xDFFF));
            // The lookup list answers with the first entry of that name.
            FUZZ_CHECK(NamedWithCode(table, c.Name, table.GetUnicodeChar(c.Name), false));
            const QString iso = table.GetHtmlName(c.Value);
            if (!iso.isEmpty()) {
                FUZZ_CHECK(c.Value != 0);
                FUZZ_CHECK(!table.IsoName().isNull());
            }
        }
    }
    FUZZ_CHECK(entries == entryLines);
    FUZZ_CHECK(table.IsEmpty() == (entries == 0));
    const QString decoded =
        DecodeEntities(text, [&table](const QString& n) { return table.GetUnicodeChar(n); });
    FUZZ_CHECK(decoded.size() <= text.size());
}

// Input after the first 0xFF: name 0xFF code 0xFF name 0xFF code ...
void CheckMadeTable(const QByteArray& bytes) {
    QList<QByteArray> parts = bytes.split('\xFF');
    if (parts.size() < 3) return;
    parts.removeFirst();
    QString text = QStringLiteral("##Made\n");
    QList<QPair<QString, int>> made;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name;
        for (char c : parts[i])
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                name += QLatin1Char(c);
        if (name.isEmpty() || name.size() > 8) continue;
        name = u'&' + name + u';';
        bool seen = false;
        for (const auto& m : made)
            seen = seen || m.first == name;
        if (seen) continue;
        uint32_t bits = 0;
        for (char c : parts[i + 1].left(4))
            bits = bits * 256 + static_cast<unsigned char>(c);
        const int code = static_cast<int>(32 + bits % 0xD000); // outside the surrogates
        made.append({name, code});
        text += QStringLiteral("Desc|") + name + u'|' + QString::number(code) + u'\n';
    }
    THtmlCharTable table;
    table.ParseCharList(text);
    for (const auto& [name, code] : made) {
        FUZZ_CHECK(table.GetIsoChar(name) == static_cast<char32_t>(code));
        FUZZ_CHECK(table.GetUnicodeChar(name) == static_cast<char32_t>(code));
        FUZZ_CHECK(!table.GetHtmlName(static_cast<char32_t>(code)).isEmpty());
        const QString decoded = DecodeEntities(
            u'x' + name + u'x', [&table](const QString& n) { return table.GetIsoChar(n); });
        FUZZ_CHECK(decoded == u'x' + CodeToString(static_cast<char32_t>(code)) + u'x');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckTable(DecodeSettingsText(bytes));
    CheckMadeTable(bytes);
    return 0;
}
