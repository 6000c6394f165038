#pragma once

#include "foundation/Types.h"

#include <QString>

class TMDIForm;

// What a document window needs of the main window.
class TDocumentHost {
public:
    virtual ~TDocumentHost() = default;
    virtual int GetId() = 0;
    virtual void ShowStatus(bool updateTabs) = 0;
    virtual void PreviousMDI(int id) = 0;
    virtual void NextMDI(int id) = 0;
    virtual void CloseMDI(int index, int docId, const QString& fileName, TTextStatus status) = 0;
    virtual QString HtmPath() const = 0;
    virtual QString MainCaption() const = 0; // "Quill (Version x.y.z)"
    virtual bool LoadingProject() const = 0;
    // Saves a document, asking for a name when needed; false when not saved.
    virtual bool SaveTextFromMDI(TMDIForm* doc, bool unchangedText) = 0;
};
