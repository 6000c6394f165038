/*
 * Checks that WindowBounds::Read takes each coordinate present in the section and keeps the
 * fallback's value for each missing one, and that a rectangle written with Write reads back
 * unchanged.
 */
#include "foundation/IniFileUtils.h"
#include "foundation/WindowBounds.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

TEST(WindowBounds, MissingKeysKeepTheFallbackAndWritesReadBack) {
    const QString name = QuillTest::WriteFile("bounds.ini", "[Some]\nLeft=30\nHeight=400\n");
    const QRect fallback(1, 2, 300, 200);
    // "Some" holds only Left and Height, so x becomes 30 and height 400, while y 2 and width 300
    // come from the fallback; "None" is absent and gives the fallback whole.
    struct Case {
        const char* Section;
        QRect Expected;
    } cases[] = {
        {"Some", QRect(30, 2, 300, 400)},
        {"None", fallback},
    };
    const auto ini = TUnicodeIniFile::CreateForRead(name);
    for (const Case& c : cases)
        EXPECT_EQ(WindowBounds::Read(ini, c.Section, fallback), c.Expected) << c.Section;

    auto out = TUnicodeIniFile::CreateForWrite(name);
    // A negative left edge has to survive the round trip, and the width is stored under its own
    // key as a plain integer.
    WindowBounds::Write(out, "Some", QRect(-5, 7, 640, 480));
    ASSERT_TRUE(out.UpdateFile());
    const auto back = TUnicodeIniFile::CreateForRead(name);
    EXPECT_EQ(WindowBounds::Read(back, "Some", fallback), QRect(-5, 7, 640, 480));
    EXPECT_EQ(back.ReadInteger("Some", "Width", 0), 640);
}
