#include "document/HeaderCharset.h"

#include "document/TextFile.h"

namespace HeaderCharset {

std::optional<TRange> Find(const QString& text) {
    static const QString attribute = QStringLiteral("http-equiv=\"Content-Type\"");
    const qsizetype a = text.indexOf(attribute, 0, Qt::CaseInsensitive);
    if (a < 0) return std::nullopt;
    const qsizetype c =
        text.indexOf(QStringLiteral("charset"), a + attribute.size(), Qt::CaseInsensitive);
    if (c < 0) return std::nullopt;
    const qsizetype eq = text.indexOf(u'=', c + 7);
    if (eq < 0) return std::nullopt;
    const qsizetype quote = text.indexOf(u'"', eq + 1);
    if (quote < 0) return std::nullopt;
    return TRange{eq + 1, quote};
}

std::optional<TRange> FindCssCharset(const QString& text) {
    qsizetype pos = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    static const QString rule = QStringLiteral("@charset");
    if (QStringView(text).sliced(pos).left(rule.size()) != rule) return std::nullopt;
    pos += rule.size();
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t'))
        ++pos;
    if (pos >= text.size() || (text[pos] != u'"' && text[pos] != u'\'')) return std::nullopt;
    const QChar quote = text[pos];
    const qsizetype end = text.indexOf(quote, pos + 1);
    const qsizetype lineEnd = text.indexOf(u'\n', pos + 1);
    if (end < 0 || (lineEnd >= 0 && lineEnd < end)) return std::nullopt;
    return TRange{pos + 1, end};
}

TSynEncoding EncodingOf(const QString& text) {
    const auto range = Find(text);
    if (!range) return seAnsi;
    const QString value = text.mid(range->Start, range->End - range->Start);
    for (TSynEncoding e : {seUTF8, seUTF16LE, seUTF16BE, seAnsi})
        if (value.compare(TextFile::EncodingCharsetName(e), Qt::CaseInsensitive) == 0) return e;
    return seAnsi;
}

} // namespace HeaderCharset
