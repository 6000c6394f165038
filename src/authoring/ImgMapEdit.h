#pragma once

#include "authoring/AuthoringContext.h"
#include "authoring/ImageMapModel.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolBar;

// The image at its own size with the map's areas over it; the mouse goes to
// the editor's model. Every change repaints the whole picture, the shape
// being drawn last.
class TImageMapCanvas : public QWidget {
    Q_OBJECT
public:
    TImageMapCanvas(const QImage& image, TImageMapModel& model, QWidget* parent = nullptr);

    // The picture as the window shows it (image, areas, rubber band).
    QImage Render() const;

signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Paint(QPainter& painter) const;
    void Update();

    QImage FImage;
    TImageMapModel& FModel;
};

// The image map editor: draws, moves, resizes, links and deletes the areas
// of a map over its image.
class TImageMapEditor : public QDialog {
    Q_OBJECT
public:
    // The link, alt text and title of an area (the URL dialog's area mode).
    using TEditLink = std::function<bool(TAreaData& area, const TImageMapRequest& request)>;

    explicit TImageMapEditor(QWidget* parent = nullptr);
    ~TImageMapEditor() override;

    // Where the window was last: "Left", "Top", "Width", "Height" (in the
    // normal state) and "State" of `section`; written back when it closes.
    void LoadFromIni(const QString& iniName, const QString& section);

    // False (after its message) when the image is missing or cannot be
    // read, or when cancelled; on OK the request holds the edited areas.
    bool Execute(TImageMapRequest& request, TEditLink editLink);

    // The steps of Execute, apart for tests: Open shows the image (false,
    // after the message, when it cannot), Accept ends a polygon being drawn.
    bool Open(const TImageMapRequest& request, TEditLink editLink);
    void Accept();
    const TAreaList& Areas() const { return FAreas; }
    TImageMapModel* Model() const { return FModel.get(); }
    TImageMapCanvas* Canvas() const { return FCanvas; }
    QAction* Tool(TDrawMode mode) const;
    QToolBar* Tools() const { return FTools; }
    QLineEdit* CoordinateField() const { return FCoords; }
    QLineEdit* HintField() const { return FHint; }
    QPushButton* OkButton() const { return FOk; }
    // The image file as Execute resolves it against the document's folder.
    static QString ImagePath(const TImageMapRequest& request);

private:
    void SyncTools();
    void SaveToIni() const;

    TAreaList FAreas;
    TImageMapRequest FRequest;
    TEditLink FEditLink;
    std::unique_ptr<TImageMapModel> FModel;
    TImageMapCanvas* FCanvas = nullptr;
    QScrollArea* FScroll;
    QToolBar* FTools;
    QActionGroup* FToolGroup;
    QLineEdit* FCoords;
    QLineEdit* FHint;
    QPushButton* FOk;
    QString FIniName;
    QString FIniSection;
};
