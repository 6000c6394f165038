#include "spell/UserWords.h"

#include <algorithm>

namespace {

// Blanks and byte order marks around a word do not belong to it (a list
// joined from files written elsewhere may carry a mark on any line).
bool Padding(QChar c) {
    return c.isSpace() || c == QChar(0xFEFF);
}

QStringView Stripped(QStringView line) {
    while (!line.isEmpty() && Padding(line.front()))
        line = line.mid(1);
    while (!line.isEmpty() && Padding(line.back()))
        line.chop(1);
    return line;
}

} // namespace

namespace UserWords {

void Normalize(QStringList& words) {
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
}

QStringList Parse(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    QStringList words;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView word = Stripped(line);
        if (!word.isEmpty()) words << word.toString();
    }
    Normalize(words);
    return words;
}

QByteArray Format(const QStringList& words) {
    QByteArray bytes;
    for (const QString& w : words) {
        bytes += w.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

} // namespace UserWords
