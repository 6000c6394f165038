#pragma once

#include "foundation/Types.h"

#include <QList>
#include <QString>
#include <optional>

// Begin and end of a found range in buffer coordinates, and how many blanks
// were cut from the front of the line shown for it.
struct TTextBlockPos {
    TBufferCoord BBegin;
    TBufferCoord BEnd;
    int Blanks = 0;
    friend bool operator==(const TTextBlockPos&, const TTextBlockPos&) = default;
};

struct TTextLine {
    QString Text;
    std::optional<TTextBlockPos> Pos; // the place a result entry stands for
};

// A text with its lines: a file and its result entries (file search, anchor
// list) or a text macro and its lines. Plain values: a copy is independent
// of the original, so results can be handed from a worker to the window.
struct TTextInfo {
    QString FText;
    QList<TTextLine> FLines;

    void AddLine(const QString& text) { FLines.append({text, std::nullopt}); }
    void AddLine(const QString& text, const TTextBlockPos& pos) { FLines.append({text, pos}); }
    QStringList LineTexts() const {
        QStringList out;
        out.reserve(FLines.size());
        for (const TTextLine& line : FLines)
            out.append(line.Text);
        return out;
    }
};
