/*
 * Wraps GNU gettext lookups so that they return QString, and selects the UI language.
 * SelectLanguage binds every domain to the catalogue directory and sets LANGUAGE, and the Tr
 * functions then look texts up in those domains. The selected code is kept in g_language, which
 * also picks the QLocale used to format dates.
 */
#include "foundation/Gettext.h"
#include "foundation/UiLocale.h"

#include <QByteArray>
#include <QFile>

#include <clocale>
#include <cstdlib>
#include <libintl.h>

extern "C" int _nl_msg_cat_cntr; // glibc: bumping it drops cached translations

namespace {

QString g_language;

const char* const AllDomains[] = {DomainDefault, DomainDialogs, DomainLanguages, DomainUnits};

QString Lookup(const char* domain, const char* msgid) {
    // A null or empty msgid returns an empty text and never reaches dgettext, whose translation of
    // "" is the catalogue header.
    if (!msgid || !*msgid) return QString();
    return QString::fromUtf8(dgettext(domain, msgid));
}

} // namespace

QString Tr(const char* msgid) {
    return Lookup(DomainDefault, msgid);
}
QString Tr(const QString& msgid) {
    const QByteArray utf8 = msgid.toUtf8();
    return Lookup(DomainDefault, utf8.constData());
}
QString TrC(const char* context, const char* msgid) {
    // gettext keeps a context as "context" EOT "text".
    const QByteArray key = QByteArray(context) + '\004' + msgid;
    const char* translated = dgettext(DomainDefault, key.constData());
    // dgettext returns its argument when nothing is found, so getting back the whole key, context
    // included, means there is no translation and the bare msgid is returned.
    if (translated == key.constData() || key == translated) return QString::fromUtf8(msgid);
    return QString::fromUtf8(translated);
}
QString TrD(const char* domain, const char* msgid) {
    return Lookup(domain, msgid);
}
QString TrD(const char* domain, const QString& msgid) {
    const QByteArray utf8 = msgid.toUtf8();
    return Lookup(domain, utf8.constData());
}

namespace Gettext {

void SelectLanguage(const QString& code, const QString& localeDir) {
    // glibc ignores LANGUAGE while LC_MESSAGES is "C"; C.UTF-8 exists everywhere.
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    // An empty code selects "en", which has no catalogue, so the English source texts show.
    const QByteArray lang = code.isEmpty() ? QByteArray("en") : code.toLatin1();
    ::setenv("LANGUAGE", lang.constData(), 1);
    const QByteArray dir = QFile::encodeName(localeDir);
    for (const char* domain : AllDomains) {
        bindtextdomain(domain, dir.constData());
        bind_textdomain_codeset(domain, "UTF-8");
    }
    textdomain(DomainDefault);
    ++_nl_msg_cat_cntr;
    g_language = code;
}

QString CurrentLanguage() {
    return g_language;
}

bool HasCatalogue(const char* domain) {
    // A catalogue's header is the translation of the empty text.
    const char* header = dgettext(domain, "");
    return header && *header;
}

QLocale UiLocale() {
    return g_language.isEmpty() ? QLocale(QLocale::English) : QLocale(g_language);
}

QString FormatDateTime(const QDateTime& time) {
    const QLocale locale = UiLocale();
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // A short format with a two-digit year is widened to four digits, so "dd.MM.yy" becomes
    // "dd.MM.yyyy".
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(time.date(), date) + u' ' +
           locale.toString(time.time(), QLocale::ShortFormat);
}

} // namespace Gettext
