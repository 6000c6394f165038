/*
 * Shows a modal choice of what to transfer and turns it into a request integer plus a filter, a
 * folder list and a file or folder path. Execute calls Prepare, runs the modal loop, and on Start
 * calls TakeResult; tests call the two halves directly. Prepare maps the incoming request bits
 * onto the radio buttons and check boxes, and it sets PrPath (the project root with a trailing
 * '/') and FPath (the start folder). TakeResult reads those controls and PrPath back into bits.
 * SelectionChanged keeps the folder, sub-folder and filter controls usable only while the
 * chosen-folder mode is checked. accept keeps the dialog open while the folder box names no
 * existing directory under PrPath.
 */
#include "publish/TransferDlg.h"

#include "common/FolderChooser.h"
#include "common/HListBox.h"
#include "common/MsgDialogs.h"
#include "common/WindowPlacement.h"
#include "foundation/Gettext.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Adds '/' unless the path is empty or already ends with one, so names can be appended directly:
// "/p" becomes "/p/", "/p/" is unchanged, and "" stays "".
QString WithSlash(QString path) {
    if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
    return path;
}

// `path` below `root` (both with '/'), as the folder box shows it.
QString RelativeTo(const QString& root, const QString& path) {
    // QDir gives "." for the root itself, and this turns it into an empty string. PrPath plus an
    // empty string is the root again, and the folder line shows it as "<root>". Example: root
    // "/p/" and path "/p/docs/a.htm" give "docs/a.htm".
    QString rel = QDir(root).relativeFilePath(path);
    if (rel == QLatin1String(".")) rel.clear();
    return rel;
}

} // namespace

TTransferDialog::TTransferDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Tr("File transfer"));
    auto* layout = new QVBoxLayout(this);

    auto* head = new QGridLayout;
    lblServerCaption = new QLabel(Tr("Server:"), this);
    lblServer = new QLabel(this);
    lblDirCaption = new QLabel(Tr("Dir.:"), this);
    lblRemoteDir = new QLabel(this);
    QFont bold = lblServer->font();
    bold.setBold(true);
    lblServer->setFont(bold);
    lblRemoteDir->setFont(bold);
    head->addWidget(lblServerCaption, 0, 0);
    head->addWidget(lblServer, 0, 1);
    head->addWidget(lblDirCaption, 1, 0);
    head->addWidget(lblRemoteDir, 1, 1);
    head->setColumnStretch(1, 1);
    layout->addLayout(head);

    gbSelection = new QGroupBox(Tr("File selection"), this);
    auto* grid = new QGridLayout(gbSelection);
    rbTransferMode0 = new QRadioButton(Tr("Only current file:"), gbSelection);
    lblFile = new QLineEdit(gbSelection);
    lblFile->setReadOnly(true);
    rbTransferMode4 = new QRadioButton(Tr("All changed files"), gbSelection);
    rbTransferMode1 = new QRadioButton(Tr("All project files in current directory:"), gbSelection);
    lblDir = new QLineEdit(gbSelection);
    lblDir->setReadOnly(true);
    rbTransferMode2 = new QRadioButton(Tr("All project files"), gbSelection);
    rbTransferMode3 = new QRadioButton(Tr("All files in"), gbSelection);
    edPath = new QComboBox(gbSelection);
    edPath->setEditable(true);
    edPath->setMaxVisibleItems(20);
    // Typed text is not added to the list by the combo; TakeResult builds the remembered list
    // itself and hands it back as subDirs.
    edPath->setInsertPolicy(QComboBox::NoInsert);
    btnPath = new QToolButton(gbSelection);
    btnPath->setText(QStringLiteral("..."));
    cbSubDir = new QCheckBox(Tr("Include subdirectories"), gbSelection);
    lblFilter = new QLabel(Tr("Filter:"), gbSelection);
    edFilter = new THistoryCombo(gbSelection);
    edFilter->setEditable(true);
    edFilter->SetMaxItems(15);
    edFilter->SetAutoUpdate(false);
    edFilter->SetEraseSection(true);
    edFilter->setMaxVisibleItems(15);

    grid->addWidget(rbTransferMode0, 0, 0);
    grid->addWidget(lblFile, 0, 1, 1, 2);
    grid->addWidget(rbTransferMode4, 1, 0, 1, 3);
    grid->addWidget(rbTransferMode1, 2, 0);
    grid->addWidget(lblDir, 2, 1, 1, 2);
    grid->addWidget(rbTransferMode2, 3, 0, 1, 3);
    grid->addWidget(rbTransferMode3, 4, 0);
    grid->addWidget(edPath, 4, 1);
    grid->addWidget(btnPath, 4, 2);
    grid->addWidget(cbSubDir, 5, 1, 1, 2);
    grid->addWidget(lblFilter, 6, 0, Qt::AlignRight);
    grid->addWidget(edFilter, 6, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(gbSelection);

    cbSync = new QCheckBox(Tr("Synchronize remote files"), this);
    cbOverwrite = new QCheckBox(Tr("Overwrite all"), this);
    layout->addWidget(cbSync);
    layout->addWidget(cbOverwrite);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnStart = new QPushButton(Tr("Start"), this);
    btnStart->setDefault(true);
    btnCancel = new QPushButton(Tr("Cancel"), this);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnStart, &QPushButton::clicked, this, &TTransferDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TTransferDialog::reject);
    connect(btnPath, &QToolButton::clicked, this, &TTransferDialog::ChooseFolder);
    // clicked is emitted on user clicks and click(), not on setChecked, so the radio settings made
    // in Prepare never open the folder popup.
    for (QRadioButton* rb :
         {rbTransferMode0, rbTransferMode1, rbTransferMode2, rbTransferMode3, rbTransferMode4})
        connect(rb, &QRadioButton::clicked, this, [this, rb] {
            SelectionChanged();
            // Choosing a folder of its own: offer the remembered ones.
            if (rb == rbTransferMode3 && edPath->count() > 0 && isVisible()) edPath->showPopup();
        });
    resize(460, 380);
}

void TTransferDialog::LoadFromIni(const QString& iniName) {
    edFilter->LoadFromIni(iniName, QStringLiteral("TransferFilter"));
}

QString TTransferDialog::Shortened(const QWidget* field, const QString& text) const {
    // The text is elided in the middle to the field's width less 8 pixels, with a floor of 80, so
    // a long path keeps both its start and its last name.
    const int width = std::max(80, field->width() - 8);
    return QFontMetrics(field->font()).elidedText(text, Qt::ElideMiddle, width);
}

void TTransferDialog::Prepare(const QString& dest, const QString& projectRoot,
                              const QString& filter, const QString& subDirs,
                              const QString& fileName, int request, QPoint pos) {
    // Uses the screen under `pos`, or the primary screen when none is there, and lets
    // FitOnWorkArea place the current size inside that screen's available area.
    if (QScreen* screen = QGuiApplication::screenAt(pos) ? QGuiApplication::screenAt(pos)
                                                         : QGuiApplication::primaryScreen())
        move(FitOnWorkArea(pos, size(), screen->availableGeometry(), screen->logicalDotsPerInch()));
    PrPath = WithSlash(projectRoot);
    edPath->clear();
    // The comma list becomes the folder history; items are trimmed and empty ones dropped, so
    // "img, docs,," gives "img" and "docs".
    for (const QString& dir : subDirs.split(u',', Qt::SkipEmptyParts))
        edPath->addItem(dir.trimmed());
    // Without a current file, the start folder is the project root and the whole request is
    // replaced by 4. The sub-folder, sync and overwrite bits are lost too: an incoming 27 opens
    // with "All changed files" and all three boxes cleared.
    if (fileName.isEmpty()) {
        FPath = PrPath;
        request = 4;
        lblFile->clear();
    } else {
        FPath = WithSlash(QFileInfo(fileName).absolutePath());
        lblFile->setText(RelativeTo(PrPath, fileName));
    }
    const QString relDir = RelativeTo(PrPath, FPath);
    edPath->setEditText(relDir);
    lblDir->setText(relDir.isEmpty() ? Tr("<root>") : Shortened(lblDir, relDir));
    cbSubDir->setChecked((request & 8) != 0);
    cbSync->setChecked((request & 16) != 0);
    cbOverwrite->setChecked((request & 32) != 0);
    // A filter passed in wins. Otherwise the text already in the history combo stays, and only an
    // empty combo falls back to "*.*".
    if (!filter.isEmpty())
        edFilter->setEditText(filter);
    else if (edFilter->currentText().isEmpty())
        edFilter->setEditText(QStringLiteral("*.*"));

    // "host|/www" shows server "host" and folder "/www". Without '|', the whole string is a direct
    // destination path under a "Path:" caption, and the second row is hidden.
    const qsizetype bar = dest.indexOf(u'|');
    if (bar < 0) {
        lblServerCaption->setText(Tr("Path:"));
        lblDirCaption->hide();
        lblRemoteDir->hide();
        lblServer->setText(Shortened(lblServer, dest));
    } else {
        lblServerCaption->setText(Tr("Server:"));
        lblDirCaption->show();
        lblRemoteDir->show();
        lblServer->setText(dest.left(bar));
        lblRemoteDir->setText(Shortened(lblRemoteDir, dest.mid(bar + 1)));
    }
    // The low three bits pick the radio button; 0 and the unused values 5 to 7 all open on "Only
    // current file:".
    switch (request & 7) {
    case 1:
        rbTransferMode1->setChecked(true);
        break;
    case 2:
        rbTransferMode2->setChecked(true);
        break;
    case 3:
        rbTransferMode3->setChecked(true);
        break;
    case 4:
        rbTransferMode4->setChecked(true);
        break;
    default:
        rbTransferMode0->setChecked(true);
        break;
    }
    SelectionChanged();
    // "Only current file:" needs a current file.
    rbTransferMode0->setEnabled(!fileName.isEmpty());
    // The current-folder mode needs the current file's folder as well.
    rbTransferMode1->setEnabled(!fileName.isEmpty());
    // The keyboard starts on the choice the dialog opens with.
    for (QRadioButton* rb :
         {rbTransferMode0, rbTransferMode1, rbTransferMode2, rbTransferMode3, rbTransferMode4})
        if (rb->isChecked()) rb->setFocus();
}

void TTransferDialog::SelectionChanged() {
    // Folder box, sub-folder box and filter apply only to mode 3. The folder button stays enabled
    // in every mode because ChooseFolder switches to mode 3 itself.
    const bool chosen = rbTransferMode3->isChecked();
    edPath->setEnabled(chosen);
    btnPath->setEnabled(true);
    cbSubDir->setEnabled(chosen);
    lblFilter->setEnabled(chosen);
    edFilter->setEnabled(chosen);
    // Synchronising makes no sense for a single file. TakeResult also drops the sync bit for mode
    // 0, even if the disabled box is still checked.
    if (rbTransferMode0->isChecked()) {
        cbSync->setEnabled(false);
    } else {
        cbSync->setEnabled(true);
        // Sync is cleared only when the mode-3 radio button itself was clicked. Calls from
        // Prepare, or from the folder button through ChooseFolder, have another sender and leave
        // it as it is.
        if (chosen && sender() == rbTransferMode3) cbSync->setChecked(false);
    }
}

void TTransferDialog::ChooseFolder() {
    rbTransferMode3->setChecked(true);
    SelectionChanged();
    // The picker starts at the folder now typed, taken below the project root, and is given PrPath
    // as its root argument.
    QString folder = PrPath + edPath->currentText();
    if (!SelectFolder(Tr("Select directory"), false, false, folder, PrPath)) return;
    const QString rel = RelativeTo(PrPath, folder);
    // A folder chosen again moves to the top rather than appearing twice: with items "a" and "b",
    // choosing "b" leaves "b" then "a".
    const int existing = edPath->findText(rel);
    if (existing >= 0) edPath->removeItem(existing);
    edPath->insertItem(0, rel);
    edPath->setCurrentIndex(0);
    edPath->setEditText(rel);
}

void TTransferDialog::accept() {
    // The folder box is always joined to PrPath and checked. On failure the error shows just below
    // the Start button, focus returns to the box, and the dialog stays open.
    const QString folder = PrPath + edPath->currentText();
    if (!QFileInfo(folder).isDir()) {
        const QPoint at = btnStart->mapToGlobal(QPoint(0, btnStart->height()));
        ErrorDialog(TMsgPos{at.x(), at.y()},
                    MsgFormat(Tr("Directory:\r\n%s\r\nnot found!"), {folder}));
        edPath->setFocus();
        return;
    }
    QDialog::accept();
}

void TTransferDialog::TakeResult(QString& filter, QString& subDirs, QString& fileName,
                                 int& request) {
    // The filter is reported as "*.*" unless mode 3 sets another. Mode 2 returns 10, which is 2
    // plus the sub-folder bit 8, because all project files always include sub-folders.
    filter = QStringLiteral("*.*");
    if (rbTransferMode1->isChecked())
        request = 1;
    else if (rbTransferMode2->isChecked())
        request = 10;
    else if (rbTransferMode3->isChecked())
        request = 3;
    else if (rbTransferMode4->isChecked())
        request = 4;
    else
        request = 0;
    if (request == 3) {
        // In mode 3, fileName carries the chosen folder as an absolute path with '/'. cleanPath
        // folds steps such as "..": PrPath "/p/" with "img/../docs" gives "/p/docs/".
        FPath = WithSlash(QDir::cleanPath(PrPath + edPath->currentText()));
        fileName = FPath;
        QStringList entries;
        // The typed folder comes first, followed by the listed ones without repeats or empties.
        // Typed "img" with items "docs" and "img" gives "img,docs".
        const QString typed = edPath->currentText().trimmed();
        if (!typed.isEmpty()) entries << typed;
        for (int i = 0; i < edPath->count(); ++i)
            if (!entries.contains(edPath->itemText(i)) && !edPath->itemText(i).isEmpty())
                entries << edPath->itemText(i);
        subDirs = entries.join(u',');
        // Only a real filter is remembered in the history and returned; blank or "*.*" leaves the
        // default.
        const QString text = edFilter->currentText().trimmed();
        if (!text.isEmpty() && text != QLatin1String("*.*")) {
            edFilter->AddItem(text);
            filter = text;
        }
        if (cbSubDir->isChecked()) request += 8;
    }
    // Mode 3 with sub-folders and sync gives 3 + 8 + 16 = 27. Sync is never added to mode 0, while
    // overwrite applies to every mode.
    if (request != 0 && cbSync->isChecked()) request += 16;
    if (cbOverwrite->isChecked()) request += 32;
}

bool TTransferDialog::Execute(const QString& dest, const QString& projectRoot, QString& filter,
                              QString& subDirs, QString& fileName, int& request, QPoint pos) {
    // On Cancel, or on a close without Start, the in/out arguments are left as they came in.
    Prepare(dest, projectRoot, filter, subDirs, fileName, request, pos);
    if (exec() != QDialog::Accepted) return false;
    TakeResult(filter, subDirs, fileName, request);
    return true;
}
