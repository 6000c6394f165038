/*
 * Rules for the link, image and mail commands that need no window. It decides what counts as an
 * address, turns chosen files into links relative to a folder, and maps the Target and Align list
 * indices to attribute values. It also reads and rebuilds attribute text, splits and joins mail
 * addresses, keeps most-recent-first lists, builds tag texts with a caret offset, and turns stored
 * filter strings into file chooser filters. Each Parse function reads values through
 * AttributeValue, and its matching Build function writes only non-default values through
 * Attribute. In both lists, index 0 means that no attribute is written.
 */
#include "authoring/LinkLogic.h"

#include "foundation/Gettext.h"

#include <QDir>
#include <QRegularExpression>

namespace LinkLogic {

namespace {

// "https://" is not in the old list of six, which sent every secure address
// to the file system.
const char* const Schemes[] = {
    "http://", "https://", "ftp://", "mailto:", "news:", "ldap:", "telnet://"};

const char* const Targets[TargetCount] = {"", "_blank", "_self", "_parent", "_top"};
const char* const TargetTexts[TargetCount] = {N_("<none>"), N_("new window"), N_("current window"),
                                              N_("parent window"), N_("top window")};

const char* const Aligns[AlignCount] = {"", "left", "right", "top", "middle", "bottom"};
const char* const AlignTexts[AlignCount] = {N_("<none>"), N_("left"),   N_("right"),
                                            N_("top"),    N_("middle"), N_("bottom ")};

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':';
}

// Adds a leading space so pieces can be joined straight after the tag name or the previous
// attribute. The value is inserted unchanged.
QString Attribute(const QString& name, const QString& value) {
    return u' ' + name + QStringLiteral("=\"") + value + u'"';
}

// Empty or non-numeric text gives 0.
int ReadNumber(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

bool IsAddress(const QString& text) {
    for (const char* scheme : Schemes)
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) return true;
    return false;
}

bool IsWebAddress(const QString& text) {
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString MakeRelativeLink(const QString& file, const QString& folder, TTextChange mode) {
    // Anything containing "://" also returns here unchanged, even with a scheme outside the list,
    // and backslashes in it are kept.
    if (IsAddress(file) || file.contains(QLatin1String("://"))) return file;
    QString link = file;
    link.replace(u'\\', u'/');
    // Only absolute paths are made relative, and only when a folder is given. For example, folder
    // "/site" and file "/site/img/../a.png" give "a.png".
    if (!folder.isEmpty() && QDir::isAbsolutePath(link))
        link = QDir(folder).relativeFilePath(QDir::cleanPath(link));
    switch (mode) {
    case tcLower:
        return link.toLower();
    case tcUpper:
        return link.toUpper();
    case tcNone:
        break;
    }
    return link;
}

QStringList TargetCaptions() {
    QStringList out;
    for (const char* t : TargetTexts)
        out << Tr(t);
    return out;
}

QString TargetValue(int index) {
    return index > 0 && index < TargetCount ? QLatin1String(Targets[index]) : QString();
}

int TargetIndex(const QString& value) {
    // The search starts at 1, so an empty or unknown value returns 0. An unknown target is
    // therefore dropped when the attributes are rebuilt.
    for (int i = 1; i < TargetCount; ++i)
        if (QString::compare(value, QLatin1String(Targets[i]), Qt::CaseInsensitive) == 0) return i;
    return 0;
}

QString AttributeValue(const QString& attributes, const QString& name, bool trimmed) {
    qsizetype from = 0;
    while (from < attributes.size()) {
        // Each match moves `from` one past it, so the next occurrence is tried when this one is
        // rejected.
        const qsizetype at = attributes.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0) return QString();
        from = at + 1;
        // Whole names only: "title" is not found inside "subtitle" or a value.
        if (at > 0 && IsNameChar(attributes[at - 1])) continue;
        qsizetype p = at + name.size();
        while (p < attributes.size() && attributes[p].isSpace())
            ++p;
        // This skips a name not followed by '=', as in alt="title", where "title" sits inside a
        // value.
        if (p >= attributes.size() || attributes[p] != u'=') continue;
        // Only double-quoted values are read. An unclosed value runs to the end of the text.
        const qsizetype open = attributes.indexOf(u'"', p + 1);
        if (open < 0) return QString();
        const qsizetype close = attributes.indexOf(u'"', open + 1);
        const QString value =
            close < 0 ? attributes.mid(open + 1) : attributes.mid(open + 1, close - open - 1);
        return trimmed ? value.trimmed() : value;
    }
    return QString();
}

TRefAttributes ParseRefAttributes(const QString& attributes) {
    TRefAttributes ref;
    ref.Title = AttributeValue(attributes, QStringLiteral("title"));
    ref.Target = TargetIndex(AttributeValue(attributes, QStringLiteral("target")));
    return ref;
}

QString BuildRefAttributes(const TRefAttributes& ref) {
    QString out;
    if (!ref.Title.isEmpty()) out += Attribute(QStringLiteral("title"), ref.Title);
    if (const QString target = TargetValue(ref.Target); !target.isEmpty())
        out += Attribute(QStringLiteral("target"), target);
    return out;
}

QStringList AlignCaptions() {
    QStringList out;
    for (const char* a : AlignTexts)
        out << Tr(a);
    return out;
}

QString AlignValue(int index) {
    return index > 0 && index < AlignCount ? QLatin1String(Aligns[index]) : QString();
}

int AlignIndex(const QString& value) {
    for (int i = 1; i < AlignCount; ++i)
        if (QString::compare(value, QLatin1String(Aligns[i]), Qt::CaseInsensitive) == 0) return i;
    return 0;
}

TImageAttributes ParseImageAttributes(const QString& attributes) {
    TImageAttributes image;
    auto value = [&attributes](const char* name) {
        return AttributeValue(attributes, QLatin1String(name), true);
    };
    image.Alt = value("alt");
    image.Title = value("title");
    image.Width = value("width");
    image.Height = value("height");
    image.Align = AlignIndex(value("align"));
    // A missing border reads as 0, and BuildImageAttributes then writes border="0", so the output
    // can gain that attribute.
    image.Border = ReadNumber(value("border"));
    image.HSpace = ReadNumber(value("hspace"));
    image.VSpace = ReadNumber(value("vspace"));
    image.UseMap = value("usemap");
    image.OnClick = value("onclick");
    image.HasUseMap = !image.UseMap.isEmpty();
    image.HasOnClick = !image.OnClick.isEmpty();
    return image;
}

QString BuildImageAttributes(const TImageAttributes& image) {
    QString out;
    if (!image.Alt.isEmpty()) out += Attribute(QStringLiteral("alt"), image.Alt);
    if (!image.Title.isEmpty()) out += Attribute(QStringLiteral("title"), image.Title);
    if (!image.Width.isEmpty()) out += Attribute(QStringLiteral("width"), image.Width);
    if (!image.Height.isEmpty()) out += Attribute(QStringLiteral("height"), image.Height);
    if (const QString align = AlignValue(image.Align); !align.isEmpty())
        out += Attribute(QStringLiteral("align"), align);
    // Only a negative border suppresses the attribute, while hspace and vspace are written only
    // when positive.
    if (image.Border >= 0)
        out += Attribute(QStringLiteral("border"), QString::number(image.Border));
    if (image.HSpace > 0) out += Attribute(QStringLiteral("hspace"), QString::number(image.HSpace));
    if (image.VSpace > 0) out += Attribute(QStringLiteral("vspace"), QString::number(image.VSpace));
    // These are gated by the Has flags, not by whether the text is empty.
    if (image.HasUseMap) out += Attribute(QStringLiteral("usemap"), image.UseMap);
    if (image.HasOnClick) out += Attribute(QStringLiteral("onclick"), image.OnClick);
    return out;
}

int SpacingForAlign(int alignIndex, int hspace) {
    // Indices 1 and 2 are "left" and "right". For example, (1, 0) gives 5, (1, 3) gives 3, and (3,
    // 0) gives 0.
    return (alignIndex == 1 || alignIndex == 2) && hspace == 0 ? 5 : hspace;
}

TMailParts SplitMailAddress(const QString& address) {
    // The split is at the first '@', and the base keeps it: "a@b@c" gives "a" and "@b@c".
    const qsizetype at = address.indexOf(u'@');
    if (at < 0) return {address, QString()};
    return {address.left(at), address.mid(at)};
}

QString JoinMailAddress(const QString& name, const QString& base) {
    // An empty base adds nothing: a whole address typed into the name field stays whole.
    if (base.isEmpty() || base.startsWith(u'@')) return name + base;
    return name + u'@' + base;
}

void MoveToTop(QStringList& list, const QString& text, int maxLen) {
    if (text.isEmpty()) return;
    // The loop runs backwards so removeAt skips nothing. Every case-insensitive copy is removed,
    // and the new text's letter case wins.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (QString::compare(list[i], text, Qt::CaseInsensitive) == 0) list.removeAt(i);
    list.prepend(text);
    while (list.size() > maxLen)
        list.removeLast();
}

TInsertion LinkTag(const QString& address, const QString& attributes, const QString& linkText) {
    TInsertion out;
    out.Text = QStringLiteral("<a href=\"") + address + u'"' + attributes + u'>' + linkText +
               QStringLiteral("</a>");
    // 4 is the length of "</a>", so with no link text the caret lands between the tags.
    out.CaretShift = linkText.isEmpty() ? -4 : 0;
    return out;
}

TInsertion MailtoTag(const QString& address, const QString& linkText) {
    TInsertion out;
    out.Text = QStringLiteral("<a href=\"mailto:") + address + QStringLiteral("\">") + linkText +
               QStringLiteral("</a>");
    if (address.isEmpty())
        out.CaretShift = -static_cast<int>(linkText.size()) - 6; // behind "mailto:"
    else if (linkText.isEmpty())
        out.CaretShift = -4;
    return out;
}

QString ImageTag(const QString& image, const QString& attributes) {
    return QStringLiteral("<img src=\"") + image + u'"' + attributes + u'>';
}

QStringList ChooserFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts are taken in pairs (description, masks). A trailing unpaired part is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(u';', u' ');
        masks.replace(QLatin1String("*.*"), QLatin1String("*"));
        out << parts[i] + QStringLiteral(" (") + masks.simplified() + u')';
    }
    return out;
}

int FilterIndexFor(const QString& filter, const QString& fileName) {
    const QStringList parts = filter.split(u'|');
    // Only the text after the last '/' is matched against the masks.
    const QString name = fileName.section(u'/', -1);
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        for (const QString& mask : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            // Catch-all masks are skipped, so only a specific mask selects a filter. The result is
            // the pair's position, which is also its index in ChooserFilters. For example, "a.PDF"
            // against the default filter gives 1.
            if (mask == QLatin1String("*.*") || mask == QLatin1String("*")) continue;
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask),
                                        QRegularExpression::CaseInsensitiveOption);
            if (re.match(name).hasMatch()) return static_cast<int>(i / 2);
        }
    return 0;
}

QString DefaultUrlFilter() {
    return Tr("HTML document") + QStringLiteral("|*.htm;*.html|") + Tr("PDF document") +
           QStringLiteral("|*.pdf|") + Tr("all") + QStringLiteral("|*.*");
}

QString FilePart(const QString& link) {
    const qsizetype hash = link.indexOf(u'#');
    return hash < 0 ? link : link.left(hash);
}

} // namespace LinkLogic
