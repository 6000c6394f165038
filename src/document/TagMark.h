#pragma once

#include "foundation/Types.h"

class TEditorBuffer;

// The link or image tag under the caret, found at every mouse press in an
// HTML document; the tag editor and the image map editor work on it.
enum TTagType { ttNone, ttHRef, ttImg };

struct TTagMark {
    TTagType TagType = ttNone;
    TBufferCoord TagStart; // the tag's "<"
    TBufferCoord TagEnd;   // just after its ">"; = TagStart when it has none
};

// The tag that the nearest "<" or ">" before `pos` opens: "<a h" is a link,
// "<img" an image (letter case ignored), anything else none.
TTagMark FindTagAt(const TEditorBuffer& buffer, TBufferCoord pos);
