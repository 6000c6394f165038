// Number edits: reading and writing the notations, and the widgets' typing
// filter, range check and spin control.
#include "common/NumberEd.h"
#include "common/NumberText.h"

#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// Lets GoogleTest print QString values in quotes in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace NumberText;

// Every field keeps its default except the notation; the tests then set Digits, Bits, GroupDigits,
// Bytes or Prefix themselves.
TIntFormat Fmt(TNumMode mode = nmDecimal) {
    TIntFormat f;
    f.Mode = mode;
    return f;
}

// Each case reads Text while the edit remembers Remembered and expects Value and the notation the
// read reports. "$", "%" and "!" select hex, octal and binary. Spaces inside the digits are
// ignored, as in "1 000". Surrounding blanks and a "+" are accepted, and a lone "-" or empty text
// gives 0 without an error.
TEST(NumberText, ReadsEveryNotation) {
    struct TCase {
        const char* Text;
        TNumMode Remembered;
        int64_t Value;
        TNumMode Mode;
    } cases[] = {
        {"$1F", nmDecimal, 31, nmHex},
        {"%17", nmDecimal, 15, nmOctal},
        {"!101", nmDecimal, 5, nmBin},
        {"1 000", nmDecimal, 1000, nmDecimal},
        {"-42", nmDecimal, -42, nmDecimal},
        {"  +7 ", nmDecimal, 7, nmDecimal},
        {"-", nmDecimal, 0, nmDecimal},
        {"", nmDecimal, 0, nmDecimal},
        // Bytes joined by "_": value x 256 + byte.
        {"1_2", nmDecimal, 258, nmDecimal},
        {"$12_34", nmDecimal, 0x1234, nmHex},
        {"$00 1F", nmDecimal, 31, nmHex},
    };
    // Worked case "$12_34": 0x12 x 256 + 0x34 = 0x1234. Likewise "1_2" gives 1 x 256 + 2 = 258.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TIntRead r = ReadInt(QString::fromLatin1(c.Text), c.Remembered, Fmt());
        EXPECT_EQ(r.Value, c.Value);
        EXPECT_EQ(r.Mode, c.Mode);
        EXPECT_FALSE(r.ConvertError);
    }
    // An unreadable group counts 0 and is marked.
    const TIntRead bad = ReadInt(QStringLiteral("1_zz"), nmDecimal, Fmt());
    EXPECT_TRUE(bad.ConvertError);
    EXPECT_EQ(bad.Value, 256);
    // Without prefixes the edit's own notation reads the text.
    TIntFormat plainHex = Fmt(nmHex);
    plainHex.Prefix = false;
    EXPECT_EQ(ReadInt(QStringLiteral("ff"), nmHex, plainHex).Value, 255);
}

// Bits pads hex or binary to the digits of that width and masks the value to it. Digits asks for a
// minimum digit count, and GroupDigits puts a space between groups. Bytes writes one group per
// byte joined by "_", e.g. 0x10203 at 24 bits becomes 1_2_3.
TEST(NumberText, WritesEveryNotation) {
    struct TCase {
        int64_t Value;
        TNumMode Mode;
        int Digits, Bits, Group;
        bool Bytes;
        const char* Text;
    } cases[] = {
        {31, nmHex, 0, 0, 0, false, "$1F"},
        {31, nmHex, 0, 16, 0, false, "$001F"},  // padded to the width's digits
        {31, nmHex, 6, 0, 0, false, "$00001F"}, // or to the digits asked for
        {5, nmBin, 0, 4, 0, false, "!0101"},
        {15, nmOctal, 0, 0, 0, false, "%17"},
        {1234567, nmDecimal, 0, 0, 3, false, "1 234 567"},
        {-1234, nmDecimal, 0, 0, 3, false, "-1 234"},
        {42, nmZeroDec, 5, 0, 0, false, "00042"},
        {0x1234, nmHex, 0, 16, 0, true, "$12_34"},
        {0x10203, nmDecimal, 0, 24, 0, true, "1_2_3"},
        {-1, nmHex, 0, 8, 0, false, "$FF"}, // masked to the width
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TIntFormat f = Fmt(c.Mode);
        f.Digits = c.Digits;
        f.Bits = c.Bits;
        f.GroupDigits = c.Group;
        f.Bytes = c.Bytes;
        const QString text = WriteInt(c.Value, c.Mode, f);
        EXPECT_EQ(text, QLatin1String(c.Text));
        // Negative values are not read back: -1 written at 8 bits as "$FF" would read as 255.
        if (c.Value >= 0) {
            EXPECT_EQ(ReadInt(text, c.Mode, f).Value, c.Value) << "reads back";
        }
    }
}

// With empty text a typed "$" switches to hex. With the whole text selected the typed character
// decides, as it replaces everything. Otherwise the existing "12" keeps decimal, so "$" is not a
// prefix there.
TEST(NumberText, TypingFilterFollowsThePrefix) {
    const TIntFormat f = Fmt();
    EXPECT_EQ(InputMode(QString(), false, u'$', f), nmHex);
    EXPECT_EQ(InputMode(QStringLiteral("12"), true, u'!', f),
              nmBin); // all selected: typed char decides
    EXPECT_EQ(InputMode(QStringLiteral("12"), false, u'$', f), nmDecimal);
    EXPECT_TRUE(AcceptIntChar(u'F', nmHex));
    EXPECT_FALSE(AcceptIntChar(u'G', nmHex));
    EXPECT_FALSE(AcceptIntChar(u'8', nmOctal));
    EXPECT_FALSE(AcceptIntChar(u'2', nmBin));
    EXPECT_FALSE(AcceptIntChar(u'A', nmDecimal));
    // A space passes in decimal because it is the group separator. Code 8 (backspace) passes in
    // every notation.
    EXPECT_TRUE(AcceptIntChar(u' ', nmDecimal));
    EXPECT_TRUE(AcceptIntChar(QChar(8), nmBin)); // control characters always pass
}

// The bounds are written in the given notation, e.g. "$0 .. $FF" for hex. Equal bounds mean no
// range, so 150 is returned unchanged.
TEST(NumberText, RangeMessageAndClamping) {
    EXPECT_EQ(RangeErrorText(1, 32767, nmDecimal),
              QStringLiteral("Range check error (1 .. 32767)"));
    EXPECT_EQ(RangeErrorText(0, 255, nmHex), QStringLiteral("Range check error ($0 .. $FF)"));
    EXPECT_EQ(Clamp(150, 0, 100), 100);
    EXPECT_EQ(Clamp(-5, 0, 100), 0);
    EXPECT_EQ(Clamp(150, 7, 7), 150); // equal bounds: no range
}

// WriteFloat uses the locale's decimal separator, and a non-null group character inserts groups of
// three, e.g. "1'234'567.89". ReadFloat ignores spaces, so "1 5.5" gives 15.5. It returns its
// second argument for empty text or a lone sign, and throws EFloatConvertError for text it cannot
// read.
TEST(NumberText, FloatsInTheLocalesNotation) {
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(WriteFloat(100, ffFixed, 6, 1, QChar(), c), QStringLiteral("100.0"));
    EXPECT_EQ(WriteFloat(100, ffFixed, 6, 1, QChar(), german), QStringLiteral("100,0"));
    EXPECT_EQ(WriteFloat(1234567.891, ffFixed, 10, 2, u'\'', c), QStringLiteral("1'234'567.89"));
    EXPECT_DOUBLE_EQ(ReadFloat(QStringLiteral("2,5"), 0, german), 2.5);
    EXPECT_DOUBLE_EQ(ReadFloat(QStringLiteral("1 5.5"), 0, c), 15.5);
    EXPECT_DOUBLE_EQ(ReadFloat(QString(), 7, c), 7);           // empty keeps the value
    EXPECT_DOUBLE_EQ(ReadFloat(QStringLiteral("-"), 7, c), 7); // so does a lone sign
    try {
        ReadFloat(QStringLiteral("1.2.3"), 0, c);
        ADD_FAILURE() << "no error";
    } catch (const EFloatConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'1.2.3' is not a valid floating point value"));
    }
    // Only the locale's own decimal separator is accepted, so "," passes for German but not for
    // the C locale.
    EXPECT_TRUE(AcceptFloatChar(u',', german));
    EXPECT_FALSE(AcceptFloatChar(u',', c));
    EXPECT_FALSE(AcceptFloatChar(u'x', c));
}

// ---------------------------------------------------------------------------
// Widgets

class NumberEdits : public TQuillTest {
protected:
    // A second edit in the window gives the tests somewhere to move the focus, so leaving a number
    // edit can be simulated.
    void SetUp() override {
        FWindow.resize(300, 200);
        auto* layout = new QVBoxLayout(&FWindow);
        FOther = new QLineEdit(&FWindow);
        layout->addWidget(FOther);
    }
    // The window takes ownership of the edit through the layout, which is why the tests create
    // edits with plain new. The wait for activation makes sure setFocus really gives the edit
    // keyboard focus before keys are sent.
    void Show(QWidget* edit) {
        FWindow.layout()->addWidget(edit);
        FWindow.show();
        QApplication::setActiveWindow(&FWindow);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
        edit->setFocus();
        QApplication::processEvents();
    }
    // processEvents delivers the focus change, so the edit's handling on leaving, such as
    // reformatting or the range check, runs before the next expectation.
    void Leave() {
        FOther->setFocus();
        QApplication::processEvents();
    }
    QWidget FWindow;
    QLineEdit* FOther = nullptr;
};

TEST_F(NumberEdits, HexTypedWithPrefixReadsAndShowsTheSame) {
    auto* edit = new TNumberEdit;
    Show(edit);
    edit->selectAll();
    // With all text selected, "$" switches to hex, "1F" are hex digits and "G" is refused, which
    // leaves "$1F" = 31.
    QTest::keyClicks(edit, QStringLiteral("$1FG")); // "G" is refused
    EXPECT_EQ(edit->text(), QStringLiteral("$1F"));
    EXPECT_EQ(edit->Value(), 31);
    Leave();
    EXPECT_EQ(edit->text(), QStringLiteral("$1F"));
    EXPECT_EQ(edit->Value(), 31);
}

TEST_F(NumberEdits, GroupedDecimalReadsAsOneNumber) {
    auto* edit = new TNumberEdit;
    edit->SetGroupDigits(3);
    Show(edit);
    edit->selectAll();
    // The "x" is refused. On leaving, the value is written back with groups of three.
    QTest::keyClicks(edit, QStringLiteral("1 000x"));
    EXPECT_EQ(edit->Value(), 1000);
    Leave();
    EXPECT_EQ(edit->text(), QStringLiteral("1 000"));
}

TEST_F(NumberEdits, PortOutOfRangeReportsTheBoundsAndKeepsTheFocus) {
    auto* edit = new TRangeEdit;
    edit->SetRange(1, 32767);
    edit->SetValue(21);
    Show(edit);
    edit->selectAll();
    // Out of range because 0 < 1. The message is scripted before Leave, which is where it is
    // expected. The edit then keeps the focus and the bad text.
    QTest::keyClicks(edit, QStringLiteral("0"));
    QuillTest::Prompt().ExpectMessage(QStringLiteral("Range check error (1 .. 32767)"), mbOk);
    Leave();
    QApplication::processEvents();
    EXPECT_TRUE(edit->RangeError());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("0")); // left for the user to correct

    // Switching to another window is no leaving; closing the window is none either.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    FWindow.close();
    QApplication::processEvents();
}

// With range checking off, no message appears; SetValue clamps 150 to the upper bound and shows
// "100".
TEST_F(NumberEdits, FieldWithoutRangeCheckClampsWhenSet) {
    TRangeEdit edit;
    edit.SetRange(0, 100);
    edit.SetRangeCheck(false);
    edit.SetValue(150);
    EXPECT_EQ(edit.Value(), 100);
    EXPECT_EQ(edit.text(), QStringLiteral("100"));
}

TEST_F(NumberEdits, FloatEditShowsTheLocalesSeparatorAndReportsBadText) {
    TFloatEdit edit;
    edit.SetDecimal(1);
    edit.SetNumberLocale(QLocale::c());
    edit.SetValue(100);
    EXPECT_EQ(edit.text(), QStringLiteral("100.0"));
    // Changing the locale rewrites the shown text with that locale's separator.
    edit.SetNumberLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(edit.text(), QStringLiteral("100,0"));

    // "1,2,3" has two German decimal separators. The message is scripted before ReadValue, where
    // it is expected to appear, and ReadValue then returns false.
    edit.setText(QStringLiteral("1,2,3"));
    QuillTest::Prompt().ExpectMessage(QStringLiteral("is not a valid floating point value"), mbOk);
    double v = 0;
    EXPECT_FALSE(edit.ReadValue(v));
}

TEST_F(NumberEdits, SpinControlStepsItsEditOnly) {
    auto* edit = new TRangeEdit;
    edit->SetRange(1, 1000);
    edit->SetValue(999);
    Show(edit);
    auto* spin = new TNumUpDown(&FWindow);
    ASSERT_TRUE(spin->Associate(edit));
    int ups = 0;
    QObject::connect(spin, &TNumUpDown::UpClicked, [&ups] { ++ups; });
    // From 999 the first click reaches 1000 and the second stays at the bound. Both clicks still
    // emit UpClicked, so ups is 2.
    spin->Click(true);
    spin->Click(true); // clamped at the bound
    EXPECT_EQ(edit->Value(), 1000);
    EXPECT_EQ(ups, 2);
    // A click near the bottom edge lands in the lower half and steps down, 1000 to 999.
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(8, spin->height() - 3)); // lower half
    EXPECT_EQ(edit->Value(), 999);
    // Beside the edit it is not in a layout with.
    EXPECT_EQ(spin->geometry().left(), edit->geometry().right() + 1);
    EXPECT_EQ(spin->height(), edit->height());

    TNumUpDown second(&FWindow);
    // A second Associate on the same edit fails, and the edit keeps its first control.
    EXPECT_FALSE(second.Associate(edit)); // an edit has one spin control
    EXPECT_EQ(edit->UpDown(), spin);
}

} // namespace
