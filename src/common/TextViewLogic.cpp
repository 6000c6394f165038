/*
 * Stateless helpers for the text viewer. They keep the code page table, decode file bytes with a
 * chosen code page and fall back to UTF-8, and encode text for saving. They also find marker
 * strings in either direction, build the line status text, wrap print lines against a caller's
 * width test, shorten paths and size the pop-up list. The only shared state is the code page
 * table, which is built lazily.
 */
#include "common/TextViewLogic.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"

#include <QStringDecoder>
#include <QStringEncoder>

// The list is built once, on the first call. Only entries whose converter name Qt can decode are
// kept, so it can be shorter than the table.
const std::vector<TCodePage>& ViewerCodePages() {
    static const std::vector<TCodePage> pages = [] {
        static const TCodePage all[] = {
            {437, "IBM437", N_("OEM - United States")},
            {850, "IBM850", N_("OEM - Multilingual Latin I")},
            {866, "IBM866", N_("OEM - Russian")},
            {874, "windows-874", N_("ANSI/OEM - Thai")},
            {1250, "windows-1250", N_("ANSI - Central European")},
            {1251, "windows-1251", N_("ANSI - Cyrillic")},
            {1252, "windows-1252", N_("ANSI - Latin I")},
            {1253, "windows-1253", N_("ANSI - Greek")},
            {1254, "windows-1254", N_("ANSI - Turkish")},
            {1255, "windows-1255", N_("ANSI - Hebrew")},
            {1256, "windows-1256", N_("ANSI - Arabic")},
            {1257, "windows-1257", N_("ANSI - Baltic")},
            {1258, "windows-1258", N_("ANSI/OEM - Vietnamese")},
            {20866, "KOI8-R", N_("Russian - KOI8")},
            {28591, "ISO-8859-1", N_("ISO 8859-1 Latin I")},
            {28592, "ISO-8859-2", N_("ISO 8859-2 Central Europe")},
            {28595, "ISO-8859-5", N_("ISO 8859-5 Cyrillic")},
            {28597, "ISO-8859-7", N_("ISO 8859-7 Greek")},
            {28605, "ISO-8859-15", N_("ISO 8859-15 Latin 9")},
            {65001, "UTF-8", N_("UTF-8")},
        };
        std::vector<TCodePage> out;
        for (const TCodePage& p : all)
            if (QStringDecoder(p.Converter).isValid()) out.push_back(p);
        return out;
    }();
    return pages;
}

QString CodePageCaption(const TCodePage& page) {
    return FormatSafe(QStringLiteral("%s - (%u)"), {TrD(DomainDialogs, page.Name), page.Number});
}

TDecodedText DecodeViewerBytes(QByteArray bytes, int codePage) {
    // Zero bytes are dropped before anything else. For example, UTF-16LE "A\0B\0" becomes "AB",
    // which is why the UTF-16 marks below are only stripped.
    bytes.removeIf([](char c) { return c == 0; });
    TDecodedText result;
    // A UTF-8 byte order mark overrides `codePage` entirely.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        result.Text = QString::fromUtf8(bytes.mid(3));
        return result;
    }
    // UTF-16 without its zero bytes is left with single-byte text after the mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) bytes.remove(0, 2);
    // Code page 0 means plain UTF-8. An unknown number or a decoding error sets InvalidCodePage
    // and also ends in the UTF-8 fallback.
    if (codePage != 0) {
        const char* name = nullptr;
        for (const TCodePage& p : ViewerCodePages())
            if (p.Number == codePage) name = p.Converter;
        if (name) {
            QStringDecoder decoder(name);
            result.Text = decoder(bytes);
            if (!decoder.hasError()) return result;
        }
        result.InvalidCodePage = true;
    }
    result.Text = QString::fromUtf8(bytes);
    return result;
}

QByteArray EncodeUtf8WithBom(const QString& text) {
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray EncodeSystemCodePage(const QString& text) {
    return QStringEncoder(QStringEncoder::System)(text);
}

qsizetype FindMarker(const QString& text, const QString& marker, qsizetype from, bool forward) {
    if (marker.isEmpty()) return -1;
    // A negative `from` is clamped to 0.
    if (forward) return text.indexOf(marker, std::max<qsizetype>(0, from));
    if (from <= 0) return -1;
    // The last hit that starts before `from`.
    return text.lastIndexOf(marker, from - 1);
}

QString LineStatusText(int line, int lineCount) {
    // The total shown is one more than `lineCount`: 41 is shown as "of 42".
    return FormatSafe(TrD(DomainDialogs, " Line: %u of %u"), {line, lineCount + 1});
}

QStringList BreakPrintLine(const QString& line, const std::function<bool(const QString&)>& fits) {
    QStringList out;
    QString rest = line;
    bool first = true;
    while (true) {
        // Continuation pieces start with "* ", and the prefix counts in every width test.
        const QString prefix = first ? QString() : QStringLiteral("* ");
        if (fits(prefix + rest)) {
            out << prefix + rest;
            break;
        }
        // The longest run of whole chunks that still fits.
        qsizetype taken = 0;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QChar c = rest[i];
            // A chunk ends after a space, a backslash or a '}'. The scan stops at the first chunk
            // end that no longer fits.
            if (c != u' ' && c != u'\\' && c != u'}') continue;
            if (!fits(prefix + rest.left(i + 1))) break;
            taken = i + 1;
        }
        // At least one character is always taken, so `rest` shrinks on every pass and the loop
        // ends even when `fits` rejects everything.
        if (taken == 0) {
            // Not even one chunk fits: as many characters as fit (at least one).
            taken = 1;
            while (taken < rest.size() && fits(prefix + rest.left(taken + 1)))
                ++taken;
        }
        out << prefix + rest.left(taken);
        rest.remove(0, taken);
        first = false;
        if (rest.isEmpty()) break;
    }
    return out;
}

QString ShortenFileName(const QString& fileName, int maxLength) {
    // Example with "/a/b/c/file.txt" and maxLength 12: the candidates are "/a/b/c/.../file.txt"
    // (19), "/a/b/.../file.txt" (17) and "/a/.../file.txt" (15). All are too long, so
    // ".../file.txt" (12) is returned.
    if (fileName.size() <= maxLength) return fileName;
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const QString name = fileName.mid(slash + 1);
    // A slash at index 0, as in "/x", leaves no head folder to keep.
    QString head = slash > 0 ? fileName.left(slash) : QString();
    const QString dots = QStringLiteral("...");
    // Keep as many leading folders as fit, the rest becomes "...".
    while (!head.isEmpty()) {
        const QString candidate = head + u'/' + dots + u'/' + name;
        if (candidate.size() <= maxLength) return candidate;
        const qsizetype cut = head.lastIndexOf(u'/');
        head = cut > 0 ? head.left(cut) : QString();
    }
    const QString candidate = dots + u'/' + name;
    if (candidate.size() <= maxLength) return candidate;
    // As a last resort, "..." is followed by the last maxLength - 3 characters of the name, which
    // may cut into it.
    return dots + name.right(std::max(0, maxLength - 3));
}

QSize ListPopupSize(int widestItem, int minWidth, int itemCount, int maxHeight) {
    // Example: widest 100 with minimum 120 gives 120, because 111 < 120. Widest 100 with minimum
    // 100 gives 122.
    const int width = widestItem + 11 < minWidth ? minWidth : widestItem + 22;
    const int full = 17 * itemCount;
    // Each item takes 17 pixels plus 6 for the frame, so 10 items give 176. A positive maxHeight
    // caps the height only when it is smaller than 17 per item.
    const int height = maxHeight > 0 && maxHeight < full ? maxHeight : full + 6;
    return {width, height};
}
