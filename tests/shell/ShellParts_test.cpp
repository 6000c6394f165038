/*
 * Checks two small helpers: the version and splash texts built from a version string, and the
 * bounds message from the number-input dialog, which is empty when the typed text lies within the
 * inclusive range.
 */
#include "foundation/AppVersion.h"
#include "shell/InpNumber.h"

#include <gtest/gtest.h>

TEST(AppVersion, VersionTexts) {
    EXPECT_EQ(AppVersion::ShortVersion("6.4"), "6.4");
    // A four-part version is cut to three parts, while shorter ones pass unchanged.
    EXPECT_EQ(AppVersion::ShortVersion("6.4.0.0"), "6.4.0");
    EXPECT_EQ(AppVersion::ShortVersion("6.4.1"), "6.4.1");
    EXPECT_EQ(AppVersion::ProgVers("6.4.0.0"), " (Version 6.4.0)");
    EXPECT_EQ(AppVersion::SplashCopyright("(C) 2026 Brightfold, all rights"),
              "(C) 2026 Brightfold\n    all rights");
    EXPECT_EQ(AppVersion::ProgramName(), "Quill");
}

TEST(InputNumber, RangeCheckOnOk) {
    EXPECT_EQ(TInputNumberDialog::RangeError("5", 0, 99), "");
    EXPECT_EQ(TInputNumberDialog::RangeError("0", 0, 99), "");
    EXPECT_EQ(TInputNumberDialog::RangeError("100", 0, 99), "Error: Out of range (0 .. 99)");
    EXPECT_EQ(TInputNumberDialog::RangeError("-1", 0, 99), "Error: Out of range (0 .. 99)");
    // Empty input counts as out of range rather than as zero.
    EXPECT_EQ(TInputNumberDialog::RangeError("", 0, 99), "Error: Out of range (0 .. 99)");
}
