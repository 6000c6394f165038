#include "foundation/AppVersion.h"
#include "shell/IdList.h"
#include "shell/InpNumber.h"

#include <gtest/gtest.h>

TEST(IdList, MostRecentlyUsedOrder) {
    TIdList ids;
    for (int id : {1, 2, 3})
        ids.Add(id); // C (3) active
    EXPECT_EQ(ids.Ids(), (QList<int>{3, 2, 1}));
    EXPECT_EQ(ids.Next(), 1); // next walks from the least recently used
    EXPECT_EQ(ids.Next(), 2);
    EXPECT_EQ(ids.Next(), 3);
    EXPECT_EQ(ids.Previous(), 2);
    ids.Add(1);
    EXPECT_EQ(ids.Ids(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(ids.Remove(1), 2);
    EXPECT_EQ(ids.Remove(9), 2);
    EXPECT_EQ(ids.Remove(2), 3);
    EXPECT_EQ(ids.Remove(3), 0);
    EXPECT_EQ(ids.Next(), 0);
    EXPECT_EQ(ids.Previous(), 0);
}

TEST(AppVersion, VersionTexts) {
    EXPECT_EQ(AppVersion::ShortVersion("6.4"), "6.4");
    EXPECT_EQ(AppVersion::ShortVersion("6.4.0.0"), "6.4.0");
    EXPECT_EQ(AppVersion::ShortVersion("6.4.1"), "6.4.1");
    EXPECT_EQ(AppVersion::ProgVers("6.4.0.0"), " (Version 6.4.0)");
    EXPECT_EQ(AppVersion::SplashCopyright("(C) 2026 Brightfold, all rights"),
              "(C) 2026 Brightfold\n    all rights");
    EXPECT_EQ(AppVersion::ProgramName(), "Tagsmith");
}

TEST(InputNumber, RangeCheckOnOk) {
    EXPECT_EQ(TInputNumberDialog::RangeError("5", 0, 99), "");
    EXPECT_EQ(TInputNumberDialog::RangeError("0", 0, 99), "");
    EXPECT_EQ(TInputNumberDialog::RangeError("100", 0, 99), "Error: Out of range (0 .. 99)");
    EXPECT_EQ(TInputNumberDialog::RangeError("-1", 0, 99), "Error: Out of range (0 .. 99)");
    EXPECT_EQ(TInputNumberDialog::RangeError("", 0, 99), "Error: Out of range (0 .. 99)");
}
