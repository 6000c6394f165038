// The authoring dialogs: attribute value, two numbers, list, text prompts,
// colour, font, and the editor preferences with the "&View .." command.
#include "authoring/AuthoringActions.h"
#include "authoring/HtmlNumDlg.h"
#include "authoring/HtmlOptDlg.h"
#include "authoring/HtmlValue.h"
#include "authoring/InpText.h"
#include "authoring/NumDlg.h"
#include "authoring/SelectColorDlg.h"
#include "authoring/SelectFontDlg.h"
#include "authoring/StyleDlg.h"
#include "authoring/WidgetAuthoringPrompts.h"
#include "common/NumberEd.h"
#include "document/Lexers.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/IniFileUtils.h"

#include <Qsci/qscilexer.h>

#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Two schemes count as equal when their kind and token lists match; no other members are compared.
bool Same(const THighlighterScheme& a, const THighlighterScheme& b) {
    return a.Kind == b.Kind && a.Tokens == b.Tokens;
}

// Answers the next modal dialog once it is open.
void WhenModal(std::function<void(QWidget*)> act) {
    // A zero timer fires only once the event loop runs, which here is inside the modal dialog's
    // exec, so WhenModal must be called before the call that opens the dialog; a failing ASSERT
    // only leaves this lambda.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

// ---------------------------------------------------------------------------
// Attribute value

TEST(HtmlValue, UnitIsFoundAndTheValueWrittenWithItsDecimals) {
    // Each case gives an input text, the unit index and number Parse should find, and the text
    // Format writes back for them.
    struct TCase {
        const char* In;
        int Unit;
        double Number;
        const char* Out; // OK without changes
    } cases[] = {
        {"1.0em", 8, 1.0, "1.0em"}, {"10px", 2, 10, "10px"},
        {"100%", 1, 100, "100%"},   {"12.5MM", 5, 12.5, "12.5mm"},
        {"2in", 7, 2, "2.00in"},    {"30", 0, 30, "30"},
        {"abc", 0, 1, "1"},         {"1.5pc", 4, 1.5, "1.50pc"},
        {"0.7ex", 9, 0.7, "0.7ex"},
    };
    // Format writes each unit with its own decimals: "2in" comes back as "2.00in" while em keeps
    // one decimal, "12.5MM" is matched regardless of case and written lowercase, and text without
    // a number ("abc") gives no unit and the number 1.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.In);
        const HtmlValue::TParsed p = HtmlValue::Parse(QString::fromLatin1(c.In));
        EXPECT_EQ(p.UnitIndex, c.Unit);
        EXPECT_DOUBLE_EQ(p.Number, c.Number);
        EXPECT_EQ(HtmlValue::Format(p.Number, p.UnitIndex), QLatin1String(c.Out));
    }
    // Whole units round halves to the even neighbour.
    EXPECT_EQ(HtmlValue::Format(2.5, 2), QStringLiteral("2px"));
    EXPECT_EQ(HtmlValue::Format(3.5, 2), QStringLiteral("4px"));
    EXPECT_EQ(HtmlValue::Format(12345.678, 3), QStringLiteral("12345.7pt")); // 7 significant digits
}

TEST(HtmlNumDialog, UnitChangesTheDecimalsAndNoValueGivesNothing) {
    THtmlNumDialog dialog;
    // The size kind shows the unit list, and the "px" of "10px" selects unit 2.
    dialog.Setup(QStringLiteral("Width:"), QStringLiteral("10px"), atSize);
    EXPECT_TRUE(dialog.UnitList()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.UnitList()->currentIndex(), 2);
    EXPECT_EQ(dialog.NumberEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog.UnitList()->itemText(9), QStringLiteral("relative to \"x\""));
    // Changing the unit keeps the number 10 and only rewrites it with the new unit's decimals in
    // the current locale.
    dialog.UnitList()->setCurrentIndex(6); // Centimeter
    EXPECT_EQ(dialog.NumberEdit()->text(), QLocale().toString(10.0, 'f', 2));
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result(), QStringLiteral("10.00cm"));

    dialog.Setup(QStringLiteral("Width:"), QStringLiteral("100%"), atSize);
    // No value accepts the dialog with an empty result, which leaves the attribute without a
    // value.
    dialog.NoValueButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result(), QString());

    // The number kind hides the unit list, and the result is the bare number.
    dialog.Setup(QStringLiteral("Start value"), QStringLiteral("7"), atNumber);
    EXPECT_FALSE(dialog.UnitList()->isVisibleTo(&dialog));
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.Result(), QStringLiteral("7"));
}

TEST(HtmlNumDialog, ExecuteThroughThePrompts) {
    TWidgetAuthoringPrompts prompts;
    // AskValue shows the dialog modally under the title "Value of attribute"; OK without changes
    // returns true and leaves the value as it was.
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<THtmlNumDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Value of attribute"));
        d->OkButton()->click();
    });
    QString value = QStringLiteral("1.0em");
    EXPECT_TRUE(prompts.AskValue(QStringLiteral("Font size"), value, atSize));
    EXPECT_EQ(value, QStringLiteral("1.0em"));
}

// ---------------------------------------------------------------------------
// Two numbers, list, texts

TEST(InputNumber, FieldsAreOneToThousandAndCancelKeepsTheValues) {
    TWidgetAuthoringPrompts prompts;
    // The first field holds 0, which is shown as 1, and the typed "1 500" comes back as 1000, the
    // top of the range.
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TInputNumber*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Table"));
        EXPECT_EQ(d->Field1()->Value(), 1); // 0 is below the range
        d->Field2()->setText(QStringLiteral("1 500"));
        d->accept();
    });
    int rows = 0, cols = 5;
    ASSERT_TRUE(prompts.AskTwoNumbers(QStringLiteral("Table"), QStringLiteral("Rows:"), rows,
                                      QStringLiteral("Cols:"), cols, TPromptPos::Mouse()));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 1000);

    // Cancelling makes AskTwoNumbers return false without writing to rows or cols.
    WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    rows = 3;
    EXPECT_FALSE(prompts.AskTwoNumbers(QStringLiteral("Table"), QStringLiteral("Rows:"), rows,
                                       QStringLiteral("Cols:"), cols, TPromptPos::Mouse()));
    EXPECT_EQ(rows, 3);
}

TEST(StyleDialog, FirstItemIsPreselected) {
    TWidgetAuthoringPrompts prompts;
    // Accepting without touching the list returns its first entry, so that entry must be
    // preselected.
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TStyleDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Select property"));
        EXPECT_EQ(d->List()->count(), 3);
        d->accept();
    });
    QString chosen;
    ASSERT_TRUE(prompts.ChooseValue(
        QStringLiteral("Position"),
        {QStringLiteral("<user defined>"), QStringLiteral("top"), QStringLiteral("left")}, chosen,
        TPromptPos::Centered()));
    EXPECT_EQ(chosen, QStringLiteral("<user defined>"));
}

TEST(TextPrompts, OneOrTwoFieldsAndTheHistory) {
    TTextEingabe texts;
    // With an empty second label the second field stays hidden; a label for it makes it visible.
    texts.Setup(QStringLiteral("Insert comment"), QStringLiteral("Text:"), QString(), QString(),
                QString());
    EXPECT_FALSE(texts.Field2()->isVisibleTo(&texts));
    texts.Setup(QStringLiteral("Radio"), QStringLiteral("Name:"), QString(),
                QStringLiteral("Value:"), QString());
    EXPECT_TRUE(texts.Field2()->isVisibleTo(&texts));

    TInputTextDialog input;
    // An empty title falls back to "Edit text", the combo box is filled from the history list, and
    // the given text is selected.
    input.Setup(QString(), QStringLiteral("Name:"), QStringLiteral("b"),
                {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(input.windowTitle(), QStringLiteral("Edit text"));
    EXPECT_EQ(input.Combo()->count(), 2);
    EXPECT_EQ(input.Text(), QStringLiteral("b"));
    // A 200-character text must give the combo box a larger minimum width than the short one did.
    const int narrow = input.Combo()->minimumWidth();
    input.Setup(QStringLiteral("T"), QStringLiteral("Name:"), QString(200, u'w'), {});
    EXPECT_GT(input.Combo()->minimumWidth(), narrow); // widens for a long text
}

// ---------------------------------------------------------------------------
// Colour

TEST(SelectColorDialog, FieldsNoColorAndCustomColors) {
    TSelectColorDialog dialog;
    // All custom colours are zero except slot 2.
    TCustomColors custom{};
    custom[2] = RgbInt(1, 2, 3);
    // The starting colour is the result until a field is clicked.
    dialog.Setup(QString(), custom, RgbInt(9, 9, 9));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select color"));
    EXPECT_EQ(dialog.Result(), RgbInt(9, 9, 9));
    dialog.ClickBasicColor(8);
    // Red sits in the lowest byte, so 255 is pure red and 16711680 (255 shifted left by 16) is
    // pure blue.
    EXPECT_EQ(dialog.Result(), 255); // red
    dialog.ClickCustomColor(2);
    EXPECT_EQ(dialog.Result(), RgbInt(1, 2, 3));
    dialog.SetNoColor(true);
    EXPECT_EQ(dialog.Result(), clNone);
    dialog.ClickBasicColor(15); // a field clears "no color"
    EXPECT_FALSE(dialog.NoColor());
    // Field 15 gives 16777215, all three bytes at 255, which is white.
    EXPECT_EQ(dialog.Result(), 16777215);
    EXPECT_EQ(TSelectColorDialog::BasicColors()[11], 16711680); // blue

    // Execute hands back the chosen colour and the custom colours on OK only.
    WhenModal([](QWidget* w) {
        // Execute uses the title passed to it, and the custom colours still hold slot 2 because
        // nothing edited them.
        auto* d = qobject_cast<TSelectColorDialog*>(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Font color"));
        d->SetNoColor(true);
        d->accept();
    });
    TColorInt c = 0;
    ASSERT_TRUE(dialog.Execute(TPromptPos::Mouse(), QStringLiteral("Font color"), custom, c));
    EXPECT_EQ(c, clNone);
    EXPECT_EQ(custom[2], RgbInt(1, 2, 3));
}

// ---------------------------------------------------------------------------
// Font

TEST(SelectFontDialog, FixedPitchFamiliesAndFallback) {
    // With true, only fixed-pitch families are listed, sorted without regard to case and without
    // names that begin with '@'.
    const QStringList fixed = TSelectFontDialog::FontFamilies(true);
    ASSERT_FALSE(fixed.isEmpty()) << "a fixed-pitch font must be installed";
    for (const QString& f : fixed) {
        EXPECT_TRUE(QFontDatabase::isFixedPitch(f)) << f.toStdString();
        EXPECT_FALSE(f.startsWith(u'@'));
    }
    QStringList sorted = fixed;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(fixed, sorted);

    TSelectFontDialog dialog;
    TFontSettings font;
    // A family that is not installed is replaced by FallbackFamily of the fixed list, which must
    // itself be on that list.
    font.Name = QStringLiteral("No Such Font Anywhere");
    // 200 is above the allowed range, and the style has bits 2 and 4 but not bit 1.
    font.Size = 200;
    font.Style = 2 | 4; // italic, underline
    dialog.Setup(true, TCustomColors{}, QString(), font, 0);
    ASSERT_NE(dialog.FamilyList()->currentItem(), nullptr);
    EXPECT_EQ(dialog.FamilyList()->currentItem()->text(), TSelectFontDialog::FallbackFamily(fixed));
    EXPECT_TRUE(fixed.contains(dialog.FamilyList()->currentItem()->text()));
    EXPECT_EQ(dialog.Preview()->text(), QStringLiteral("The quick brown fox jumps .."));
    // Checking bold adds bit 1, so Store should write 1 | 2 | 4.
    dialog.BoldBox()->setChecked(true);
    TFontSettings out;
    TColorInt color = 5;
    dialog.Store(out, color);
    EXPECT_EQ(out.Size, 100);        // 4 .. 100
    EXPECT_EQ(out.Style, 1 | 2 | 4); // underline kept though not shown
    // Setup was given colour 0, so Store writes 0 back over the 5.
    EXPECT_EQ(color, 0);
    EXPECT_TRUE(dialog.Preview()->font().bold());
}

// ---------------------------------------------------------------------------
// Editor preferences

struct TOptionFixture : public TQuillTest {
    // Default edit properties for a file type on a white background, as each test below starts
    // from.
    TSynEditProperties Props(TFileTypes type) {
        TSynEditProperties p = DefaultEditProperties(type, RgbInt(255, 255, 255));
        return p;
    }
};

TEST_F(TOptionFixture, TextDocumentsHaveNoHighlighting) {
    THtmlOptionsDialog dialog;
    // A text document has no scheme, so Setup gets nullptr and the highlighting controls stay off.
    TSynEditProperties props = Props(ftText);
    dialog.Setup(nullptr, props, TSynGutterProperties{}, TCustomColors{});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings for text documents"));
    EXPECT_FALSE(dialog.HighlightGroup()->isEnabled());
    EXPECT_FALSE(dialog.UseHighlighting()->isChecked());
}

TEST_F(TOptionFixture, TokenListsNameTheHighlighterAttributes) {
    // The expected captions must match the list exactly, spelling included, so these strings must
    // not be corrected on their own.
    const char* const html[] = {"Text (abcdefg)",         "Comment (<!-- .. --!>)",
                                "Tags (<body> <b>)",      "Attributes (width href)",
                                "Values (\"http;//..\")", "Symbols",
                                "Entities  (&nbsp;)",     "Unknown Tags"};
    const char* const css[] = {"Comments",   "Properties",       "@-Rules",    "Selectors",
                               "Attributes", "Strings",          "Symbols",    "Text",
                               "Values",     "Important Marker", "Undefinined"};
    const char* const js[] = {"Comments", "Identifiers", "Key Words", "Events",     "Numbers",
                              "Spaces",   "Strings",     "Symbols",   "Undefinined"};
    const char* const php[] = {"Comments", "Identifiers", "Key Words", "Numbers",
                               "Strings",  "Symbols",     "Variables"};
    const char* const vbs[] = {"Comments", "Identifiers", "Key Words", "Numbers",
                               "Spaces",   "Strings",     "Symbols",   "Undefinined"};
    const char* const perl[] = {"Comments", "Identifiers", "Key Words", "Numbers", "Operators",
                                "Spaces",   "Strings",     "Variables", "Invalid"};
    struct TCase {
        TFileTypes Type;
        THighlighterKind Kind;
        const char* Caption;
        std::vector<const char*> Tokens;
    } cases[] = {
        {ftHtml, hkHtml, "Settings for HTML documents", {std::begin(html), std::end(html)}},
        {ftCss, hkCss, "Settings for CSS files", {std::begin(css), std::end(css)}},
        {ftJs, hkJs, "Settings for Javascript", {std::begin(js), std::end(js)}},
        {ftPhp, hkPhp, "Settings for PHP files", {std::begin(php), std::end(php)}},
        {ftVbs, hkVbs, "Settings for Visual Basic scripts", {std::begin(vbs), std::end(vbs)}},
        {ftPerl, hkPerl, "Settings for Perl scripts", {std::begin(perl), std::end(perl)}},
    };
    THtmlOptionsDialog dialog;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        const THighlighterScheme scheme = Lexers::DefaultScheme(c.Kind);
        dialog.Setup(&scheme, Props(c.Type), TSynGutterProperties{}, TCustomColors{});
        EXPECT_EQ(dialog.windowTitle(), QLatin1String(c.Caption));
        EXPECT_TRUE(dialog.HighlightGroup()->isEnabled());
        ASSERT_EQ(dialog.TokenList()->count(), int(c.Tokens.size()));
        for (int i = 0; i < dialog.TokenList()->count(); ++i)
            EXPECT_EQ(dialog.TokenList()->item(i)->text(), QString::fromUtf8(c.Tokens[size_t(i)]));
    }
    // Every token type offered names styles the lexer has: one without any
    // would change nothing when edited.
    for (int k = 0; k < HighlighterCount; ++k) {
        // The lexer is created without a parent and deleted at the end of each pass.
        QsciLexer* lexer = Lexers::Create(static_cast<THighlighterKind>(k), nullptr);
        for (const TTokenType& t : TokenTypes(static_cast<THighlighterKind>(k))) {
            // The lexer name and the token key only label a failure.
            EXPECT_FALSE(t.Styles.empty()) << LexerName(THighlighterKind(k)) << " " << t.Key;
            for (int style : t.Styles)
                EXPECT_FALSE(lexer->description(style).isEmpty())
                    << LexerName(THighlighterKind(k)) << " " << style;
        }
        delete lexer;
    }
}

TEST_F(TOptionFixture, EventHandlersOfAScriptHaveTheirOwnStyle) {
    // What "Events" colours: the names of event handlers, not other words.
    TSourceEditor editor;
    // The lexer is parented to the editor before it is set on it.
    QsciLexer* lexer = Lexers::Create(hkJs, &editor);
    editor.SetLexer(lexer);
    editor.Buffer().LoadText("window.onload = start;\nel.addEventListener('click', go);");
    // The whole buffer is styled first so that StyleAt gives real styles.
    editor.StyleAll();
    const auto& types = TokenTypes(hkJs);
    // The "Events" token type is found by its key, and its styles are the ones checked below.
    const auto events = std::find_if(types.begin(), types.end(), [](const TTokenType& t) {
        return qstrcmp(t.Key, "Events") == 0;
    });
    ASSERT_NE(events, types.end());
    // Coordinates are {column, line} counted from 1: "window." is 7 characters, so {8,1} is the
    // "o" of onload; "el." is 3, so {4,2} starts addEventListener; and "window.onload = " is 16,
    // so {17,1} starts start.
    auto isEvent = [&](TBufferCoord at) {
        const int style = editor.StyleAt(at);
        return std::find(events->Styles.begin(), events->Styles.end(), style) !=
               events->Styles.end();
    };
    EXPECT_TRUE(isEvent({8, 1}));   // onload
    EXPECT_TRUE(isEvent({4, 2}));   // addEventListener
    EXPECT_FALSE(isEvent({1, 1}));  // window
    EXPECT_FALSE(isEvent({17, 1})); // start
}

TEST_F(TOptionFixture, ChangesStayOnTheCopyUntilStored) {
    THighlighterScheme scheme = Lexers::DefaultScheme(hkHtml);
    const THighlighterScheme before = scheme;
    TSynEditProperties props = Props(ftHtml);
    TSynGutterProperties gutter;
    TCustomColors colors{};
    THtmlOptionsDialog dialog;
    dialog.Setup(&scheme, props, gutter, colors);
    // The preview shows the part of the token entry in parentheses, "abcdefg" for "Text
    // (abcdefg)".
    EXPECT_EQ(dialog.TokenPreview()->text(), QStringLiteral("abcdefg")); // the part in parentheses
    dialog.TokenList()->setCurrentRow(2);
    EXPECT_EQ(dialog.TokenPreview()->text(), QStringLiteral("<body> <b>"));
    dialog.TokenUnderline()->setChecked(true);
    dialog.SetTokenForeground(RgbInt(1, 2, 3));
    EXPECT_TRUE(dialog.TokenPreview()->font().underline());
    // Extensions are trimmed, lowercased and joined with commas, so " HTM , Html " is stored as
    // "htm,html".
    dialog.TypesEdit()->setText(QStringLiteral(" HTM , Html "));
    dialog.TabWidthEdit()->SetValue(4);
    dialog.LeadingZerosBox()->setChecked(true);
    EXPECT_TRUE(Same(scheme, before)) << "nothing is written before OK";

    // Store writes the copy back: token 2 gets the underline bit 4 and the new foreground, and
    // untouched token 0 stays equal to its old value.
    dialog.Store(&scheme, props, gutter, colors);
    EXPECT_EQ(scheme.Tokens[2].Style & 4, 4);
    EXPECT_EQ(scheme.Tokens[2].Foreground, RgbInt(1, 2, 3));
    EXPECT_EQ(scheme.Tokens[0], before.Tokens[0]);
    EXPECT_EQ(props.Types, QStringLiteral("htm,html"));
    EXPECT_EQ(props.TabWidth, 4);
    EXPECT_TRUE(gutter.LeadingZeros);

    // Cancel through Execute leaves the caller's objects alone.
    const THighlighterScheme stored = scheme;
    // Execute returns false on reject, and the bold toggled on the dialog's copy is not written to
    // the scheme.
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<THtmlOptionsDialog*>(w);
        d->TokenBold()->setChecked(!d->TokenBold()->isChecked());
        d->reject();
    });
    EXPECT_FALSE(dialog.Execute(&scheme, props, gutter, colors));
    EXPECT_TRUE(Same(scheme, stored));
}

TEST_F(TOptionFixture, EightCheckBoxesMapToTheirOptionBits) {
    using namespace EditorOption;
    // Each pass toggles one box on fresh properties and checks that only its own bit changed.
    const uint32_t bits[] = {SmartTabs,        TabsToSpaces,      TabIndent,     AutoIndent,
                             ShowSpecialChars, AltSetsColumnMode, ScrollPastEol, KeepCaretX};
    THtmlOptionsDialog dialog;
    for (uint32_t bit : bits) {
        SCOPED_TRACE(bit);
        TSynEditProperties props = Props(ftCss);
        // Without this, ScrollPastEol would disable the "Keep cursor position" box, and that box
        // could not be toggled.
        props.Options = Default & ~ScrollPastEol; // so "Keep cursor position" can be changed
        TSynGutterProperties gutter;
        TCustomColors colors{};
        dialog.Setup(nullptr, props, gutter, colors);
        QCheckBox* box = dialog.OptionBox(bit);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), bool(props.Options & bit));
        box->setChecked(!box->isChecked());
        const uint32_t was = props.Options;
        // XOR of the options before and after Store must be exactly the toggled bit.
        dialog.Store(nullptr, props, gutter, colors);
        // Turning "Cursor behind line and" on freezes "Keep cursor position".
        EXPECT_EQ(props.Options ^ was, bit);
    }
    TSynEditProperties props = Props(ftCss);
    dialog.Setup(nullptr, props, TSynGutterProperties{}, TCustomColors{});
    // Turning ScrollPastEol on disables KeepCaretX, and turning it off enables it again.
    dialog.OptionBox(ScrollPastEol)->setChecked(true);
    EXPECT_FALSE(dialog.OptionBox(KeepCaretX)->isEnabled());
    dialog.OptionBox(ScrollPastEol)->setChecked(false);
    EXPECT_TRUE(dialog.OptionBox(KeepCaretX)->isEnabled());
    // Unrelated bits survive.
    props.Options = Default | TrimTrailingSpaces | (1u << 30);
    TSynGutterProperties gutter;
    TCustomColors colors{};
    dialog.Setup(nullptr, props, gutter, colors);
    dialog.Store(nullptr, props, gutter, colors);
    EXPECT_EQ(props.Options, Default | TrimTrailingSpaces | (1u << 30));
}

TEST_F(TOptionFixture, ViewSettingsReachEveryDocumentOfTheTypeAndTheSchemeIsSaved) {
    // Two HTML documents should receive the settings; the CSS document is of another type.
    TMDIForm html(nullptr, ftHtml);
    TMDIForm html2(nullptr, ftHtml);
    TMDIForm css(nullptr, ftCss);
    THighlighterScheme scheme = Lexers::DefaultScheme(hkHtml);
    scheme.Tokens[2].Foreground = RgbInt(200, 0, 0);
    scheme.Tokens[2].Style = 1;
    TSynEditProperties props = Props(ftHtml);
    props.TabWidth = 5;
    props.RightEdge = 72;
    props.BgColor = RgbInt(250, 250, 200);
    TSynGutterProperties gutter;
    gutter.ShowLineNumbers = false;
    // The scheme is saved to this file, which the test reads back at the end.
    const QString file = QuillTest::Home() + QStringLiteral("/quill-HTML.hlt");

    // ApplyViewSettings returns true because the scheme file could be written.
    EXPECT_TRUE(ApplyViewSettings(ftHtml, &scheme, props, gutter, file, {&html, &html2, &css}));

    for (TMDIForm* doc : {&html, &html2}) {
        EXPECT_EQ(doc->TextBuffer()->EditorTabWidth(), 5);
        EXPECT_EQ(doc->TextBuffer()->EditorRightEdge(), 72);
        // With line numbers off, margin 0 gets width 0.
        EXPECT_EQ(doc->TextBuffer()->MarginWidth(0), 0); // no line numbers
        QsciLexer* lexer = doc->TextBuffer()->Lexer();
        ASSERT_NE(lexer, nullptr);
        // Token 2 drives lexer style 1; its Style of 1 is the bold bit, so that style's font must
        // be bold as well.
        EXPECT_EQ(lexer->color(1), QColor(200, 0, 0)); // a tag style
        EXPECT_TRUE(lexer->font(1).bold());
        EXPECT_EQ(lexer->defaultPaper(), QColor(250, 250, 200));
    }
    // The CSS document keeps its default tab width of 2.
    EXPECT_EQ(css.TextBuffer()->EditorTabWidth(), 2); // another type: untouched

    // An empty scheme filled from the saved file must match the scheme that was applied.
    THighlighterScheme loaded = THighlighterScheme::Empty(hkHtml);
    ASSERT_TRUE(loaded.LoadFromFile(file));
    EXPECT_TRUE(Same(loaded, scheme));
}

TEST_F(TOptionFixture, ViewSettingsReportsASchemeThatCannotBeSaved) {
    THighlighterScheme scheme = Lexers::DefaultScheme(hkCss);
    TSynEditProperties props = Props(ftCss);
    // The write error message is expected before the call that runs into it.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("Error writing"), mbOk);
    TMDIForm css(nullptr, ftCss);
    props.TabWidth = 6;
    EXPECT_FALSE(ApplyViewSettings(ftCss, &scheme, props, TSynGutterProperties{},
                                   QStringLiteral("/nonexistent-folder/x/quill-CSS.hlt"), {&css}));
    // ApplyViewSettings returns false, yet the document has already received the new tab width.
    EXPECT_EQ(css.TextBuffer()->EditorTabWidth(), 6); // the settings still apply
}

// ExecuteViewSettings shows the dialog, and only on OK does it store the changes, apply them to
// the documents and save the scheme file.
TEST_F(TOptionFixture, ViewCommandRunsTheDialogAndAppliesOnOk) {
    TMDIForm html(nullptr, ftHtml);
    THighlighterScheme scheme = Lexers::DefaultScheme(hkHtml);
    TSynEditProperties props = Props(ftHtml);
    TSynGutterProperties gutter;
    TCustomColors colors{};
    const QString file = QuillTest::Home() + QStringLiteral("/quill-HTML.hlt");
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<THtmlOptionsDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Settings for HTML documents"));
        d->TabWidthEdit()->SetValue(3);
        d->TokenBold()->setChecked(!d->TokenBold()->isChecked());
        d->accept();
    });
    ASSERT_TRUE(
        ExecuteViewSettings(nullptr, ftHtml, &scheme, props, gutter, colors, file, {&html}));
    EXPECT_EQ(props.TabWidth, 3);
    EXPECT_EQ(html.TextBuffer()->EditorTabWidth(), 3);
    // The toggled bold makes the stored scheme differ from the default one.
    EXPECT_FALSE(Same(scheme, Lexers::DefaultScheme(hkHtml)));
    // Accepting also wrote the scheme file.
    EXPECT_TRUE(QFileInfo::exists(file));
}

} // namespace
