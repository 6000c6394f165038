/*
 * Shows the image of a map with its areas tinted over it and turns the user's mouse and toolbar
 * input into calls on a TImageMapModel, which owns the editing rules. The editor dialog copies the
 * request's areas into FAreas, builds one model over that copy and one canvas over the model, and
 * hands the copy back only when OK closes the dialog. After each mouse event the canvas takes the
 * pointer shape from the model, repaints, and emits Changed, which the editor answers by
 * refreshing the tool buttons and the coordinate and hint fields. The window's bounds are read
 * from an ini section before the dialog runs and written back after it closes.
 */
#include "authoring/ImgMapEdit.h"

#include "common/MsgDialogs.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "foundation/WindowBounds.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Areas are tinted light blue (red 176, green 219, blue 252) with black outlines.
const QColor AreaColor(176, 219, 252);

// Draws one stored area. Too few points draw nothing. A circle keeps its centre in Points[0] and
// its radius in the x of Points[1]. A polygon with one vertex is drawn as a 3×3 dot and one with
// two as a line, so a shape still being drawn stays visible.
void DrawArea(QPainter& p, const TAreaData& area) {
    const auto& pts = area.Points;
    switch (area.Shape) {
    case asRect:
        if (pts.size() < 2) return;
        // The two corners can be in any order, so the rectangle is rebuilt from their minimum and
        // maximum.
        p.drawRect(
            QRect(QPoint(std::min(pts[0].x(), pts[1].x()), std::min(pts[0].y(), pts[1].y())),
                  QPoint(std::max(pts[0].x(), pts[1].x()), std::max(pts[0].y(), pts[1].y()))));
        return;
    case asCircle:
        if (pts.size() < 2) return;
        p.drawEllipse(pts[0], pts[1].x(), pts[1].x());
        return;
    case asPoly:
        if (pts.empty()) return;
        if (pts.size() == 1) {
            p.drawEllipse(QRect(pts[0] - QPoint(1, 1), pts[0] + QPoint(1, 1)));
            return;
        }
        if (pts.size() == 2) {
            p.drawLine(pts[0], pts[1]);
            return;
        }
        // Winding fill matches the non-zero rule that PolygonContains uses for hit tests, so the
        // filled region is the region that can be clicked.
        p.drawPolygon(pts.data(), static_cast<int>(pts.size()), Qt::WindingFill);
        return;
    }
}

// Only these four suffixes are read. Any other file reaches Open's "Invalid image format" message
// without being read.
bool ReadableFormat(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"gif" || suffix == u"png";
}

} // namespace

// ---------------------------------------------------------------------------
// TImageMapCanvas

TImageMapCanvas::TImageMapCanvas(const QImage& image, TImageMapModel& model, QWidget* parent)
    : QWidget(parent), FImage(image), FModel(model) {
    setObjectName(QStringLiteral("MapCanvas"));
    // The canvas has the image's own size, so widget coordinates are image pixels, which is what
    // the model expects.
    setFixedSize(image.size());
    // Mouse moves arrive without a pressed button too, so the model can update the coordinates,
    // the hint and the pointer shape while the pointer only hovers.
    setMouseTracking(true);
}

void TImageMapCanvas::Paint(QPainter& p) const {
    p.drawImage(0, 0, FImage);
    // While a shape is moved or resized, its stored copy is left out and only the rubber band
    // draws it. Otherwise every area is drawn.
    const int selected = FModel.RubberBandShown() ? FModel.Selected().AreaNr : -1;
    // Multiplying keeps the picture visible under the tint.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(AreaColor);
    const TAreaList& areas = FModel.Areas();
    for (size_t i = 0; i < areas.size(); ++i)
        if (static_cast<int>(i) != selected) DrawArea(p, areas[i]);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!FModel.RubberBandShown()) return;
    // The rubber band last, black under white dashes so it shows on any picture.
    TAreaData band;
    band.Shape = FModel.RubberShape();
    switch (band.Shape) {
    case asRect:
        band.Points = {FModel.Frame().P1, FModel.Frame().P2};
        break;
    case asCircle:
        band.Points = {FModel.Circle().Center, QPoint(FModel.Circle().Radius, 0)};
        break;
    case asPoly:
        band.Points = FModel.PolyPoints();
        break;
    }
    p.setBrush(Qt::NoBrush);
    // The band is drawn twice with the same geometry: a solid black line first, then white dashes
    // on top, which gives a black-and-white dashed outline.
    for (const QPen& pen : {QPen(Qt::black, 1), QPen(Qt::white, 1, Qt::DashLine)}) {
        p.setPen(pen);
        // A polygon still being drawn is an open polyline that ends at the pointer, not a closed
        // shape.
        if (band.Shape == asPoly && FModel.EditMode() == edNew) {
            // The polygon being drawn: its vertices and the way to the pointer.
            std::vector<QPoint> line = band.Points;
            line.push_back(FModel.MousePos());
            p.drawPolyline(line.data(), static_cast<int>(line.size()));
        } else {
            DrawArea(p, band);
        }
    }
}

QImage TImageMapCanvas::Render() const {
    // Painted over white, the multiply tint gives the same colours as in the window, so tests can
    // compare pixels.
    QImage picture(FImage.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter p(&picture);
    Paint(p);
    return picture;
}

void TImageMapCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Paint(p);
}

void TImageMapCanvas::Update() {
    // The model's abstract pointer shape is mapped to a Qt cursor. Without a shape over an area,
    // the drawing tools show a cross; this relies on dmRect, dmCircle and dmPoly being the last
    // values of TDrawMode.
    switch (FModel.Cursor()) {
    case mcMove:
        setCursor(Qt::SizeAllCursor);
        break;
    case mcSizeDiagonal:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case mcSizeAntiDiagonal:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case mcLink:
        setCursor(Qt::PointingHandCursor);
        break;
    case mcDelete:
        setCursor(Qt::ForbiddenCursor);
        break;
    case mcDefault:
        setCursor(FModel.Tool() >= dmRect ? Qt::CrossCursor : Qt::ArrowCursor);
        break;
    }
    update();
    // Changed is connected to the editor's SyncTools in Open, so the fields follow every mouse
    // event.
    emit Changed();
}

void TImageMapCanvas::mousePressEvent(QMouseEvent* event) {
    // Only the left button edits. Other buttons are ignored on both press and release.
    if (event->button() != Qt::LeftButton) return;
    FModel.MousePress(event->position().toPoint());
    Update();
}

void TImageMapCanvas::mouseMoveEvent(QMouseEvent* event) {
    FModel.MouseMove(event->position().toPoint());
    Update();
}

void TImageMapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    FModel.MouseRelease(event->position().toPoint());
    Update();
}

// ---------------------------------------------------------------------------
// TImageMapEditor

TImageMapEditor::TImageMapEditor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TImageMapEditor"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    FTools = new QToolBar(Tr("Tools"), this);
    FTools->setObjectName(QStringLiteral("tbTools"));
    FTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A QActionGroup is exclusive by default, so checking one tool unchecks the others. Each
    // action's data holds its TDrawMode, which Tool looks up.
    FToolGroup = new QActionGroup(this);
    struct TToolDef {
        TDrawMode Mode;
        const char* Caption;
        const char* Hint;
        const char* Name;
    };
    static const TToolDef tools[] = {
        {dmCursor, N_("&Select"), N_("Select range"), "ActionSelect"},
        {dmRect, N_("&Rectangle"), N_("Rectangular area"), "ActionRect"},
        {dmCircle, N_("&Circle"), N_("Round area"), "ActionCircle"},
        {dmPoly, N_("&Polygon"), N_("Polygonal area"), "ActionPoly"},
        {dmLink, N_("&Link"), N_("Link of area"), "ActionLink"},
        {dmDelete, N_("&Delete"), N_("Delete area"), "ActionDelete"},
    };
    for (const TToolDef& t : tools) {
        auto* a = new QAction(Tr(t.Caption), FToolGroup);
        a->setObjectName(QLatin1String(t.Name));
        a->setToolTip(Tr(t.Hint));
        a->setStatusTip(Tr(t.Hint));
        a->setCheckable(true);
        a->setData(int(t.Mode));
        a->setProperty("category", QStringLiteral("Areas"));
        FTools->addAction(a);
        const TDrawMode mode = t.Mode;
        connect(a, &QAction::triggered, this, [this, mode] {
            // A tool chosen before Open has a model does nothing. SetTool can turn a polygon being
            // drawn into an area, so the fields and the canvas are refreshed afterwards.
            if (!FModel) return;
            FModel->SetTool(mode);
            SyncTools();
            if (FCanvas) FCanvas->update();
        });
    }
    FScroll = new QScrollArea(this);
    FScroll->setObjectName(QStringLiteral("sbImage"));
    FScroll->setBackgroundRole(QPalette::Dark);
    FCoords = new QLineEdit(this);
    FCoords->setObjectName(QStringLiteral("edCoords"));
    FCoords->setReadOnly(true);
    FHint = new QLineEdit(this);
    FHint->setObjectName(QStringLiteral("edHint"));
    FHint->setReadOnly(true);
    FOk = new QPushButton(TrD(DomainDialogs, "OK"), this);
    FOk->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = new QPushButton(TrD(DomainDialogs, "Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(FOk, &QPushButton::clicked, this, [this] {
        // The polygon being drawn is finished before the dialog closes, so that it becomes part of
        // FAreas, which Execute returns.
        Accept();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FCoords, 1);
    bottom->addWidget(FHint, 2);
    bottom->addWidget(FOk);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(FTools);
    layout->addWidget(FScroll, 1);
    layout->addLayout(bottom);
    resize(640, 480);
}

TImageMapEditor::~TImageMapEditor() = default;

QAction* TImageMapEditor::Tool(TDrawMode mode) const {
    for (QAction* a : FToolGroup->actions())
        if (a->data().toInt() == int(mode)) return a;
    return nullptr;
}

void TImageMapEditor::SyncTools() {
    if (!FModel) return;
    if (QAction* a = Tool(FModel->Tool())) a->setChecked(true);
    FCoords->setText(FModel->CoordinateText());
    FHint->setText(FModel->HintText());
}

QString TImageMapEditor::ImagePath(const TImageMapRequest& request) {
    const QString file = request.ImageFile;
    // An empty, absolute or folderless name is returned as it is. Otherwise it is joined to the
    // folder and cleaned, e.g. folder "/site" and "img/../a.png" give "/site/a.png".
    if (file.isEmpty() || QDir::isAbsolutePath(file) || request.Folder.isEmpty()) return file;
    return QDir::cleanPath(QDir(request.Folder).filePath(file));
}

bool TImageMapEditor::Open(const TImageMapRequest& request, TEditLink editLink) {
    const QString path = ImagePath(request);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        ErrorDialog(MsgFormat(Tr("File: \"%s\"\r\nnot found!"), {path}));
        return false;
    }
    QImage image;
    if (ReadableFormat(path)) {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        // A picture of a few billion pixels would take all the memory.
        reader.setAllocationLimit(256);
        reader.read(&image);
    }
    if (image.isNull()) {
        ErrorDialog(TMsgText::Raw(QString(), Tr("Invalid image format!") + u'\r' + path));
        return false;
    }
    FRequest = request;
    FEditLink = std::move(editLink);
    // The model edits this member copy by reference, so a cancelled dialog leaves the request's
    // areas unchanged.
    FAreas = request.Areas;
    TImageMapModel::TCallbacks callbacks;
    callbacks.Confirm = [this](const QString& question) {
        const QPoint at = QCursor::pos();
        // The question appears where the mouse pointer is at that moment.
        return ConfirmDialog(TMsgPos{at.x(), at.y()}, windowTitle(), question);
    };
    // Without an edit function the area counts as cancelled.
    callbacks.EditLink = [this](TAreaData& area) { return FEditLink && FEditLink(area, FRequest); };
    // The old canvas holds a reference to the old model, so it is deleted before make_unique
    // replaces and destroys that model.
    delete FCanvas;
    FModel = std::make_unique<TImageMapModel>(FAreas, image.size(), callbacks);
    FCanvas = new TImageMapCanvas(image, *FModel);
    FScroll->setWidget(FCanvas);
    connect(FCanvas, &TImageMapCanvas::Changed, this, &TImageMapEditor::SyncTools);
    setWindowTitle(Tr("Image-Map-Editor - Map: ") + request.MapName);
    FCoords->clear();
    FHint->clear();
    SyncTools();
    return true;
}

void TImageMapEditor::Accept() {
    if (FModel) FModel->FinishPolygon();
}

bool TImageMapEditor::Execute(TImageMapRequest& request, TEditLink editLink) {
    if (!Open(request, std::move(editLink))) return false;
    const bool ok = exec() == QDialog::Accepted;
    // The window's bounds are saved whether the dialog was accepted or cancelled.
    SaveToIni();
    if (!ok) return false;
    request.Areas = FAreas;
    return true;
}

void TImageMapEditor::LoadFromIni(const QString& iniName, const QString& section) {
    FIniName = iniName;
    FIniSection = section;
    // The ini name and section are kept even when the section is missing, so SaveToIni still
    // creates the section when the dialog closes.
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
    if (!ini.SectionExists(section)) return;
    const QRect bounds = WindowBounds::Read(ini, section, geometry());
    // Stored sizes below 200×150 are raised to that minimum.
    setGeometry(bounds.x(), bounds.y(), std::max(bounds.width(), 200),
                std::max(bounds.height(), 150));
    const int state = ini.ReadInteger(section, QStringLiteral("State"), 0);
    // Only a stored 2 (maximized) is restored. A stored 1 (minimized) opens the window in its
    // normal state.
    if (state == 2) setWindowState(Qt::WindowMaximized);
}

void TImageMapEditor::SaveToIni() const {
    // Nothing is written when LoadFromIni was never called.
    if (FIniName.isEmpty()) return;
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(FIniName);
    const Qt::WindowStates state = windowState();
    const int stored = (state & Qt::WindowMaximized) ? 2 : (state & Qt::WindowMinimized) ? 1 : 0;
    // Bounds are written only in the normal state, so the normal size stored earlier survives a
    // maximized or minimized close.
    if (stored == 0) WindowBounds::Write(ini, FIniSection, geometry());
    ini.WriteInteger(FIniSection, QStringLiteral("State"), stored);
    ini.UpdateFile();
}
