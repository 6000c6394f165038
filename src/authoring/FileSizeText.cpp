/*
 * Formats and reads file size texts, finds a size written earlier around the caret, and picks the
 * folder and file where the size and hash choosers start. FormatFileSize and ParseFileSize are
 * used by the file size dialog to show its size and to read what is typed.
 */
#include "authoring/FileSizeText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

QString FormatFileSize(qint64 size, bool decimal, bool comma) {
    const double base = decimal ? 1000.0 : 1024.0;
    static const char* const DecimalUnits[] = {"kB", "MB", "GB"};
    static const char* const BinaryUnits[] = {"KiB", "MiB", "GiB"};
    const char* const* units = decimal ? DecimalUnits : BinaryUnits;
    // Sizes below the base are shown in whole bytes: 999 with decimal prefixes gives "999 B", and
    // 1023 with binary prefixes gives "1023 B".
    if (size < base) return QString::number(size) + QStringLiteral(" B");
    auto number = [comma](double v, int decimals) {
        QString s = QString::number(v, 'f', decimals);
        if (comma) s.replace(u'.', u',');
        return s;
    };
    auto scaled = [&](double v, const char* unit) {
        // The number of decimals depends on the scaled value: 1536 with binary prefixes gives
        // "1.50 KiB", 15360 gives "15.0 KiB" and 153600 gives "150 KiB".
        const int decimals = v < 10 ? 2 : v < 100 ? 1 : 0;
        return number(v, decimals) + u' ' + QLatin1String(unit);
    };
    double d = double(size) / base;
    if (d < base) return scaled(d, units[0]);
    d /= base;
    if (d < base) return scaled(d, units[1]);
    // Sizes larger than GB stay in GB with two decimals; for example 5·10^12 with decimal prefixes
    // gives "5000.00 GB".
    return number(d / base, 2) + u' ' + QLatin1String(units[2]);
}

std::optional<qint64> ParseFileSize(const QString& text) {
    static const QRegularExpression Size(
        QStringLiteral(R"(^\s*(\d+)(?:[.,](\d*))?\s*([kKmMgGtT])?(i)?([bB])?\s*$)"));
    const QRegularExpressionMatch m = Size.match(text);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    // The number is rebuilt with a point so it can be read whether the decimal mark was a comma or
    // a point, and an empty fraction still works: "12" gives "12.0" and "1,5" gives "1.50".
    const QString number = m.captured(1) + u'.' + m.captured(2) + u'0';
    const double value = number.toDouble(&ok);
    if (!ok) return std::nullopt;
    // "i" picks base 1024 and leaves it at 1000 otherwise, so "Ki" means 1024 and "k" means 1000.
    // With no prefix the power is 0, so "i" has no effect.
    const double base = m.capturedLength(4) ? 1024.0 : 1000.0;
    const QString prefix = m.captured(3).toUpper();
    const int power = prefix.isEmpty() ? 0
                      : prefix == u"K" ? 1
                      : prefix == u"M" ? 2
                      : prefix == u"G" ? 3
                                       : 4;
    const double bytes = value * std::pow(base, power);
    // Values near the top of qint64 (about 9.22e18) are rejected before llround, so the conversion
    // cannot overflow.
    if (bytes >= 9.0e18) return std::nullopt;
    return static_cast<qint64>(std::llround(bytes));
}

namespace {

bool InSizeText(QChar c) {
    // These are the characters the backward scan of OldSizeValue may pass over.
    static const QString Chars = QStringLiteral(" ,.0123456789BGKMik");
    return Chars.contains(c);
}

} // namespace

TColumnSpan OldSizeValue(const QString& line, int caretColumn) {
    const int caret = caretColumn - 1; // index of the character under the caret
    int b = -1;
    // The "B" may sit just left of the caret or under it. For "12.3 kB" with caretColumn 8, caret
    // is 7 and line[6] is "B".
    if (caret >= 1 && caret - 1 < line.size() && line[caret - 1] == u'B')
        b = caret - 1;
    else if (caret >= 0 && caret < line.size() && line[caret] == u'B')
        b = caret;
    if (b < 0) return {};
    int begin = b;
    while (begin > 0 && InSizeText(line[begin - 1]))
        --begin;
    // Blanks at the start of the scanned run are skipped, so the span starts at the first digit or
    // separator.
    while (begin < b && line[begin] == u' ')
        ++begin;
    const int length = b - begin + 1;
    // The length runs from begin to the "B" inclusive. "12.3 kB" has length 7 and gives {1, 8},
    // while "1 B" (3) is too short.
    if (length <= 3 || length >= 12) return {};
    return {begin + 1, b + 2};
}

TFileStart SizeFileStart(const QString& lastLocalFile, const QString& lastSizeFile,
                         const QString& textPath) {
    if (!lastLocalFile.isEmpty()) {
        // A relative lastLocalFile is taken from the document's folder. QDir::filePath leaves an
        // absolute path as it is, and cleanPath removes "." and ".." parts.
        const QString file = QDir::cleanPath(QDir(textPath).filePath(lastLocalFile));
        const QFileInfo info(file);
        if (info.isFile()) return {info.absolutePath(), file};
    }
    // When the link file is missing or is not a regular file, the hash commands' rule decides.
    return HashFileStart(lastSizeFile, textPath);
}

TFileStart HashFileStart(const QString& lastSizeFile, const QString& textPath) {
    // Only the folder of the last file is used; absolutePath does not require that file to still
    // exist.
    if (!lastSizeFile.isEmpty()) return {QFileInfo(lastSizeFile).absolutePath(), QString()};
    return {textPath, QString()};
}
