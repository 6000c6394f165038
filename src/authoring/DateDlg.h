#pragma once

#include "authoring/AuthoringContext.h"

#include <QDialog>

class QDateEdit;
class QListWidget;

// The date dialog: a day in the date picker and one of the date formats,
// each shown with the day of the request written in it.
class TDateDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDateDialog(QWidget* parent = nullptr);

    bool Execute(TDateRequest& request, TPromptPos pos = TPromptPos::Mouse());

    // The steps of Execute, apart for tests.
    void Setup(const TDateRequest& request);
    void Result(TDateRequest& request) const;
    QDateEdit* Picker() const { return FPicker; }
    QListWidget* Formats() const { return FFormats; }

private:
    void FormatChanged(int row);

    QDateEdit* FPicker;
    QListWidget* FFormats;
};
