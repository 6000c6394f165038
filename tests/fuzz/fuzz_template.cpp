// The HTML template expander: any text expands without a crash and gives no
// more lines than it has; a template made of definitions and placeholders
// expands each placeholder to its value.

#include "FuzzCheck.h"
#include "projects/HtmlTemplate.h"

#include <cstddef>
#include <cstdint>

namespace {

QString AsciiUpper(QString s) {
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return s;
}

bool PlainWord(const QString& s) {
    if (s.isEmpty() || s.size() > 40) return false;
    // These start or end the block of definitions.
    if (s.startsWith(QLatin1String("-->")) ||
        s.startsWith(QLatin1String("<!--"), Qt::CaseInsensitive))
        return false;
    for (QChar c : s)
        if (c.unicode() <= 0x20 || c == u'=' || c == u']' || c == u'[' || c == u'/' || c == u'%' ||
            c.isSpace() || c.category() == QChar::Other_Format ||
            c.category() == QChar::Other_Surrogate)
            return false;
    return true;
}

// Input after the first 0xFF: name 0xFF value 0xFF name 0xFF value ...
void CheckMadeTemplate(const QByteArray& bytes) {
    QList<QByteArray> parts = bytes.split('\xFF');
    if (parts.size() < 3) return;
    parts.removeFirst();
    QStringList lines{QStringLiteral("<!-- #var")};
    QStringList body;
    QStringList expected;
    QStringList seen;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = QString::fromUtf8(parts[i]);
        const QString value = QString::fromUtf8(parts[i + 1]);
        if (!PlainWord(name) || !(value.isEmpty() || PlainWord(value))) continue;
        if (seen.contains(name.toLower())) continue; // the first definition wins
        seen << name.toLower();
        lines << name + QStringLiteral(" = ") + value + QStringLiteral("  // note");
        body << QStringLiteral("<p>[%") + AsciiUpper(name) + QStringLiteral("]</p>");
        expected << QStringLiteral("<p>") + value + QStringLiteral("</p>");
    }
    lines << QStringLiteral("-->");
    lines += body;
    const TTemplateResult result = ExpandTemplateLines(lines);
    FUZZ_CHECK(result.HeaderFound);
    FUZZ_CHECK(result.Lines == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    const TTemplateResult result = ExpandTemplateLines(lines);
    FUZZ_CHECK(result.Lines.size() <= lines.size());
    if (!result.HeaderFound) FUZZ_CHECK(result.Lines.isEmpty());
    CheckMadeTemplate(bytes);
    return 0;
}
