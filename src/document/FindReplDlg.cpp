/*
 * Builds the non-modal find/replace tool window and turns its buttons into calls of the OnFind and
 * OnReplace callbacks. The search options live in the FOptions byte. OptionsFromControls copies
 * the controls into it, ControlsFromOptions copies it back, and FSyncing stops the second from
 * triggering the first. The button handlers record the texts in the histories, set or clear
 * per-action bits (Replace, ReplaceAll, EntireScope, a temporary Backwards flip) around the
 * callback, and reset them afterwards. The callbacks read the state through Request or the
 * getters. LoadFromIni and SaveToIni persist both histories, the position and the keep-open box.
 */
#include "document/FindReplDlg.h"

#include "common/WidgetPrompt.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Caps both the stored keys (Text0 to Text19) and the entries a combo box shows.
constexpr int HistoryCount = 20;

const QString SectionFind = QStringLiteral("Find");
const QString SectionReplace = QStringLiteral("Replace");
const QString SectionDialog = QStringLiteral("FindReplaceDialog");

// Missing or empty keys are skipped, so a gap in the numbering closes up while the order is kept.
QStringList ReadHistory(const TUnicodeIniFile& ini, const QString& section) {
    QStringList list;
    for (int i = 0; i < HistoryCount; ++i) {
        const QString value = ini.ReadString(section, QStringLiteral("Text%1").arg(i), QString());
        if (!value.isEmpty()) list << value;
    }
    return list;
}

// Erasing the section first keeps keys from a longer earlier list from surviving a save of a
// shorter one.
void WriteHistory(TUnicodeIniFile& ini, const QString& section, const QStringList& list) {
    ini.EraseSection(section);
    for (int i = 0; i < list.size() && i < HistoryCount; ++i)
        ini.WriteString(section, QStringLiteral("Text%1").arg(i), list[i]);
}

// clear() on an editable combo box also empties its edit text, so the typed text is saved and
// restored around the rebuild.
void ShowHistory(QComboBox* box, const QStringList& history) {
    const QString text = box->currentText();
    box->clear();
    box->addItems(history);
    box->setEditText(text);
}

// NoInsert keeps Enter from adding items, so the list changes only through Record and ShowHistory.
QComboBox* HistoryBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(HistoryCount);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumContentsLength(28);
    return box;
}

template <typename T> T* Named(T* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

// Signals are connected before ControlsFromOptions runs, so the FSyncing guard is what stops the
// initial settings from being read back half-applied. UpdateButtons then disables the action
// buttons while the find text is empty.
TFindReplDialog::TFindReplDialog(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName(QStringLiteral("FindReplDialog"));
    // Beside the text and above the main window, without blocking it.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);

    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* texts = new QGridLayout;
    auto* findLabel = new QLabel(TrD(DomainDialogs, "Search for:"), this);
    hcFind = HistoryBox(this, "hcFind");
    findLabel->setBuddy(hcFind);
    texts->addWidget(findLabel, 0, 0);
    texts->addWidget(hcFind, 0, 1);
    lblReplace = new QLabel(TrD(DomainDialogs, "Replace by:"), this);
    hcReplace = HistoryBox(this, "hcReplace");
    lblReplace->setBuddy(hcReplace);
    texts->addWidget(lblReplace, 1, 0);
    texts->addWidget(hcReplace, 1, 1);
    left->addLayout(texts);

    auto* checks = new QGridLayout;
    cbCase = Named(new QCheckBox(TrD(DomainDialogs, "Case sensitive"), this), "cbCase");
    cbWholeWords = Named(new QCheckBox(TrD(DomainDialogs, "Whole words"), this), "cbWholeWords");
    cbRegExpr = Named(new QCheckBox(TrD(DomainDialogs, "Regular expression"), this), "cbRegExpr");
    cbPrompt = Named(new QCheckBox(TrD(DomainDialogs, "With confirmation"), this), "cbPrompt");
    cbKeepOpen =
        Named(new QCheckBox(TrD(DomainDialogs, "Keep this window opened"), this), "cbKeepOpen");
    checks->addWidget(cbCase, 0, 0);
    checks->addWidget(cbWholeWords, 1, 0);
    checks->addWidget(cbRegExpr, 2, 0);
    checks->addWidget(cbPrompt, 0, 1);
    checks->addWidget(cbKeepOpen, 1, 1);
    left->addLayout(checks);

    // The first button of each pair starts checked. Because rbFromCursor is the first button of
    // its pair, the default FFromCursor = true agrees with it; its toggled handler is connected
    // later, so this initial check does not fire it.
    auto group = [this](const QString& title, QRadioButton*& first, const char* firstName,
                        const QString& firstText, QRadioButton*& second, const char* secondName,
                        const QString& secondText) {
        auto* box = new QGroupBox(title, this);
        auto* layout = new QVBoxLayout(box);
        first = Named(new QRadioButton(firstText, box), firstName);
        second = Named(new QRadioButton(secondText, box), secondName);
        layout->addWidget(first);
        layout->addWidget(second);
        first->setChecked(true);
        return box;
    };
    auto* groups = new QHBoxLayout;
    groups->addWidget(group(TrD(DomainDialogs, "Range"), rbWholeText, "rbWholeText",
                            TrD(DomainDialogs, "Whole text"), rbSelected, "rbSelected",
                            TrD(DomainDialogs, "Selected text")));
    groups->addWidget(group(TrD(DomainDialogs, "Direction"), rbForward, "rbForward",
                            TrD(DomainDialogs, "Forward"), rbBackward, "rbBackward",
                            TrD(DomainDialogs, "Backward")));
    groups->addWidget(group(TrD(DomainDialogs, "Start "), rbFromCursor, "rbFromCursor",
                            TrD(DomainDialogs, "from cursor"), rbFromBeginning, "rbFromBeginning",
                            TrD(DomainDialogs, "from beginning")));
    left->addLayout(groups);
    left->addStretch();
    outer->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    btnSearch = Named(new QPushButton(TrD(DomainDialogs, "&Search"), this), "btnSearch");
    btnContinue = Named(new QPushButton(TrD(DomainDialogs, "&Continue"), this), "btnContinue");
    btnReplaceAll =
        Named(new QPushButton(TrD(DomainDialogs, "Replace &all"), this), "btnReplaceAll");
    btnClose = Named(new QPushButton(TrD(DomainDialogs, "Close"), this), "btnClose");
    btnSearch->setDefault(true);
    for (QPushButton* b : {btnSearch, btnContinue, btnReplaceAll, btnClose})
        buttons->addWidget(b);
    buttons->addStretch();
    outer->addLayout(buttons);

    // The dialog's own signal drives the button state, so a text set through SetFindText also
    // updates the buttons.
    connect(this, &TFindReplDialog::FindTextChanged, this, [this] { UpdateButtons(); });
    connect(hcFind, &QComboBox::editTextChanged, this,
            [this](const QString& text) { emit FindTextChanged(text); });
    // cbRegExpr is not connected: the regular-expression choice is not a bit of FOptions and is
    // read from the box by RegularExpression.
    for (QCheckBox* c : {cbCase, cbWholeWords, cbPrompt})
        connect(c, &QCheckBox::toggled, this, [this] { OptionsFromControls(); });
    // Only one button per group is connected, because checking its partner unchecks it and fires
    // its toggled signal as well.
    for (QRadioButton* r : {rbSelected, rbBackward})
        connect(r, &QRadioButton::toggled, this, [this] { OptionsFromControls(); });
    // FFromCursor is not stored in FOptions; SearchClicked turns it into EntireScope for a single
    // search.
    connect(rbFromCursor, &QRadioButton::toggled, this, [this](bool on) {
        FFromCursor = on;
        // Choosing "from cursor" leaves nothing to continue from the beginning.
        if (on && !FReplace) btnContinue->hide();
    });
    connect(btnSearch, &QPushButton::clicked, this, &TFindReplDialog::SearchClicked);
    connect(btnContinue, &QPushButton::clicked, this, &TFindReplDialog::ContinueClicked);
    connect(btnReplaceAll, &QPushButton::clicked, this, &TFindReplDialog::ReplaceAllClicked);
    connect(btnClose, &QPushButton::clicked, this, &TFindReplDialog::CloseClicked);

    ControlsFromOptions();
    UpdateButtons();
    ApplyMode(false);
}

TFindReplDialog::~TFindReplDialog() = default;

// Clearing ReplaceAll and FRepeat keeps the first Replace after reopening from inheriting a
// Replace all or a direction flip from the previous session.
void TFindReplDialog::Execute(bool replace) {
    ApplyMode(replace);
    FOptions &= ~SearchOption::ReplaceAll;
    FRepeat = false;
    if (!isVisible()) show();
    raise();
    activateWindow();
    hcFind->setFocus();
    hcFind->lineEdit()->selectAll();
}

// In find mode Continue stays hidden until a search from the beginning shows it; in replace mode
// it is always shown.
void TFindReplDialog::ApplyMode(bool replace) {
    FReplace = replace;
    setWindowTitle(replace ? TrD(DomainDialogs, "Replace text")
                           : TrD(DomainDialogs, "Search for text"));
    lblReplace->setVisible(replace);
    hcReplace->setVisible(replace);
    cbPrompt->setVisible(replace);
    btnReplaceAll->setVisible(replace);
    btnContinue->setVisible(replace);
    btnSearch->setText(replace ? TrD(DomainDialogs, "&Replace") : TrD(DomainDialogs, "&Search"));
    if (replace)
        FOptions |= SearchOption::Replace;
    else
        FOptions &= ~SearchOption::Replace;
    // Without the replacement row the dialog is that much shorter.
    adjustSize();
    // The height is reset to the size hint so that hiding or showing the replacement row resizes
    // the window vertically while its width is kept.
    resize(width(), sizeHint().height());
}

// Centring happens once, on the first show the program itself triggers, and only when no stored
// position was loaded. Shows reported by the window system (spontaneous) never move it.
void TFindReplDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous() || FPositioned) return;
    FPositioned = true;
    Placement::PlaceWindow(this, TMsgPos::CenterMain(), false, parentWidget());
}

QString TFindReplDialog::GetFindText() const {
    return hcFind->currentText();
}
void TFindReplDialog::SetFindText(const QString& text) {
    hcFind->setEditText(text);
}
QString TFindReplDialog::GetReplaceText() const {
    return hcReplace->currentText();
}
void TFindReplDialog::SetReplaceText(const QString& text) {
    hcReplace->setEditText(text);
}
bool TFindReplDialog::RegularExpression() const {
    return cbRegExpr->isChecked();
}
void TFindReplDialog::SetRegularExpression(bool on) {
    cbRegExpr->setChecked(on);
}

// Setting the options pushes them into the controls; ControlsFromOptions guards against the
// toggles writing back.
void TFindReplDialog::SetOptions(uint8_t options) {
    FOptions = options;
    ControlsFromOptions();
}

TSearchRequest TFindReplDialog::Request() const {
    return TSearchRequest{GetFindText(), GetReplaceText(), FOptions, RegularExpression()};
}

// Only the five bits tied to controls are touched; Replace, ReplaceAll and EntireScope keep
// whatever the handlers set.
void TFindReplDialog::OptionsFromControls() {
    if (FSyncing) return;
    // Example: with FOptions = Prompt | MatchCase and the case box unchecked, the MatchCase bit is
    // cleared and Prompt stays set.
    auto bit = [this](uint8_t flag, bool on) {
        FOptions = on ? uint8_t(FOptions | flag) : uint8_t(FOptions & ~flag);
    };
    bit(SearchOption::MatchCase, cbCase->isChecked());
    bit(SearchOption::WholeWord, cbWholeWords->isChecked());
    bit(SearchOption::Prompt, cbPrompt->isChecked());
    bit(SearchOption::SelectedOnly, rbSelected->isChecked());
    bit(SearchOption::Backwards, rbBackward->isChecked());
}

// setChecked on the radio buttons fires toggled, and the FSyncing flag keeps OptionsFromControls
// from running mid-update.
void TFindReplDialog::ControlsFromOptions() {
    FSyncing = true;
    cbCase->setChecked(FOptions & SearchOption::MatchCase);
    cbWholeWords->setChecked(FOptions & SearchOption::WholeWord);
    cbPrompt->setChecked(FOptions & SearchOption::Prompt);
    (FOptions & SearchOption::SelectedOnly ? rbSelected : rbWholeText)->setChecked(true);
    (FOptions & SearchOption::Backwards ? rbBackward : rbForward)->setChecked(true);
    FSyncing = false;
}

void TFindReplDialog::UpdateButtons() {
    const bool any = !GetFindText().isEmpty();
    for (QPushButton* b : {btnSearch, btnContinue, btnReplaceAll})
        b->setEnabled(any);
}

// The combo box is rebuilt only when AddToHistory changed the list, which avoids clearing and
// refilling it on every click.
void TFindReplDialog::Record(QComboBox* box, QStringList& history) {
    const QString text = box->currentText();
    const QStringList before = history;
    TextSearch::AddToHistory(history, text, HistoryCount);
    if (history != before) ShowHistory(box, history);
}

// An unset callback makes the action a no-op.
void TFindReplDialog::Fire(const std::function<void()>& event) {
    if (event) event();
}

void TFindReplDialog::CloseUnlessKeptOpen() {
    if (!cbKeepOpen->isChecked()) close();
}

// In replace mode Replace is set; in find mode a search from the beginning adds EntireScope for
// this single call. EntireScope is cleared again afterwards, so the stored options never keep it.
void TFindReplDialog::SearchClicked() {
    using namespace SearchOption;
    FOptions &= ~ReplaceAll;
    Record(hcFind, FFindHistory);
    if (FReplace) {
        Record(hcReplace, FReplaceHistory);
        FOptions |= Replace;
        // After "&Continue" the match is selected with the caret past it: the
        // other direction finds that very match, which is the one to replace.
        const bool invert = FRepeat;
        // Example: searching forward, Continue leaves the match selected with the caret at its
        // end. With Backwards flipped, the search finds that selected match, and flipping back
        // restores the stored direction.
        if (invert) FOptions ^= Backwards;
        Fire(OnReplace);
        if (invert) FOptions ^= Backwards;
    } else {
        if (!FFromCursor) FOptions |= EntireScope;
        Fire(OnFind);
        // After a search from the beginning, Continue goes on from the match instead of
        // restarting.
        if (!FFromCursor) btnContinue->show();
    }
    if (!FFromCursor) FOptions &= ~EntireScope;
    FRepeat = false;
    hcFind->setFocus();
    CloseUnlessKeptOpen();
}

// In replace mode Replace and ReplaceAll are cleared so OnFind only finds. FRepeat then makes the
// next Replace flip direction, as SearchClicked explains. Replace is set again by SearchClicked or
// ReplaceAllClicked, and the dialog stays open.
void TFindReplDialog::ContinueClicked() {
    using namespace SearchOption;
    if (FReplace) {
        Record(hcFind, FFindHistory);
        FOptions &= ~(Replace | ReplaceAll);
        Fire(OnFind);
        FRepeat = true;
    } else {
        Fire(OnFind);
    }
    hcFind->setFocus();
}

// FRepeat is reset so Replace all never runs with the inverted direction.
void TFindReplDialog::ReplaceAllClicked() {
    using namespace SearchOption;
    Record(hcFind, FFindHistory);
    Record(hcReplace, FReplaceHistory);
    FOptions |= Replace | ReplaceAll;
    FRepeat = false;
    Fire(OnReplace);
    hcFind->setFocus();
    CloseUnlessKeptOpen();
}

void TFindReplDialog::CloseClicked() {
    FOptions &= ~SearchOption::ReplaceAll;
    close();
}

// A position is applied only when both Left and Top exist; FPositioned then stops showEvent from
// centring the dialog.
void TFindReplDialog::LoadFromIni(const TUnicodeIniFile& ini) {
    FFindHistory = ReadHistory(ini, SectionFind);
    FReplaceHistory = ReadHistory(ini, SectionReplace);
    ShowHistory(hcFind, FFindHistory);
    ShowHistory(hcReplace, FReplaceHistory);
    if (ini.ValueExists(SectionDialog, QStringLiteral("Left")) &&
        ini.ValueExists(SectionDialog, QStringLiteral("Top"))) {
        move(ini.ReadInteger(SectionDialog, QStringLiteral("Left"), x()),
             ini.ReadInteger(SectionDialog, QStringLiteral("Top"), y()));
        FPositioned = true;
    }
    // The keep-open box is read from the AutoClose key and defaults to unchecked.
    cbKeepOpen->setChecked(ini.ReadBool(SectionDialog, QStringLiteral("AutoClose"), false));
}

// The position is written only once the dialog has been placed or loaded, so a dialog that was
// never shown does not save its unplaced coordinates.
void TFindReplDialog::SaveToIni(TUnicodeIniFile& ini) const {
    WriteHistory(ini, SectionFind, FFindHistory);
    WriteHistory(ini, SectionReplace, FReplaceHistory);
    if (FPositioned) {
        ini.WriteInteger(SectionDialog, QStringLiteral("Left"), x());
        ini.WriteInteger(SectionDialog, QStringLiteral("Top"), y());
    }
    ini.WriteBool(SectionDialog, QStringLiteral("AutoClose"), cbKeepOpen->isChecked());
}
