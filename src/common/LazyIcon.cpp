/*
 * Wraps a function that makes an icon in a QIcon whose engine makes the picture only when it is
 * first drawn, measured or asked for its name. The engine and all its clones hold one shared
 * TLazyState, so the function runs at most once, however often the QIcon is copied. Every engine
 * request is passed on to the icon that was made.
 */
#include "common/LazyIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace {

// Copies share what was made: a QIcon copied before its first use still
// makes the picture once.
struct TLazyState {
    // Cleared once it has run, which releases whatever the function captured.
    std::function<QIcon()> MakeIcon;
    std::optional<QIcon> Icon;

    // The first call makes the icon and keeps it; later calls return the same icon.
    const QIcon& Get() {
        if (!Icon) {
            Icon = MakeIcon();
            MakeIcon = nullptr;
        }
        return *Icon;
    }
};

class TLazyIconEngine : public QIconEngine {
public:
    explicit TLazyIconEngine(std::shared_ptr<TLazyState> state) : FState(std::move(state)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The icon that was made is drawn centred in `rect` with the same mode and state.
        FState->Get().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return FState->Get().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // `size` is in device pixels here.
        const QSize logical = scale > 0 ? size / scale : size;
        return FState->Get().pixmap(logical, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return FState->Get().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return FState->Get().availableSizes(mode, state);
    }
    QString iconName() override { return FState->Get().name(); }
    // Reports non-null without making the icon, so checking an icon never forces its picture.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("QuillLazyIcon"); }
    // A clone shares the state and does not copy the made icon, so copies still make the picture
    // only once between them.
    QIconEngine* clone() const override { return new TLazyIconEngine(FState); }

private:
    std::shared_ptr<TLazyState> FState;
};

} // namespace

namespace LazyIcon {

QIcon Make(std::function<QIcon()> make) {
    auto state = std::make_shared<TLazyState>();
    state->MakeIcon = std::move(make);
    // The QIcon takes ownership of the engine.
    return QIcon(new TLazyIconEngine(std::move(state)));
}

QIcon Standard(QStyle::StandardPixmap which, const QWidget* widget) {
    // The widget may be gone when the picture is first needed.
    const QPointer<const QWidget> owner(widget);
    // The widget is held only through the QPointer, so a widget destroyed before the first draw
    // leaves a null pointer instead of a dangling one.
    return Make([which, owner] {
        // Without a widget, or once it is gone, the application's style is used.
        const QStyle* style = owner ? owner->style() : QApplication::style();
        return style->standardIcon(which, nullptr, owner);
    });
}

} // namespace LazyIcon
