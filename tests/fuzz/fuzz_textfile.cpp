// The document reader: a file that loads without replaced bytes saves back
// to the same bytes, when all its line breaks are of one style. Checked on
// the raw input and on the input's text written in each encoding and
// line-break style, with and without a byte order mark.

#include "FuzzCheck.h"
#include "document/TextFile.h"

#include <cstddef>
#include <cstdint>

using namespace TextFile;

namespace {

// Breaks of more than one style are all written in the file's main style,
// so only files of one style can come back unchanged.
bool OneBreakStyle(const QString& text) {
    bool crlf = false, cr = false, lf = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            crlf = true;
            ++i;
        } else if (text[i] == u'\r') {
            cr = true;
        } else if (text[i] == u'\n') {
            lf = true;
        }
    }
    const int kinds = int(crlf) + int(cr) + int(lf);
    TLineBreak style;
    NormalizeLineBreaks(text, &style);
    // U+2028 is the style only where it breaks more lines than the others.
    return style == lbLineSeparator ? kinds == 0 : kinds <= 1;
}

void CheckBytes(const QByteArray& bytes) {
    const TContent c = FromBytes(bytes);
    if (c.InvalidBytes) return;
    const TDetection d = DetectEncoding(bytes);
    const QString decoded = Decode(bytes, d.Encoding, d.BomLength);
    if (!OneBreakStyle(decoded)) return;
    const QByteArray saved =
        Encode(ApplyLineBreaks(c.Text, c.LineBreak), c.Encoding, c.HadBom && c.Encoding != seAnsi);
    FUZZ_CHECK(saved == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckBytes(bytes);
    if (bytes.isEmpty()) return 0;
    // The first byte picks a style; the rest is text with '\n' for breaks.
    const auto pick = static_cast<unsigned char>(bytes[0]);
    const auto style = static_cast<TLineBreak>(pick % 4);
    const QString text = QString::fromUtf8(bytes.sliced(1));
    for (TSynEncoding encoding : {seUTF8, seUTF16LE, seUTF16BE, seAnsi}) {
        for (bool bom : {false, true}) {
            QString body = text;
            body.remove(u'\r');
            // In a file broken by U+2028 every U+2028 is a break; elsewhere
            // it is a character that must survive.
            if (style == lbLineSeparator) body.remove(QChar(0x2028));
            CheckBytes(Encode(ApplyLineBreaks(body, style), encoding, bom && encoding != seAnsi));
        }
    }
    return 0;
}
