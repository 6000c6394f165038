/*
 * Tests the pure link helpers and the link histories through tables of inputs with exact expected
 * strings, so attribute order, quoting and letter case are all part of what is checked. The cases
 * cover classifying addresses, turning chosen files into relative links, parsing and rebuilding
 * link and image attributes, splitting and joining mail addresses, and building tags with the
 * caret's shift. Histories are filled past their limits, saved into an ini that already holds
 * stale keys, and loaded back to compare every list.
 */
#include "authoring/LinkHistories.h"
#include "authoring/LinkLogic.h"
#include "foundation/IniFileUtils.h"

#include "support/QtPrint.h"

#include <functional>

#include <gtest/gtest.h>

using namespace LinkLogic;

// Only these schemes count as addresses, in any letter case. file: and javascript: do not, and
// neither does "http" inside a relative path. Only http and https count as web addresses.
TEST(LinkLogic, AddressesAndLocalFiles) {
    struct TCase {
        const char* Text;
        bool Address;
        bool Web;
    } cases[] = {
        {"http://example.org/a.png", true, true},
        {"HTTPS://example.org/a.png", true, true},
        {"ftp://host/file", true, false},
        {"MailTo:x@y.de", true, false},
        {"news:comp.lang", true, false},
        {"ldap:cn=x", true, false},
        {"telnet://host", true, false},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"images/http.png", false, false},
        {"", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(IsAddress(QLatin1String(c.Text)), c.Address);
        EXPECT_EQ(IsWebAddress(QLatin1String(c.Text)), c.Web);
    }
}

// The folder gives the same result with or without a trailing '/'. The letter case mode changes
// local paths only; addresses pass through unchanged. "a/../b" is normalised, backslashes become
// '/', and an empty folder leaves the path absolute.
TEST(LinkLogic, ChosenFilesBecomeRelativeLinks) {
    struct TCase {
        const char* File;
        const char* Folder;
        TTextChange Mode;
        const char* Link;
    } cases[] = {
        {"/site/img/Logo.PNG", "/site/", tcNone, "img/Logo.PNG"},
        {"/site/img/Logo.PNG", "/site", tcLower, "img/logo.png"},
        {"/site/img/Logo.PNG", "/site/", tcUpper, "IMG/LOGO.PNG"},
        {"/other/page.html", "/site/sub/", tcNone, "../../other/page.html"},
        {"/site/a/../b.html", "/site/", tcNone, "b.html"},
        {"img\\win.gif", "/site/", tcNone, "img/win.gif"},
        {"http://Host/X.PNG", "/site/", tcLower, "http://Host/X.PNG"},
        {"https://Host/X.PNG", "/site/", tcUpper, "https://Host/X.PNG"},
        {"mailto:A@B.de", "/site/", tcLower, "mailto:A@B.de"},
        {"/site/x.html", "", tcNone, "/site/x.html"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(MakeRelativeLink(QLatin1String(c.File), QLatin1String(c.Folder), c.Mode),
                  QLatin1String(c.Link));
    }
}

// Target is an index into the target captions: 1 _blank, 2 _self, 3 _parent, 4 _top, and 0 for
// none or an unknown name such as frame1. Attribute names match whole and in any case, blanks
// around '=' are allowed, and an unclosed quote takes the rest. Rebuilding keeps only title and
// target.
TEST(LinkLogic, TitleAndTargetOfALink) {
    struct TCase {
        const char* Attributes;
        const char* Title;
        int Target;
        const char* Rebuilt;
    } cases[] = {
        {"", "", 0, ""},
        {" title=\"Home\" target=\"_TOP\"", "Home", 4, " title=\"Home\" target=\"_top\""},
        {" TARGET=\"_blank\" class=\"x\"", "", 1, " target=\"_blank\""},
        {" target=\"frame1\"", "", 0, ""},
        {" target = \"_self\"", "", 2, " target=\"_self\""},
        // Whole names only: neither "subtitle" nor a value that holds "title".
        {" subtitle=\"no\" alt=\"title\" title=\"yes\"", "yes", 0, " title=\"yes\""},
        {" title=\"open", "open", 0, " title=\"open\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Attributes);
        const TRefAttributes ref = ParseRefAttributes(QLatin1String(c.Attributes));
        EXPECT_EQ(ref.Title, QLatin1String(c.Title));
        EXPECT_EQ(ref.Target, c.Target);
        EXPECT_EQ(BuildRefAttributes(ref), QLatin1String(c.Rebuilt));
    }
    // TargetValue gives "" both for index 0 and for an index past the list.
    EXPECT_EQ(TargetCaptions().size(), TargetCount);
    EXPECT_EQ(TargetValue(3), "_parent");
    EXPECT_EQ(TargetValue(0), "");
    EXPECT_EQ(TargetValue(9), "");
}

TEST(LinkLogic, ImageAttributesInTheirOrder) {
    // Starts from default attributes and lets a lambda change fields, so each case states only
    // what differs.
    auto image = [](const std::function<void(TImageAttributes&)>& set) {
        TImageAttributes a;
        set(a);
        return a;
    };
    // With defaults, border="0" is still written; a border of -1 writes no border at all. Output
    // order is fixed: alt, title, width, height, align, border, hspace, vspace, usemap, onclick.
    struct TCase {
        const char* Why;
        TImageAttributes Image;
        const char* Attributes;
    } cases[] = {
        {"a 40x30 image with nothing else changed", image([](TImageAttributes& a) {
             a.Width = "40";
             a.Height = "30";
         }),
         " width=\"40\" height=\"30\" border=\"0\""},
        {"no frame", image([](TImageAttributes& a) { a.Border = -1; }), ""},
        {"all of them", image([](TImageAttributes& a) {
             // The fields are given in declaration order. Here align index 3 is written as "top",
             // while case 4 below gives "middle".
             a = {"A", "T", "1", "2", 3, 4, 5, 6, "#map", "go()", true, true};
         }),
         " alt=\"A\" title=\"T\" width=\"1\" height=\"2\" align=\"top\" border=\"4\""
         " hspace=\"5\" vspace=\"6\" usemap=\"#map\" onclick=\"go()\""},
        {"spacing of 0 not written", image([](TImageAttributes& a) { a.Align = 4; }),
         " align=\"middle\" border=\"0\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(BuildImageAttributes(c.Image), QLatin1String(c.Attributes));
    }
}

TEST(LinkLogic, IncomingImageAttributesAreKept) {
    // Parsing trims alt, keeps non-numeric width and height text as given, reads "?" spacing as 0,
    // maps "RIGHT" to align 2, and drops unknown attributes such as class.
    const TImageAttributes image = ParseImageAttributes(
        " ALT=\" Logo \" width=\"88\" height=\"x\" align=\"RIGHT\" border=\"2\" hspace=\"3\""
        " vspace=\"?\" usemap=\"#nav\" onclick=\"show('a')\" class=\"dropped\"");
    EXPECT_EQ(image.Alt, "Logo");
    EXPECT_EQ(image.Title, "");
    EXPECT_EQ(image.Width, "88");
    EXPECT_EQ(image.Height, "x");
    EXPECT_EQ(image.Align, 2);
    EXPECT_EQ(image.Border, 2);
    EXPECT_EQ(image.HSpace, 3);
    EXPECT_EQ(image.VSpace, 0);
    EXPECT_EQ(BuildImageAttributes(image),
              " alt=\"Logo\" width=\"88\" height=\"x\" align=\"right\" border=\"2\" hspace=\"3\""
              " usemap=\"#nav\" onclick=\"show('a')\"");
    // Without a border attribute the frame is 0, so border="0" is written.
    EXPECT_EQ(ParseImageAttributes("").Border, 0);
    // For align 1 or 2, a spacing of 0 becomes 5 while a spacing already set stays. Align 3 keeps
    // 0.
    EXPECT_EQ(SpacingForAlign(1, 0), 5);
    EXPECT_EQ(SpacingForAlign(2, 0), 5);
    EXPECT_EQ(SpacingForAlign(2, 8), 8);
    EXPECT_EQ(SpacingForAlign(3, 0), 0);
    EXPECT_EQ(AlignCaptions().size(), AlignCount);
}

TEST(LinkLogic, MailAddressesAndTheirLists) {
    // The split is at the first '@', and the base keeps that '@' and everything after it. Without
    // '@' the whole text is the name.
    EXPECT_EQ(SplitMailAddress("info@example.org").Name, "info");
    EXPECT_EQ(SplitMailAddress("info@example.org").Base, "@example.org");
    EXPECT_EQ(SplitMailAddress("a@b@c").Base, "@b@c");
    EXPECT_EQ(SplitMailAddress("plain").Name, "plain");
    EXPECT_EQ(SplitMailAddress("plain").Base, "");
    // Joining adds '@' only when the base lacks one. An empty base returns the name alone.
    EXPECT_EQ(JoinMailAddress("info", "example.org"), "info@example.org");
    EXPECT_EQ(JoinMailAddress("info", "@example.org"), "info@example.org");
    EXPECT_EQ(JoinMailAddress("a@b.de", ""), "a@b.de");

    QStringList list{"a", "b", "c"};
    // Matching is case-insensitive: "c" is removed and the new spelling "C" goes on top, so the
    // size stays 3.
    MoveToTop(list, "C");
    EXPECT_EQ(list, (QStringList{"C", "a", "b"}));
    // An empty value is ignored.
    MoveToTop(list, "");
    EXPECT_EQ(list.size(), 3);
    // After 30 additions the list is capped at MailHistorySize, with the newest entry first.
    for (int i = 0; i < 30; ++i)
        MoveToTop(list, QString::number(i));
    EXPECT_EQ(list.size(), MailHistorySize);
    EXPECT_EQ(list.first(), "29");
}

// CaretShift counts back from the end of the tag. For example, -6 puts the caret before `"></a>`
// inside an empty mailto address, -10 before `">Mail</a>`, and 0 after the tag.
TEST(LinkLogic, TagsAndWhereTheCaretEnds) {
    struct TCase {
        TInsertion Got;
        const char* Text;
        int Shift;
    } cases[] = {
        {LinkTag("a.html", " title=\"t\"", "Text"), "<a href=\"a.html\" title=\"t\">Text</a>", 0},
        {LinkTag("a.html", "", ""), "<a href=\"a.html\"></a>", -4},
        {MailtoTag("", ""), "<a href=\"mailto:\"></a>", -6},
        {MailtoTag("", "Mail"), "<a href=\"mailto:\">Mail</a>", -10},
        {MailtoTag("x@y.de", ""), "<a href=\"mailto:x@y.de\"></a>", -4},
        {MailtoTag("x@y.de", "Mail"), "<a href=\"mailto:x@y.de\">Mail</a>", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(c.Got.Text, QLatin1String(c.Text));
        EXPECT_EQ(c.Got.CaretShift, c.Shift);
    }
    EXPECT_EQ(ImageTag("i.png", " border=\"0\""), "<img src=\"i.png\" border=\"0\">");
    // FilePart drops everything from '#' on.
    EXPECT_EQ(FilePart("page.html#top"), "page.html");
    EXPECT_EQ(FilePart("page.html"), "page.html");
}

TEST(LinkLogic, HistoriesKeepTheirSizesInTheConfiguration) {
    TLinkHistories h;
    for (int i = 0; i < 30; ++i) {
        // The caps are 15 for Urls, 25 for Links and Images, and 20 for mail names, as the sizes
        // below show.
        AddToHistory(h.Urls, QStringLiteral("u%1").arg(i), UrlHistorySize);
        AddToHistory(h.Links, QStringLiteral("l%1").arg(i), LinkHistorySize);
        AddToHistory(h.Images, QStringLiteral("i%1").arg(i), ImageHistorySize);
        AddToHistory(h.MailNames, QStringLiteral("n%1").arg(i), MailHistorySize);
    }
    AddToHistory(h.MailBases, "@a.de", MailHistorySize);
    // Even a blank anchor entry is stored and read back.
    AddToHistory(h.Anchors, " ", 15);
    h.UrlFileFilter = "Pages|*.html";
    EXPECT_EQ(h.Urls.size(), 15);
    EXPECT_EQ(h.Links.size(), 25);
    EXPECT_EQ(h.Images.size(), 25);
    EXPECT_EQ(h.MailNames.size(), 20);
    EXPECT_EQ(h.Urls.first(), "u29");

    // Stale keys of a longer list and of the mail section go.
    TUnicodeIniFile ini = TUnicodeIniFile::CreateFromBytes(
        "[MailtoList]\r\nName19=old\r\nOther=x\r\n[AnchorList]\r\nHistory7=gone\r\n");
    // Save rewrites whole sections, so keys it does not write, such as Other or History7, are
    // gone.
    h.Save(ini);
    EXPECT_EQ(ini.ReadString("MailtoList", "Other", "-"), "-");
    // Index 0 holds the newest entry.
    EXPECT_EQ(ini.ReadString("MailtoList", "Name0", ""), "n29");
    EXPECT_EQ(ini.ReadString("MailtoList", "Address0", ""), "@a.de");
    EXPECT_EQ(ini.ReadString("AnchorList", "History7", "-"), "-");
    EXPECT_EQ(ini.ReadString("UrlList", "FileFilter", ""), "Pages|*.html");

    TLinkHistories back;
    // Loading from the saved text must reproduce every list and the file filter.
    back.Load(TUnicodeIniFile::CreateFromBytes(ini.ToText().toUtf8()));
    EXPECT_EQ(back.Urls, h.Urls);
    EXPECT_EQ(back.Links, h.Links);
    EXPECT_EQ(back.Images, h.Images);
    EXPECT_EQ(back.MailNames, h.MailNames);
    EXPECT_EQ(back.MailBases, h.MailBases);
    EXPECT_EQ(back.Anchors, QStringList{" "});
    EXPECT_EQ(back.UrlFileFilter, h.UrlFileFilter);
}
