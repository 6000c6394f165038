#pragma once

#include <QByteArray>

// A large hand-written page of about `bytes` bytes of UTF-8: entries with
// tags, entities, accented letters and the euro sign, many short lines.
inline QByteArray MakeBenchHtml(qsizetype bytes) {
    const QByteArray block =
        "<div class=\"entry\">\n  <h2>Caf\xC3\xA9 cr\xC3\xA8me &amp; cr\xC3\xAApes</h2>\n"
        "  <p>Open <b>every day</b> from 6&nbsp;am, <a href=\"menu.html\">menu</a> \xE2\x82\xAC "
        "4,50</p>\n"
        "  <img src=\"shop.jpg\" width=\"320\" height=\"200\" alt=\"shop\">\n</div>\n";
    QByteArray out = "<html>\n<head><title>Bench</title></head>\n<body>\n";
    out.reserve(bytes + block.size());
    while (out.size() < bytes)
        out += block;
    return out + "</body>\n</html>\n";
}
