#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <type_traits>

// printf-style formatting of the program's message texts ("%s", "%d", "%u"
// and "%%"), filling the placeholders in order. The texts come from the
// translation catalogues, so the arguments are filled in at run time.
// A '%' before any other character is text. A format with fewer or more
// placeholders than arguments gives "Format error: " followed by the format.

struct TFormatArg {
    QString Text;
    TFormatArg(const QString& s) : Text(s) {}
    TFormatArg(const char* s) : Text(QString::fromUtf8(s)) {}
    TFormatArg(QStringView s) : Text(s.toString()) {}
    template <typename N, typename = std::enable_if_t<std::is_arithmetic_v<N>>>
    TFormatArg(N n) : Text(QString::number(n)) {}
};

QString FormatSafe(const QString& format, std::initializer_list<TFormatArg> args);

// Same as FormatSafe, without the error text: placeholders beyond the given
// arguments stay as they are.
QString FormatLoose(const QString& format, std::initializer_list<TFormatArg> args);
