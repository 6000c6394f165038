#pragma once

#include "authoring/AuthoringContext.h"
#include "authoring/LinkLogic.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TImageFetcher;

// The image dialog: an image file or address with a preview and its pixel
// size, and the attributes of the image tag. A remote image is fetched in
// the background; the dialog stays usable meanwhile.
class TImageDialog : public QDialog {
    Q_OBJECT
public:
    TImageDialog(TLinkHistories& histories, QWidget* parent = nullptr);
    ~TImageDialog() override;

    bool Execute(TImageRequest& request, TPromptPos pos = TPromptPos::Mouse());

    // The steps of Execute, apart for tests.
    void Setup(const TImageRequest& request);
    void Result(TImageRequest& request);

    // "Select image", "Calculate size", "Reset".
    void SelectImage();
    void CalculateSize();
    void Reset();
    // True while a remote image is on its way.
    bool Loading() const;
    // The size of the image shown (empty when none).
    QSize ImageSize() const { return FImageSize; }

    QComboBox* ImageBox() const { return hcImage; }
    QLineEdit* HintField() const { return edHint; }
    QLineEdit* TitleField() const { return edTitle; }
    QLineEdit* WidthField() const { return edWidth; }
    QLineEdit* HeightField() const { return edHeight; }
    QSpinBox* FrameBox() const { return seFrame; }
    QComboBox* AlignBox() const { return cbAlign; }
    QSpinBox* HSpaceBox() const { return seHSpace; }
    QSpinBox* VSpaceBox() const { return seVSpace; }
    QLabel* PreviewBox() const { return imgPreview; }

signals:
    // A remote image arrived (ok) or could not be had.
    void ImageLoaded(bool ok);

private:
    enum TLoadPurpose { lpOpen, lpChosen, lpCalculate };
    // Loads the entry; `purpose` decides what fills the size and which messages show.
    void LoadEntry(TLoadPurpose purpose);
    void ShowImage(const QString& fileName, TLoadPurpose purpose);
    void ShowNoImage();
    void Fetched(bool ok, const QString& error);
    QString LocalPath(const QString& entry) const;
    void AlignChosen(int index);

    TLinkHistories& FHistories;
    TImageFetcher* FFetcher;
    TLoadPurpose FFetchPurpose = lpOpen;
    QString FFolder;
    TTextChange FCaseMode = tcNone;
    QString FChosenFolder;
    LinkLogic::TImageAttributes FKept; // usemap and onclick as they came
    QSize FImageSize;

    QLabel* imgPreview;
    QComboBox* hcImage;
    QPushButton* btnSelect;
    QLineEdit* edHint;
    QLineEdit* edTitle;
    QPushButton* btnCopyHint;
    QLineEdit* edWidth;
    QLineEdit* edHeight;
    QPushButton* btnCalculate;
    QSpinBox* seFrame;
    QComboBox* cbAlign;
    QSpinBox* seHSpace;
    QSpinBox* seVSpace;
    QPushButton* btnReset;
};
