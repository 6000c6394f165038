#pragma once

#include <QString>

class TMDIForm;

// What a document window needs of its owner (the document manager).
class TDocumentHost {
public:
    virtual ~TDocumentHost() = default;
    virtual int GetId() = 0;
    virtual void ShowStatus(bool updateTabs) = 0;
    // The project folder; document names are shown relative to it.
    virtual QString HtmPath() const = 0;
    virtual QString MainCaption() const = 0; // "Quill (Version x.y.z)"
    // Saves a document, asking for a name when needed; false when not saved.
    virtual bool SaveTextFromMDI(TMDIForm* doc, bool unchangedText) = 0;
};
