/*
 * Hides the choice between an offscreen TSourceEditor and a TMemoryBuffer behind one TEditorBuffer
 * pointer, so each engine test runs unchanged on both. The buffer kind not chosen leaves its
 * unique_ptr null.
 */
#pragma once

#include "document/EditorBuffer.h"
#include "document/FileTypes.h"
#include "document/MemoryBuffer.h"
#include "document/SourceEditor.h"

#include <memory>
#include <string>

// The two buffers the engine must behave the same on: the editor component
// (offscreen) and the in-memory twin.
enum class TBufferKind { Editor, Memory };

inline std::string BufferKindName(TBufferKind k) {
    return k == TBufferKind::Editor ? "Editor" : "Memory";
}

class TTestBuffer {
public:
    TTestBuffer(TBufferKind kind, const QString& text, int tabWidth = 2, bool autoIndent = true) {
        // Starts from the default options and only sets or clears AutoIndent, so every other
        // option is the same for both kinds.
        uint32_t options = EditorOption::Default;
        if (autoIndent)
            options |= EditorOption::AutoIndent;
        else
            options &= ~uint32_t(EditorOption::AutoIndent);
        if (kind == TBufferKind::Editor) {
            FEditor = std::make_unique<TSourceEditor>();
            // This points into the editor, so it stays valid only as long as FEditor owns that
            // editor.
            FBuffer = &FEditor->Buffer();
        } else {
            FMemory = std::make_unique<TMemoryBuffer>();
            FBuffer = FMemory.get();
        }
        FBuffer->SetOptions(options);
        FBuffer->SetTabWidth(tabWidth);
        FBuffer->LoadText(text);
    }
    // Gives smart-pointer syntax, so tests write buffer->Text() or pass *buffer to a context.
    TEditorBuffer& operator*() { return *FBuffer; }
    TEditorBuffer* operator->() { return FBuffer; }
    // Null for a memory buffer.
    TSourceEditor* Editor() { return FEditor.get(); }

private:
    std::unique_ptr<TSourceEditor> FEditor;
    std::unique_ptr<TMemoryBuffer> FMemory;
    TEditorBuffer* FBuffer = nullptr;
};

// Lets gtest print coordinates as (Char,Line) when a caret or selection check fails.
inline std::ostream& operator<<(std::ostream& os, const TBufferCoord& c) {
    return os << "(" << c.Char << "," << c.Line << ")";
}
