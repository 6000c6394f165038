/*
 * Checks how a file name maps to a file type through the extension lists of an edit-properties
 * table, and what the default options and properties are. Each test starts from the per-type
 * defaults and then edits single lists, to show that the list alone decides the type.
 */
#include "document/FileTypes.h"

#include <gtest/gtest.h>

namespace {

// Fills every entry from ftHtml through ftText with the defaults of its type, so lookups see the
// default extension lists.
TEditPropertiesTable Defaults() {
    TEditPropertiesTable t;
    for (int i = ftHtml; i <= ftText; ++i)
        t[i] = DefaultEditProperties(static_cast<TFileTypes>(i), 0xFFFFFF);
    return t;
}

} // namespace

TEST(FileTypes, TypeByExtension) {
    const TEditPropertiesTable t = Defaults();
    struct Case {
        const char* Name;
        TFileTypes Type;
    } cases[] = {
        {"page.HTM", ftHtml},      {"/a/b/index.html", ftHtml},
        {"layout.htt", ftHtml},    {"s.CSS", ftCss},
        {"app.js", ftJs},          {"x.php", ftPhp},
        {"y.vbs", ftVbs},          {"z.pl", ftPerl},
        {"notes.md", ftText},      {"README", ftText},
        {"a.txt", ftText},         {"archive.tar.gz", ftText},
        {"dir.html/file", ftText},
    };
    // Extensions match regardless of case, and a folder name with a dot does not count. A name
    // with no known extension falls back to ftText.
    for (const Case& c : cases)
        EXPECT_EQ(FileTypeOfExtension(c.Name, t), c.Type) << c.Name;
}

TEST(FileTypes, EditedExtensionListDecides) {
    TEditPropertiesTable t = Defaults();
    t[ftHtml].Types = "htm";
    // With "html" gone from the HTML list, page.html falls back to ftText.
    EXPECT_EQ(FileTypeOfExtension("page.html", t), ftText);
    EXPECT_EQ(FileTypeOfExtension("page.htm", t), ftHtml);
    // The first type in table order wins when two lists hold the same extension.
    t[ftText].Types = "txt,htm";
    EXPECT_EQ(FileTypeOfExtension("page.htm", t), ftHtml);
    // Lists compare exactly after lowering the file's extension.
    t[ftCss].Types = "CSS";
    EXPECT_EQ(FileTypeOfExtension("a.css", t), ftText);
}

TEST(FileTypes, DefaultOptionBits) {
    // 57409939 = bits 0, 1, 4, 7, 8, 18, 19, 21, 22, 24 (tab-indent), 25.
    uint32_t bits = 0;
    for (int b : {0, 1, 4, 7, 8, 18, 19, 21, 22, 24, 25})
        bits |= 1u << b;
    EXPECT_EQ(bits, EditorOption::Default);
    const TSynEditProperties text = DefaultEditProperties(ftText, 0);
    EXPECT_FALSE(text.Highlight);
    EXPECT_EQ(text.Types, "txt");
    EXPECT_EQ(NormalizeExtensionList(" HTM , Html ,, "), "htm,html");
}
