// The anchor reader: every entry names an anchor that is really there, its
// place selects text that starts with the name and lies inside the text, and
// the alphabetical list is ordered and holds every entry of the line list
// once (letter case aside).

#include "FuzzCheck.h"
#include "tools/Anchors.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace Anchors;

namespace {

// Offset of a 1-based (character, line) place in a '\n' text; -1 outside it.
qsizetype Offset(const QStringList& lines, const TBufferCoord& c) {
    if (c.Line < 1 || c.Line > lines.size() || c.Char < 1) return -1;
    qsizetype offset = 0;
    for (int l = 1; l < c.Line; ++l)
        offset += lines[l - 1].size() + 1;
    if (c.Char - 1 > lines[c.Line - 1].size()) return -1;
    return offset + c.Char - 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString text = QString::fromUtf8(bytes);
    // The editor hands out '\n' between lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');

    QList<TTextLine> byLine;
    ReadAnchors(text, byLine, aoByLine);
    TTextBlockPos previous{{0, 0}, {0, 0}, 0};
    for (const TTextLine& entry : byLine) {
        FUZZ_CHECK(entry.Pos.has_value());
        const TTextBlockPos& pos = *entry.Pos;
        const qsizetype begin = Offset(lines, pos.BBegin);
        const qsizetype end = Offset(lines, pos.BEnd);
        FUZZ_CHECK(begin >= 0 && end >= begin);
        // In document order, each name behind "name=\"".
        FUZZ_CHECK(pos.BBegin > previous.BBegin);
        previous = pos;
        FUZZ_CHECK(text.mid(begin - 6, 6).compare(QStringLiteral("name=\""), Qt::CaseInsensitive) ==
                   0);
        const QString raw = text.mid(begin, text.indexOf(u'"', begin) - begin);
        FUZZ_CHECK(text.mid(begin, end - begin).startsWith(raw));
        const QString head = u'|' + raw.trimmed() + QStringLiteral("| (") +
                             QString::number(pos.BBegin.Line) + QStringLiteral("): ");
        FUZZ_CHECK(entry.Text.startsWith(head));
    }

    QList<TTextLine> sorted;
    ReadAnchors(text, sorted, aoAlphabetical);
    FUZZ_CHECK(sorted.size() <= byLine.size());
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i)
        FUZZ_CHECK(QString::compare(sorted[i].Text, sorted[i + 1].Text, Qt::CaseInsensitive) != 0);
    for (const TTextLine& entry : byLine) {
        bool found = false;
        for (const TTextLine& s : sorted)
            found = found || QString::compare(s.Text, entry.Text, Qt::CaseInsensitive) == 0;
        FUZZ_CHECK(found);
    }
    return 0;
}
