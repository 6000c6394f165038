#include "document/TextFile.h"

#include "support/TestEnv.h"

#include <QList>

#include <gtest/gtest.h>

using namespace TextFile;

TEST(TextFile, EncodingDetection) {
    struct Case {
        const char* Label;
        QByteArray Bytes;
        TSynEncoding Encoding;
        int Bom;
    } cases[] = {
        {"pure ASCII", "plain <b>text</b>\r\n", seAnsi, 0},
        {"UTF-8 mark", "\xEF\xBB\xBFhi", seUTF8, 3},
        {"UTF-8 without mark", "caf\xC3\xA9", seUTF8, 0},
        {"E9 then ASCII", "caf\xE9 ok \xC3\xA9", seAnsi, 0},
        {"valid UTF-8 first, invalid later", "\xC3\xA9 then \xE9", seUTF8, 0},
        {"three-byte sequence", "\xE2\x82\xAC", seUTF8, 0},
        {"overlong C0", "\xC0\xAF", seAnsi, 0},
        {"surrogate ED A0", "\xED\xA0\x80", seAnsi, 0},
        {"F4 90 beyond U+10FFFF", "\xF4\x90\x80\x80", seAnsi, 0},
        {"four-byte emoji", "\xF0\x9F\x98\x80", seUTF8, 0},
        {"cut-off sequence", "abc\xE2\x82", seAnsi, 0},
        {"UTF-16LE mark", QByteArray("\xFF\xFEh\0i\0", 6), seUTF16LE, 2},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\0h\0i", 6), seUTF16BE, 2},
        {"UTF-16LE without mark", QByteArray("H\0T\0M\0L\0\r\0\n\0", 12), seUTF16LE, 0},
        {"UTF-16BE without mark", QByteArray("\0H\0T\0M\0L", 8), seUTF16BE, 0},
        {"binary with zeros",
         QByteArray("\x7F"
                    "ELF\2\1\1\0\0\0\0\0",
                    12),
         seAnsi, 0},
        {"empty", "", seAnsi, 0},
    };
    for (const Case& c : cases) {
        const TDetection d = DetectEncoding(c.Bytes);
        EXPECT_EQ(d.Encoding, c.Encoding) << c.Label;
        EXPECT_EQ(d.BomLength, c.Bom) << c.Label;
    }
}

TEST(TextFile, OnlyTheFirst16384BytesAreExamined) {
    QByteArray late(16384, 'a');
    late += "\xC3\xA9";
    EXPECT_EQ(DetectEncoding(late).Encoding, seAnsi);
    QByteArray cut(16383, 'a');
    cut += "\xC3\xA9"; // the sequence is cut by the end of the block
    EXPECT_EQ(DetectEncoding(cut).Encoding, seAnsi);
    QByteArray inside(16382, 'a');
    inside += "\xC3\xA9";
    EXPECT_EQ(DetectEncoding(inside).Encoding, seUTF8);
}

TEST(TextFile, LineBreakStyles) {
    struct Case {
        QString In;
        QString Text;
        TLineBreak Style;
    } cases[] = {
        {"a\r\nb", "a\nb", lbCRLF},
        {"a\nb\n", "a\nb\n", lbLF},
        {"a\rb\r", "a\nb\n", lbCR},
        {QString("a") + QChar(0x2028) + "b" + QChar(0x2028), "a\nb\n", lbLineSeparator},
        // One U+2028 in a CR LF file is a character of its line, not the style.
        {QString("a\r\nb") + QChar(0x2028) + "c\r\n", QString("a\nb") + QChar(0x2028) + "c\n",
         lbCRLF},
        {QString("a") + QChar(0x2028) + "b" + QChar(0x2028) + "c\r\n", "a\nb\nc\n",
         lbLineSeparator},
        {"a\nb\nc\r\nd", "a\nb\nc\nd", lbLF},   // the majority decides
        {"a\r\nb\nc", "a\nb\nc", lbCRLF},       // a tie: the first break decides
        {"a\nb\r\nc", "a\nb\nc", lbLF},         //
        {"a\rb\r\nc\r\n", "a\nb\nc\n", lbCRLF}, // a lone CR among CR LF
        {"no break", "no break", lbCRLF},
    };
    for (const Case& c : cases) {
        TLineBreak style;
        EXPECT_EQ(NormalizeLineBreaks(c.In, &style), c.Text) << c.In.toStdString();
        EXPECT_EQ(style, c.Style) << c.In.toStdString();
    }
    EXPECT_EQ(ApplyLineBreaks("a\nb\n", lbCRLF), "a\r\nb\r\n");
    EXPECT_EQ(ApplyLineBreaks("a\nb", lbCR), "a\rb");
    EXPECT_EQ(ApplyLineBreaks("a\nb", lbLineSeparator), QString("a") + QChar(0x2028) + "b");
}

TEST(TextFile, RoundTripsByteForByte) {
    const QByteArray inputs[] = {
        "line one\r\nline two",                    // CR LF, no final break
        "one\ntwo\n",                              // LF with a final break
        "mac\rstyle\r",                            // CR
        "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n",       // UTF-8 with mark
        "\xC5\x91 UTF-8 without mark\n",           // UTF-8 without mark
        QByteArray("\xFF\xFE\xE9\0\n\0", 6),       // UTF-16LE
        QByteArray("\xFE\xFF\0\xE9\0\r\0\n", 8),   // UTF-16BE: code units swapped
        QByteArray("\xFE\xFF\xD8\x3D\xDE\x00", 6), // UTF-16BE surrogate pair
        "caf\xE9 \x80 \x81\x8D\x8F\x90\x9D",       // ANSI with the undefined bytes
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "A",                                     // two UTF-8 marks
        QByteArray("\xFF\xFE\xFF\xFE\x41\0", 6), // two UTF-16LE marks
        QByteArray("\xFE\xFF\xFE\xFF\0\x41", 6), // two UTF-16BE marks
        "a\r\nb\xE2\x80\xA8"
        "c\r\nd",                               // U+2028 inside a CR LF line
        QByteArray("<p>a\0b</p>\n", 11),        // a NUL byte
        QByteArray("H\0T\0M\0L\0\r\0\n\0", 12), // UTF-16LE without mark
    };
    for (const QByteArray& in : inputs) {
        const QString name = QuillTest::WriteFile("rt.txt", in);
        TContent c;
        ASSERT_TRUE(Read(name, c, nullptr));
        EXPECT_FALSE(c.InvalidBytes);
        ASSERT_TRUE(Write(name, c.Text, c.Encoding, c.HadBom, c.LineBreak, nullptr));
        EXPECT_EQ(QuillTest::ReadFile(name), in) << in.toHex().toStdString();
    }
}

// Saving encodes line by line and slice by slice: the bytes must be those of
// the whole text with its breaks applied, also where a slice boundary falls
// next to a surrogate pair or a lone surrogate.
TEST(TextFile, SavingInSlicesGivesTheBytesOfTheWholeText) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QString big;
    // Surrogate pairs across each power-of-two boundary a slice may end on.
    while (big.size() < (1 << 18) + 10) {
        big += QString(65533, u'x') + emoji + QString::fromUtf8("\xC3\xA9\xE2\x82\xAC");
        big += u'\n';
    }
    big += QChar(0xD800); // a lone high surrogate at the very end
    const QString texts[] = {
        QString(),
        "one\ntwo\n",
        QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC\n\xC5\x91") + emoji + "\n",
        QString("a") + QChar(0xDC00) + "\n" + QChar(0xD800) + "b" + QChar(0x2028) + "c",
        big,
    };
    for (const QString& text : texts)
        for (TSynEncoding enc : {seUTF8, seUTF16LE, seUTF16BE, seAnsi})
            for (TLineBreak style : {lbCRLF, lbLF, lbCR, lbLineSeparator})
                for (bool bom : {false, true}) {
                    const bool withBom = bom && enc != seAnsi;
                    qsizetype lost = -1, expectedLost = -1;
                    const QByteArray expected =
                        Encode(ApplyLineBreaks(text, style), enc, withBom, &expectedLost);
                    const std::string label = std::to_string(text.size()) + " enc " +
                                              std::to_string(enc) + " style " +
                                              std::to_string(style) + (bom ? " bom" : "");
                    EXPECT_EQ(EncodeLines(text, enc, withBom, style, &lost), expected) << label;
                    EXPECT_EQ(lost, expectedLost) << label;
                    const QString name = QuillTest::Home() + "/slices.txt";
                    ASSERT_TRUE(Write(name, text, enc, bom, style, nullptr));
                    EXPECT_EQ(QuillTest::ReadFile(name), expected) << label;
                }
}

// Reading for the editor takes well-formed UTF-8 as it is: it must give the
// bytes of the decoded text and the same facts about the file.
TEST(TextFile, ReadingForTheEditorAgreesWithDecoding) {
    QList<QByteArray> inputs = {
        "a\r\nb\r\n",
        "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n\xF0\x9F\x98\x80",
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "A\r",
        "a\xE2\x80\xA8"
        "b\xE2\x80\xA8"
        "c\r\n",
        "a\r\nb\xE2\x80\xA8"
        "c\r\n\rd\n",
        QByteArray("\xC3\xA9\0\r\n", 5),
        "\xC3\xA9 then \xE9\r\n", // invalid later: decoded with replacement
        "caf\xE9\r\n",            // ANSI
        QByteArray("\xFF\xFEh\0\r\0\n\0", 8),
        "",
    };
    // Long runs are scanned many bytes at a time: breaks, separators and
    // other characters with the separator's lead byte ("€") on either side
    // of a block's edge, before and after a first CR.
    const char* marks[] = {"\n", "\r\n", "\r", "\xE2\x80\xA8", "\xE2\x82\xAC", "\n\n"};
    for (int at : {0, 1, 14, 15, 16, 17, 31, 32, 47})
        for (const char* first : marks)
            for (const char* second : marks)
                inputs << QByteArray(at, 'x') + first + QByteArray(13 + at % 7, 'y') + second +
                              "tail\n" + QByteArray(at, 'z');
    for (const QByteArray& in : inputs) {
        const QString name = QuillTest::WriteFile("editor.txt", in);
        TContent decoded, forEditor;
        QByteArray utf8;
        ASSERT_TRUE(Read(name, decoded, nullptr));
        ASSERT_TRUE(ReadUtf8(name, forEditor, utf8, nullptr));
        const std::string label = in.toHex().toStdString();
        EXPECT_EQ(utf8, decoded.Text.toUtf8()) << label;
        EXPECT_TRUE(forEditor.Text.isEmpty()) << label;
        EXPECT_EQ(forEditor.Encoding, decoded.Encoding) << label;
        EXPECT_EQ(forEditor.HadBom, decoded.HadBom) << label;
        EXPECT_EQ(forEditor.LineBreak, decoded.LineBreak) << label;
        EXPECT_EQ(forEditor.InvalidBytes, decoded.InvalidBytes) << label;
    }
    TContent c;
    QByteArray utf8;
    QString error;
    EXPECT_FALSE(ReadUtf8(QuillTest::Home() + "/missing.html", c, utf8, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TextFile, AllByteValuesSurviveAsAnsi) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        if (i != '\r' && i != '\n') all.append(static_cast<char>(i));
    const TContent c = FromBytes(all);
    EXPECT_EQ(c.Encoding, seAnsi);
    EXPECT_FALSE(c.InvalidBytes);
    EXPECT_EQ(Encode(ApplyLineBreaks(c.Text, c.LineBreak), seAnsi, false), all);
}

TEST(TextFile, AnsiSavesEAcuteAsE9AndCountsWhatItCannotHold) {
    EXPECT_EQ(Encode(QString::fromUtf8("\xC3\xA9"), seAnsi, true),
              QByteArray("\xE9")); // never a mark
    qsizetype lost = 0;
    EXPECT_EQ(Encode(QString::fromUtf8("\xC5\x91\xE2\x82\xAC"), seAnsi, false, &lost),
              QByteArray("?\x80"));
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(CountUnmappable(QString::fromUtf8("\xF0\x9F\x98\x80"), seAnsi), 1);
    EXPECT_EQ(CountUnmappable(QString::fromUtf8("\xC5\x91"), seUTF8), 0);
}

TEST(TextFile, InvalidBytesAreReported) {
    EXPECT_TRUE(FromBytes("\xC3\xA9 and \xFF").InvalidBytes);        // UTF-8 by its first sequence
    EXPECT_TRUE(FromBytes(QByteArray("\xFF\xFEx", 3)).InvalidBytes); // odd UTF-16 length
    EXPECT_FALSE(FromBytes("\xE9\xFF").InvalidBytes); // ANSI: every byte has a meaning
}

TEST(TextFile, ReadErrorsCarryTheSystemMessage) {
    TContent c;
    QString error;
    EXPECT_FALSE(Read(QuillTest::Home() + "/missing.html", c, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TextFile, Names) {
    EXPECT_EQ(EncodingDisplayName(seAnsi), "ANSI Latin 1");
    EXPECT_EQ(EncodingDisplayName(seUTF16BE), "UTF-16BE");
    EXPECT_EQ(EncodingCharsetName(seUTF16BE), "UTF-16");
    EXPECT_EQ(EncodingCharsetName(seAnsi), "ISO-8859-1");
}

#include "document/TemplateText.h"

TEST(TemplateText, CaretMarkerIsTakenFromTheLastLineOnly) {
    struct Case {
        QString In;
        QString Out;
        std::optional<TBufferCoord> Caret;
    } cases[] = {
        {"<p>\n$2,5", "<p>", TBufferCoord{5, 2}},
        {"<p>\n$2,5\n", "<p>", TBufferCoord{5, 2}},
        {"$(function(){\n});\n$1,3", "$(function(){\n});", TBufferCoord{3, 1}},
        {"$(function(){\n});", "$(function(){\n});", std::nullopt}, // a "$" line in the body stays
        {"a\n$x,y", "a", TBufferCoord{1, 1}},                       // malformed numbers count 1
        {"a\n$7", "a", TBufferCoord{1, 7}},
        {"plain", "plain", std::nullopt},
    };
    for (const Case& c : cases) {
        QString text = c.In;
        EXPECT_EQ(TemplateText::TakeCaretMarker(text), c.Caret) << c.In.toStdString();
        EXPECT_EQ(text, c.Out) << c.In.toStdString();
    }
    EXPECT_EQ(TemplateText::CaretMarkerLine({5, 12}), "$12,5");
    EXPECT_EQ(TemplateText::FillCharset("charset=%S and %s", seUTF16BE),
              "charset=UTF-16 and UTF-16");
}
