// The text macro file reader: whatever it reads, the writer writes so that
// the reader reads the same macros back (names, texts and their order).

#include "FuzzCheck.h"
#include "tools/Macros.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

using namespace Macros;

namespace {

// A lone surrogate of a UTF-16 file has no UTF-8 form: the file written in
// UTF-8 holds a replacement character there instead. A U+FEFF that begins a
// text is a character there (the file's own mark comes before the first
// name), so it must not be taken for a mark here either.
QString AsUtf8Can(const QString& s) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(s.toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<TMacro> first = ReadMacroFile(bytes);
    for (TMacro& m : first) {
        FUZZ_CHECK(!m.Text.isEmpty());
        // Lines are joined with CR LF; no other break is left in a text or a name.
        FUZZ_CHECK(!m.Name.contains(u'\r') && !m.Name.contains(u'\n'));
        FUZZ_CHECK(!QString(m.Text).remove(QStringLiteral("\r\n")).contains(u'\r'));
        FUZZ_CHECK(!m.Text.contains(QRegularExpression(QStringLiteral("[^\\r]\\n|^\\n"))));
        m.Name = AsUtf8Can(m.Name);
        m.Text = AsUtf8Can(m.Text);
    }
    // Only the last macro may come without a name.
    for (qsizetype i = 0; i + 1 < first.size(); ++i)
        FUZZ_CHECK(!first[i].Name.isEmpty());
    const QByteArray written = WriteMacroFile(first);
    FUZZ_CHECK(written.startsWith("\xEF\xBB\xBF"));
    FUZZ_CHECK(ReadMacroFile(written) == first);
    return 0;
}
