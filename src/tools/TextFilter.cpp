/*
 * Filters texts by a list of wildcard masks or by one regular expression. Compile turns the filter
 * text into mask items, or sets the expression, using the separator and the regular-expression
 * flag as they stand at that moment; SetFilter, Reset and Assign recompile. MatchesFilter combines
 * the items through MatchItem and MatchesMask: one match is enough unless the list began with '+',
 * '!' inverts an item, and exclude mode inverts the whole answer.
 */
#include "tools/TextFilter.h"

#include "foundation/Gettext.h"

namespace {

QChar Fold(QChar c) {
    return c.toCaseFolded();
}

// The end of the set that starts at p[start] ('['): the index after its ']',
// or -1 when the set is not closed or empty.
qsizetype SetEnd(QStringView p, qsizetype start) {
    // Skips a leading '!' first, so "[!]" counts as empty rather than as a set holding '!'. For
    // "[a-c]x" at 0 the scan stops at index 4 and returns 5.
    qsizetype i = start + 1;
    if (i < p.size() && p[i] == u'!') ++i;
    const qsizetype first = i;
    while (i < p.size() && p[i] != u']')
        ++i;
    if (i >= p.size() || i == first) return -1;
    return i + 1;
}

bool InSet(QStringView set, QChar c) { // set: the text between '[' and ']'
    bool negated = false;
    if (!set.isEmpty() && set[0] == u'!') {
        negated = true;
        set = set.sliced(1);
    }
    // A range tests both the lower and the upper form of c: for the set "a-c", 'B' passes through
    // its lower form 'b'.
    const QChar lower = c.toLower();
    const QChar upper = c.toUpper();
    bool found = false;
    for (qsizetype i = 0; i < set.size() && !found; ++i) {
        // A '-' makes a range only with a character on each side; in "ab-" the trailing '-' is a
        // plain member.
        if (i + 2 < set.size() && set[i + 1] == u'-') {
            const QChar lo = set[i];
            const QChar hi = set[i + 2];
            found = (lower >= lo && lower <= hi) || (upper >= lo && upper <= hi);
            i += 2;
        } else {
            found = Fold(set[i]) == Fold(c);
        }
    }
    return found != negated;
}

// The scan resumes after each set's ']', so a ']' standing outside a set is a plain character.
bool IsLegalMask(QStringView mask) {
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i] != u'[') continue;
        const qsizetype end = SetEnd(mask, i);
        if (end < 0) return false;
        i = end - 1;
    }
    return true;
}

} // namespace

TTextFilter::TTextFilter(bool isFileFilter, bool caseInsensitive)
    : FIsFileFilter(isFileFilter), FCaseInsensitive(caseInsensitive) {
    Compile(FMask);
}

void TTextFilter::Reset() {
    FRegExp = false;
    FMode = fmOff;
    FMask = QStringLiteral("*");
    Compile(FMask);
}

void TTextFilter::Assign(const TTextFilter& other) {
    FMode = other.FMode;
    FRegExp = other.FRegExp;
    FSep = other.FSep;
    FMask = other.FMask;
    Compile(FMask);
}

void TTextFilter::SetRegExp(bool regExp) {
    FRegExp = regExp;
}

bool TTextFilter::Compile(const QString& filter) {
    FItems.clear();
    FAllMustMatch = false;
    if (FRegExp) {
        FExpression.setPattern(filter);
        FExpression.setPatternOptions(FCaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                       : QRegularExpression::NoPatternOption);
        return FExpression.isValid();
    }
    QStringView list = filter;
    if (list.startsWith(u'+')) {
        FAllMustMatch = true;
        list = list.sliced(1);
    }
    bool legal = true;
    for (QStringView part : list.split(FSep)) {
        TMaskItem item;
        part = part.trimmed();
        if (part.startsWith(u'!')) {
            item.Negated = true;
            part = part.sliced(1).trimmed();
        }
        // A lone "!" is kept as a negated empty mask. Outside a file filter that mask matches only
        // empty text, so the item accepts any non-empty text.
        if (part.isEmpty() && !item.Negated) continue;
        item.Mask = part.toString();
        // In a file filter "readme" becomes "readme.*", while "*.txt" stays as it is.
        if (FIsFileFilter && !item.Mask.contains(u'.')) item.Mask += QStringLiteral(".*");
        legal = legal && IsLegalMask(item.Mask);
        FItems.push_back(item);
    }
    // An empty list lets everything through, as "*" does.
    if (FItems.empty()) FItems.push_back({QStringLiteral("*"), false});
    return legal;
}

void TTextFilter::SetFilter(const QString& filter) {
    FMask = filter;
    // On failure the catch-all is compiled before the exception leaves, so the filter can still be
    // used.
    if (Compile(filter)) return;
    FMask = FRegExp ? QStringLiteral(".") : QStringLiteral("*");
    Compile(FMask);
    throw EFilterError(FRegExp ? Tr("Illegal regular expression!") : Tr("Illegal mask!"));
}

bool TTextFilter::MatchesMask(QStringView text, QStringView mask) {
    if (!IsLegalMask(mask)) return false;
    // starP is the mask index just after the last '*' and starT the text index that star was last
    // tried from. On a mismatch the star takes one more character: "*.txt" against "a.b.txt"
    // retries from text indices 1, 2 and 3 and matches once ".txt" lines up at 3.
    qsizetype ti = 0, pi = 0;
    qsizetype starP = -1, starT = 0;
    while (ti < text.size()) {
        if (pi < mask.size()) {
            const QChar c = mask[pi];
            if (c == u'*') {
                starP = ++pi;
                starT = ti;
                continue;
            }
            if (c == u'?') {
                ++pi;
                ++ti;
                continue;
            }
            if (c == u'[') {
                const qsizetype end = SetEnd(mask, pi);
                // The set goes in without its brackets: "[ab]" at pi 0 ends at 4, which gives the
                // slice "ab".
                if (InSet(mask.sliced(pi + 1, end - pi - 2), text[ti])) {
                    pi = end;
                    ++ti;
                    continue;
                }
            } else if (Fold(c) == Fold(text[ti])) {
                ++pi;
                ++ti;
                continue;
            }
        }
        if (starP < 0) return false;
        pi = starP;
        ti = ++starT;
    }
    while (pi < mask.size() && mask[pi] == u'*')
        ++pi;
    return pi == mask.size();
}

bool TTextFilter::MatchItem(const TMaskItem& item, const QString& text) const {
    bool matched;
    // A mask ending in '.' reaches a name without extension by matching it with a '.' appended:
    // "*." accepts "Makefile" as "Makefile.".
    if (FIsFileFilter && item.Mask.endsWith(u'.') && !text.contains(u'.'))
        matched = MatchesMask(QString(text + u'.'), item.Mask);
    else
        matched = MatchesMask(text, item.Mask);
    return matched != item.Negated;
}

bool TTextFilter::MatchesFilter(const QString& text) const {
    if (FMode == fmOff) return true;
    bool result;
    if (FRegExp) {
        // An invalid expression matches nothing, so in exclude mode it lets every text through.
        result = FExpression.isValid() && FExpression.match(text).hasMatch();
    } else if (FAllMustMatch) {
        result = true;
        for (const TMaskItem& item : FItems)
            if (!MatchItem(item, text)) {
                result = false;
                break;
            }
    } else {
        result = false;
        for (const TMaskItem& item : FItems)
            if (MatchItem(item, text)) {
                result = true;
                break;
            }
    }
    return FMode == fmExclude ? !result : result;
}
