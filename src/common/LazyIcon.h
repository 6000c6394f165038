#pragma once

#include <QIcon>
#include <QStyle>
#include <functional>

class QWidget;

// Icons made when they are first drawn or measured. Most pictures of a
// window's commands sit in menus and on pages that are not shown at start;
// made at once, each costs its drawing or the decoding of every size it
// comes in, and the memory of all of them. `make` must give an icon that is
// not null: the lazy icon says it is not null without making it.
namespace LazyIcon {

QIcon Make(std::function<QIcon()> make);
// The style's picture, from the style of `widget` (the application's without one).
QIcon Standard(QStyle::StandardPixmap which, const QWidget* widget = nullptr);

} // namespace LazyIcon
