#include "authoring/ImageProbe.h"

#include "foundation/Gettext.h"

#include <QImageReader>

TImageProbe ProbeImage(const QString& fileName) {
    TImageProbe probe;
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    // A picture of a few billion pixels would take the memory of the whole program.
    reader.setAllocationLimit(256);
    QImage picture;
    if (!reader.canRead() || !reader.read(&picture) || picture.isNull()) {
        probe.Error = Tr("Invalid image format!");
        return probe;
    }
    probe.Ok = true;
    probe.Picture = picture;
    probe.Size = picture.size();
    return probe;
}
