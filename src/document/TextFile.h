#pragma once

#include "foundation/Types.h"

#include <QByteArray>
#include <QString>

// Reading and writing documents: encoding detection, decoding, the line-break
// style, and encoding with or without a byte order mark. The text is handed
// around with '\n' between lines; the file's own style is applied on writing.

enum TLineBreak { lbCRLF, lbLF, lbCR, lbLineSeparator };

namespace TextFile {

inline constexpr qsizetype DetectionLimit = 16384;

struct TDetection {
    TSynEncoding Encoding = seAnsi;
    int BomLength = 0; // bytes of the byte order mark found (0 when none)
};

// Looks at most at the first 16384 bytes: a UTF-8 mark; else the first byte
// at or above 0x80 decides UTF-8 (a well-formed sequence) or not; else a
// UTF-16 mark; else UTF-16 without a mark when every other byte is zero;
// else ANSI. Pure ASCII is ANSI.
TDetection DetectEncoding(const QByteArray& bytes);

// Decodes the bytes after `skip` in `encoding`. `invalid` is set when bytes
// had no meaning in that encoding and were replaced.
QString Decode(const QByteArray& bytes, TSynEncoding encoding, qsizetype skip = 0,
               bool* invalid = nullptr);

// True when the bytes are well-formed UTF-8 throughout: Decode() would
// replace nothing.
bool IsWellFormedUtf8(const char* data, qsizetype size);

// Encodes text (with its line breaks already applied). `unmappable` receives
// the number of characters the encoding cannot hold (written as '?').
QByteArray Encode(const QString& text, TSynEncoding encoding, bool withBom,
                  qsizetype* unmappable = nullptr);

// Characters the encoding cannot hold (only Windows-1252 can lack any).
qsizetype CountUnmappable(const QString& text, TSynEncoding encoding);

// Splits at CR, LF and CR LF: returns the text with '\n' breaks and the style
// most breaks use (the first one seen on a tie; CR LF without breaks). U+2028
// breaks lines only when it is that style; elsewhere it stays a character.
// A final break leaves an empty last line, so it survives.
QString NormalizeLineBreaks(QString text, TLineBreak* style);
// Joins lines ('\n' in the text) with the style; no break is added at the end.
QString ApplyLineBreaks(const QString& text, TLineBreak style);
// The bytes of Encode(ApplyLineBreaks(text, style), ...) without the
// intermediate copies.
QByteArray EncodeLines(const QString& text, TSynEncoding encoding, bool withBom, TLineBreak style,
                       qsizetype* unmappable = nullptr);

struct TContent {
    QString Text; // '\n' between lines
    TSynEncoding Encoding = seAnsi;
    bool HadBom = false;
    TLineBreak LineBreak = lbCRLF;
    bool InvalidBytes = false; // bytes were replaced while decoding
};

// Reads and decodes a file. On failure returns false with the system's message.
bool Read(const QString& fileName, TContent& content, QString* error);
TContent FromBytes(const QByteArray& bytes);
// Reads a file for the editor, which keeps UTF-8: `utf8` receives the text
// (with '\n' breaks) and `content` everything else (its Text stays empty).
// A well-formed UTF-8 file is taken as it is, without a decoded copy.
bool ReadUtf8(const QString& fileName, TContent& content, QByteArray& utf8, QString* error);

// Encodes and writes atomically (a failed write keeps the old file).
bool Write(const QString& fileName, const QString& text, TSynEncoding encoding, bool withBom,
           TLineBreak style, QString* error);

// Display name ("UTF-8", "UTF-16LE", "UTF-16BE", "ANSI Latin 1") and the
// charset name written into HTML headers ("UTF-8", "UTF-16", "ISO-8859-1").
QString EncodingDisplayName(TSynEncoding encoding);
QString EncodingCharsetName(TSynEncoding encoding);

} // namespace TextFile
