#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>

// Replies of an FTP server and the small texts inside them.

// QChar::isDigit() also takes the digits of other scripts, which toInt()
// then reads as nothing: numbers on the wire are ASCII digits only.
inline bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

struct TFtpReply {
    int Code = 0;
    QStringList Lines; // every line as received, code prefixes included

    // The text of the first line after "xyz " or "xyz-".
    QString FirstText() const;
    // The text of all lines without the code prefixes, joined by "\n".
    QString Text() const;
    bool IsPreliminary() const { return Code >= 100 && Code < 200; }
    bool IsPositive() const { return Code >= 200 && Code < 400; }
};

// Puts reply lines together: a single line "xyz text", or a multi-line
// reply from "xyz-text" to the first line that starts with "xyz " (or is
// just "xyz"); the lines in between may look like anything.
class TFtpReplyAssembler {
public:
    enum TState { rsIncomplete, rsComplete, rsInvalid };
    TState Feed(const QString& line);
    // The reply completed by the last Feed (resets the assembler).
    TFtpReply Take();
    bool InProgress() const { return FReply.Code != 0; }

private:
    TFtpReply FReply;
};

// Features announced in reply to FEAT (keywords upper-case, with their
// parameters as sent).
class TFtpFeatures {
public:
    static TFtpFeatures Parse(const TFtpReply& reply);
    bool Has(const QString& keyword) const { return FItems.contains(keyword.toUpper()); }
    QString Params(const QString& keyword) const { return FItems.value(keyword.toUpper()); }
    bool IsEmpty() const { return FItems.isEmpty(); }

private:
    QMap<QString, QString> FItems;
};

// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": the address and port.
bool ParsePasvReply(const QString& text, QString& address, uint16_t& port);
// "229 Entering Extended Passive Mode (|||port|)": the port.
bool ParseEpsvReply(const QString& text, uint16_t& port);
// The folder in a PWD or MKD reply: the quoted part with inner quotes
// doubled ("a""b" is a"b); without quotes the first word that starts with
// "/". Empty when there is none.
QString ParseQuotedPath(const QString& text);
// The folder named in a CWD reply: the quoted part, else the word that
// starts at the first "/". Empty when there is none.
QString ParseDirFromReply(const QString& text);

// Times on the wire: "YYYYMMDDHHMMSS" with optional fractions of a second,
// always UTC. An invalid QDateTime when malformed.
QDateTime ParseFtpTime(QStringView text);
QString FormatFtpTime(const QDateTime& time); // whole seconds, in UTC

// An argument holding CR, LF or NUL would let a name carry a second command.
bool IsSafeArgument(QStringView argument);

// Arguments of PORT ("h1,h2,h3,h4,p1,p2") and EPRT ("|1|addr|port|").
QString FormatPortArgument(const QString& ipv4, uint16_t port);
QString FormatEprtArgument(const QString& address, bool ipv6, uint16_t port);

// Names and paths on the wire are bytes; the client keeps them exactly as
// the server sent them, so that a command about a listed name sends the same
// bytes back whatever their encoding. Valid UTF-8 is decoded as such; every
// byte that is not part of valid UTF-8 becomes a lone surrogate U+DC80..U+DCFF
// that encoding turns back into that byte. Each name is decoded on its own,
// so one name in another encoding changes no other name.
QString DecodeRemoteName(QByteArrayView bytes);
// UTF-8, with the surrogates of DecodeRemoteName turned back into their bytes.
QByteArray EncodeRemoteName(QStringView text);
// For people (status, log, errors): the bytes that are not UTF-8 read as
// Latin-1, which is what such names most often are.
QString ShowRemoteName(QStringView text);
