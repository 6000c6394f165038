#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252 ("ANSI" everywhere in the program, whatever the user's locale).
// The five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) map to
// the C1 controls of the same number, so every byte string survives a round trip.
namespace Win1252 {

QString Decode(const QByteArray& bytes);
QString Decode(const char* data, qsizetype size);

// Characters without a code point become '?'. When `unmappable` is given it
// receives how many characters were replaced.
QByteArray Encode(const QString& text, qsizetype* unmappable = nullptr);

// The same bytes as Encode() of the text with each '\n' replaced by
// `lineBreak` (ASCII), in one pass.
QByteArray EncodeLines(const QString& text, QByteArrayView lineBreak, qsizetype* unmappable);

// True when every character of the text has a Windows-1252 byte.
bool CanEncode(const QString& text);
bool CanEncode(QChar ch);

} // namespace Win1252
