#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Reads an image file far enough to know its pixel size and to show it.
// The format comes from the content, so a downloaded file whose name says
// nothing is read all the same (PNG, JPEG, GIF, WebP, SVG where Qt's
// plug-in is present).
struct TImageProbe {
    bool Ok = false;
    QSize Size;
    QImage Picture;
    QString Error; // why it could not be read
};

TImageProbe ProbeImage(const QString& fileName);
