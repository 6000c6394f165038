#pragma once

#include <QColor>
#include <QWidget>

// A plain progress bar drawn by itself: the share of `Position` between
// `Min` and `Max` filled with the bar colour, no animation and no text.
class TNewProgressBar final : public QWidget {
    Q_OBJECT
public:
    enum TBarStyle { bsPosition, bsMarquee };

    explicit TNewProgressBar(QWidget* parent = nullptr);

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    void SetRange(int min, int max);
    // Clamped to Min..Max.
    void SetPosition(int position);

    QColor BarColor = QColor(0, 120, 215);
    QColor BackColor = QColor(230, 230, 230);
    bool Border = true;
    bool Flat = true;
    bool Transparent = false;
    TBarStyle Style = bsPosition;

    QSize sizeHint() const override { return QSize(200, 16); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
};
