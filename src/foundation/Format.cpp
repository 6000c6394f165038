/*
 * Fills printf-style message texts. Fill walks the format once, replacing %s, %d and %u in order
 * with the next argument's text and %% with '%'. FormatSafe runs it strictly and falls back to an
 * error text, while FormatLoose keeps whatever it cannot fill.
 */
#include "foundation/Format.h"

#include "foundation/Gettext.h"

namespace {

bool Fill(const QString& format, std::initializer_list<TFormatArg> args, bool strict,
          QString& out) {
    out.clear();
    out.reserve(format.size() + 32);
    auto next = args.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar k = format[i + 1];
        if (k == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        if (k == u's' || k == u'd' || k == u'u') {
            // In loose mode only the '%' is copied here, and the letter after it is copied on the
            // next pass, so an unfilled "%d" stays "%d".
            if (next == args.end()) {
                if (strict) return false;
                out += c;
                continue;
            }
            out += next->Text;
            ++next;
            ++i;
            continue;
        }
        out += c; // a lone '%' is text
    }
    // Strict mode also fails when arguments are left over.
    return !strict || next == args.end();
}

} // namespace

QString FormatSafe(const QString& format, std::initializer_list<TFormatArg> args) {
    QString out;
    if (Fill(format, args, true, out)) return out;
    return Tr("Format error: ") + format;
}

QString FormatLoose(const QString& format, std::initializer_list<TFormatArg> args) {
    QString out;
    Fill(format, args, false, out);
    return out;
}
