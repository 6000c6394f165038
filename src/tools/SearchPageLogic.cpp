/*
 * Rules of the search page that need no window. EvaluateScope turns what is open into the enabled
 * scopes, picks a selection that can still be searched, and presets the types field through
 * TypesForScope. ResultTextLess orders the result tree, SplitMarkedEntry cuts an entry at its '|'
 * marks for drawing, and LineExcerpt trims a long line around a match for the confirmation.
 */
#include "tools/SearchPageLogic.h"

#include <algorithm>

using namespace FileSearch;

namespace SearchPageLogic {

TScopeState EvaluateScope(const TScopeInput& input) {
    TScopeState state;
    state.OpenEnabled = input.HasOpenFiles;
    state.ProjectEnabled = input.HasProject;
    state.Selected = input.Selected;
    const bool selectedEnabled = (state.Selected == ssOpenFiles && state.OpenEnabled) ||
                                 (state.Selected == ssProject && state.ProjectEnabled) ||
                                 state.Selected == ssFolder;
    // A checked but disabled choice would search what is no longer there
    // (the documents closed, the project closed).
    if (!selectedEnabled) {
        // Example: ssProject is still selected after the project closed and a saved document is
        // open, so it becomes ssOpenFiles; with nothing open either, it becomes ssFolder, which
        // needs nothing open.
        if (state.OpenEnabled)
            state.Selected = ssOpenFiles;
        else if (state.ProjectEnabled)
            state.Selected = ssProject;
        else
            state.Selected = ssFolder;
    }
    state.FileTypes = TypesForScope(state.Selected, input.ActiveFile, input.ProjectTypes);
    state.SubFoldersEnabled = state.Selected == ssFolder;
    return state;
}

QString TypesForScope(TSearchScope scope, const QString& activeFile, const QString& projectTypes) {
    switch (scope) {
    case ssOpenFiles:
        return activeFile.isEmpty() ? DefaultTypes : ExtensionOf(activeFile);
    case ssProject:
        return projectTypes;
    case ssFolder:
        break;
    }
    // Reached by ssFolder and by any value outside the three cases.
    return DefaultTypes;
}

bool ResultTextLess(const QString& a, const QString& b) {
    // Case-insensitive first; only texts equal but for case fall to the exact comparison by UTF-16
    // units, so "Index" stands before "index" and no two different texts compare equal.
    const int c = a.compare(b, Qt::CaseInsensitive);
    if (c != 0) return c < 0;
    return a < b;
}

std::array<QString, 3> SplitMarkedEntry(const QString& entry) {
    std::array<QString, 3> parts;
    const qsizetype first = entry.indexOf(u'|');
    if (first < 0) {
        parts[0] = entry;
        return parts;
    }
    parts[0] = entry.first(first);
    // Example: "12: see the |index| page" gives "12: see the ", "index" and " page"; any third '|'
    // stays inside the last part.
    const qsizetype second = entry.indexOf(u'|', first + 1);
    if (second < 0) {
        parts[1] = entry.mid(first + 1);
        return parts;
    }
    parts[1] = entry.mid(first + 1, second - first - 1);
    parts[2] = entry.mid(second + 1);
    return parts;
}

QString LineExcerpt(const QString& line, int matchColumn, int matchLength, int maxChars) {
    if (line.size() <= maxChars) return line;
    const qsizetype matchStart = std::clamp<qsizetype>(matchColumn - 1, 0, line.size());
    const qsizetype matchEnd =
        std::min<qsizetype>(matchStart + std::max(0, matchLength), line.size());
    // The match whole when it fits, with the rest of the room shared out
    // before and after it.
    const qsizetype room = std::max<qsizetype>(0, maxChars - (matchEnd - matchStart));
    qsizetype begin = std::max<qsizetype>(0, matchStart - room / 2);
    qsizetype end = std::min<qsizetype>(line.size(), matchEnd + (room - (matchStart - begin)));
    // Example for a 1000-unit line and maxChars 300: a 10-unit match at column 501 gives room 290,
    // begin 355, end 655. At column 995 with length 5 the end clips at 1000, and this line pulls
    // begin back from 847 to 700, so the excerpt still holds 300 units. A match longer than
    // maxChars leaves no room and comes back whole.
    begin = std::max<qsizetype>(0, std::min(begin, end - maxChars));
    // Never cut a surrogate pair in two.
    if (begin > 0 && line[begin].isLowSurrogate()) --begin;
    if (end < line.size() && line[end].isLowSurrogate()) ++end;
    QString out;
    if (begin > 0) out += QChar(0x2026);
    out += QStringView(line).sliced(begin, end - begin);
    if (end < line.size()) out += QChar(0x2026);
    return out;
}

} // namespace SearchPageLogic
