#pragma once

class QApplication;
class QWidget;

// Two rules for the keyboard in every window of the program, applied when a
// window is shown:
//  * Enter presses the dialog's default button (OK) and nothing else: the
//    other push buttons do not become default when they have the focus, so
//    Enter after "Remove" does not remove again. Message boxes keep their
//    own rule (their default answer is chosen per question).
//  * Tab into a group of radio buttons lands on the checked one; the arrow
//    keys move within the group.
namespace DialogKeys {

void Install(QApplication* app);
// Both rules for one window now (Install does this whenever a window is shown).
void Apply(QWidget* window);

} // namespace DialogKeys
