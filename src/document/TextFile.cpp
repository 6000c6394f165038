#include "document/TextFile.h"

#include "foundation/SafeFile.h"
#include "foundation/Utf16Sniff.h"
#include "foundation/Win1252.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

namespace TextFile {

namespace {

bool IsCont(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

// Length of the well-formed UTF-8 sequence at data[i], or 0 when malformed
// or cut off by the end of the block.
int WellFormedLength(const unsigned char* d, qsizetype i, qsizetype n) {
    const unsigned char b = d[i];
    auto have = [&](int k) { return i + k < n; };
    if (b >= 0xC2 && b <= 0xDF) return have(1) && IsCont(d[i + 1]) ? 2 : 0;
    if (b == 0xE0)
        return have(2) && d[i + 1] >= 0xA0 && d[i + 1] <= 0xBF && IsCont(d[i + 2]) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        return have(2) && IsCont(d[i + 1]) && IsCont(d[i + 2]) ? 3 : 0;
    if (b == 0xED)
        return have(2) && d[i + 1] >= 0x80 && d[i + 1] <= 0x9F && IsCont(d[i + 2]) ? 3 : 0;
    if (b == 0xF0)
        return have(3) && d[i + 1] >= 0x90 && d[i + 1] <= 0xBF && IsCont(d[i + 2]) &&
                       IsCont(d[i + 3])
                   ? 4
                   : 0;
    if (b >= 0xF1 && b <= 0xF3)
        return have(3) && IsCont(d[i + 1]) && IsCont(d[i + 2]) && IsCont(d[i + 3]) ? 4 : 0;
    if (b == 0xF4)
        return have(3) && d[i + 1] >= 0x80 && d[i + 1] <= 0x8F && IsCont(d[i + 2]) &&
                       IsCont(d[i + 3])
                   ? 4
                   : 0;
    return 0;
}

constexpr auto DecoderFlags =
    QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

} // namespace

TDetection DetectEncoding(const QByteArray& bytes) {
    const qsizetype n = std::min(bytes.size(), DetectionLimit);
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) return {seUTF8, 3};
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] < 0x80) continue;
        if (WellFormedLength(d, i, n) > 0) return {seUTF8, 0};
        break;
    }
    if (n >= 2 && d[0] == 0xFF && d[1] == 0xFE) return {seUTF16LE, 2};
    if (n >= 2 && d[0] == 0xFE && d[1] == 0xFF) return {seUTF16BE, 2};
    // Read as ANSI, such a file shows its first letter and a NUL after each.
    const QByteArrayView head(bytes.constData(), n);
    if (LooksLikeUtf16WithoutMark(head, false)) return {seUTF16LE, 0};
    if (LooksLikeUtf16WithoutMark(head, true)) return {seUTF16BE, 0};
    return {seAnsi, 0};
}

QString Decode(const QByteArray& bytes, TSynEncoding encoding, qsizetype skip, bool* invalid) {
    const QByteArrayView view = QByteArrayView(bytes).sliced(std::min(skip, bytes.size()));
    bool bad = false;
    QString text;
    switch (encoding) {
    case seAnsi:
        text = Win1252::Decode(view.data(), view.size());
        break;
    case seUTF8: {
        // The mark was skipped already: a second one is text and must survive.
        QStringDecoder dec(QStringDecoder::Utf8, DecoderFlags);
        text = dec(view);
        bad = dec.hasError();
        break;
    }
    case seUTF16LE:
    case seUTF16BE: {
        QStringDecoder dec(encoding == seUTF16LE ? QStringDecoder::Utf16LE
                                                 : QStringDecoder::Utf16BE,
                           DecoderFlags);
        text = dec(view);
        bad = dec.hasError() || (view.size() % 2) != 0;
        break;
    }
    }
    if (invalid) *invalid = bad;
    return text;
}

QByteArray Encode(const QString& text, TSynEncoding encoding, bool withBom, qsizetype* unmappable) {
    QByteArray out;
    if (unmappable) *unmappable = 0;
    switch (encoding) {
    case seAnsi:
        return Win1252::Encode(text, unmappable);
    case seUTF8:
        if (withBom) out = QByteArray("\xEF\xBB\xBF", 3);
        out += text.toUtf8();
        return out;
    case seUTF16LE:
    case seUTF16BE: {
        const qsizetype bom = withBom ? 2 : 0;
        out.resize(bom + text.size() * 2);
        char* dst = out.data();
        if (withBom) {
            dst[0] = encoding == seUTF16LE ? '\xFF' : '\xFE';
            dst[1] = encoding == seUTF16LE ? '\xFE' : '\xFF';
        }
        if (encoding == seUTF16LE)
            qToLittleEndian<quint16>(text.utf16(), text.size(), dst + bom);
        else
            qToBigEndian<quint16>(text.utf16(), text.size(), dst + bom);
        return out;
    }
    }
    return out;
}

qsizetype CountUnmappable(const QString& text, TSynEncoding encoding) {
    if (encoding != seAnsi) return 0;
    qsizetype n = 0;
    Win1252::Encode(text, &n);
    return n;
}

QString NormalizeLineBreaks(const QString& text, TLineBreak* style) {
    const qsizetype n = text.size();
    // The style most breaks of the file use; a tie goes to the one seen first.
    qsizetype counts[4] = {0, 0, 0, 0};
    qsizetype first[4] = {n, n, n, n};
    const QChar* s = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        int kind = -1;
        const char16_t c = s[i].unicode();
        if (c == u'\r') {
            kind = (i + 1 < n && s[i + 1] == u'\n') ? lbCRLF : lbCR;
            if (kind == lbCRLF) ++i;
        } else if (c == u'\n') {
            kind = lbLF;
        } else if (c == 0x2028) {
            kind = lbLineSeparator;
        }
        if (kind < 0) continue;
        if (counts[kind]++ == 0) first[kind] = i;
    }
    TLineBreak found = lbCRLF;
    for (int k : {lbCRLF, lbLF, lbCR, lbLineSeparator})
        if (counts[k] > counts[found] || (counts[k] == counts[found] && first[k] < first[found]))
            found = static_cast<TLineBreak>(k);
    if (style) *style = found;
    // U+2028 breaks lines only in a file that breaks its lines with it;
    // elsewhere it is a character of the line.
    const bool separatorBreaks = found == lbLineSeparator && counts[lbLineSeparator] > 0;
    if (counts[lbCRLF] == 0 && counts[lbCR] == 0 && !separatorBreaks) return text;
    QString out = text;
    QChar* d = out.data();
    qsizetype w = 0;
    for (qsizetype r = 0; r < n; ++r) {
        const char16_t c = d[r].unicode();
        if (c == u'\r') {
            if (r + 1 < n && d[r + 1] == u'\n') ++r;
            d[w++] = u'\n';
        } else if (c == 0x2028 && separatorBreaks) {
            d[w++] = u'\n';
        } else {
            d[w++] = d[r];
        }
    }
    out.truncate(w);
    return out;
}

QString ApplyLineBreaks(const QString& text, TLineBreak style) {
    switch (style) {
    case lbLF:
        return text;
    case lbCR: {
        QString t = text;
        t.replace(u'\n', u'\r');
        return t;
    }
    case lbLineSeparator: {
        QString t = text;
        t.replace(u'\n', QChar(0x2028));
        return t;
    }
    case lbCRLF:
    default: {
        QString t = text;
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return t;
    }
    }
}

TContent FromBytes(const QByteArray& bytes) {
    TContent c;
    const TDetection det = DetectEncoding(bytes);
    c.Encoding = det.Encoding;
    c.HadBom = det.BomLength > 0;
    c.Text = NormalizeLineBreaks(Decode(bytes, det.Encoding, det.BomLength, &c.InvalidBytes),
                                 &c.LineBreak);
    return c;
}

bool Read(const QString& fileName, TContent& content, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    content = FromBytes(bytes);
    return true;
}

bool Write(const QString& fileName, const QString& text, TSynEncoding encoding, bool withBom,
           TLineBreak style, QString* error) {
    const QByteArray bytes =
        Encode(ApplyLineBreaks(text, style), encoding, withBom && encoding != seAnsi);
    return SafeFile::WriteAtomically(fileName, bytes, error);
}

QString EncodingDisplayName(TSynEncoding encoding) {
    switch (encoding) {
    case seUTF8:
        return QStringLiteral("UTF-8");
    case seUTF16LE:
        return QStringLiteral("UTF-16LE");
    case seUTF16BE:
        return QStringLiteral("UTF-16BE");
    case seAnsi:
        return QStringLiteral("ANSI Latin 1");
    }
    return QString();
}

QString EncodingCharsetName(TSynEncoding encoding) {
    switch (encoding) {
    case seUTF8:
        return QStringLiteral("UTF-8");
    case seUTF16LE:
    case seUTF16BE:
        return QStringLiteral("UTF-16");
    case seAnsi:
        return QStringLiteral("ISO-8859-1");
    }
    return QString();
}

} // namespace TextFile
