#pragma once

#include <QByteArray>
#include <QStringList>

// A personal word list file: UTF-8 without byte order mark, one word per
// line, sorted. Reading is lenient (a byte order mark, CR LF, blanks around
// words, empty lines and repeated words are accepted); the result is sorted
// and free of duplicates, as the writer expects.
namespace UserWords {

QStringList Parse(const QByteArray& bytes);
// `words` sorted and without duplicates; no byte order mark, "\n" after each word.
QByteArray Format(const QStringList& words);
// Sorts (by UTF-16 units, case-sensitive) and drops duplicates.
void Normalize(QStringList& words);

} // namespace UserWords
