// The pieces of the FTP client that need no server: replies, listings,
// times, name mapping and the certificate settings. The listing lines are
// real server output.
#include "foundation/AppPaths.h"
#include "foundation/IniFileUtils.h"
#include "ftp/FtpListing.h"
#include "ftp/FtpReply.h"
#include "ftp/FtpSession.h"
#include "ftp/FtpUtils.h"
#include "support/QtPrint.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Checks the FTP client's helpers that need no server, each against fixed input. The areas covered
// are reply assembly and feature lists, passive-mode addresses, quoted folder names, wire times,
// argument checks and trace masking, byte-exact remote names, listing lines in Unix, DOS and
// machine form, name mapping on the session object, and the TLS certificate settings read from an
// ini file. Assemble feeds lines one at a time until the assembler reports a complete reply, and
// it also reports how many lines that reply took. If the lines run out first, it reports -1 and
// returns an empty reply. Utc builds the UTC values the time and listing checks compare against.
TFtpReply Assemble(const QStringList& lines, int* consumed = nullptr) {
    TFtpReplyAssembler a;
    for (int i = 0; i < lines.size(); ++i) {
        const auto state = a.Feed(lines[i]);
        // Every fed line must be acceptable to the assembler. A rejection fails the test and names
        // the line, but the loop still goes on.
        EXPECT_NE(state, TFtpReplyAssembler::rsInvalid) << lines[i].toStdString();
        if (state == TFtpReplyAssembler::rsComplete) {
            // The count is 1-based. A reply complete after the first line reports 1.
            if (consumed) *consumed = i + 1;
            return a.Take();
        }
    }
    // -1 marks a reply that never completed, which no real line count can equal.
    if (consumed) *consumed = -1;
    return TFtpReply();
}

// All time parts default to zero, so Utc(2020, 1, 2) is midnight UTC.
QDateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

TEST(FtpReply, SingleAndMultiLineReplies) {
    int used = 0;
    // "extra" is never fed: the assembler is done after the first line, as used == 1 shows.
    TFtpReply r = Assemble({"230 User test logged in", "extra"}, &used);
    EXPECT_EQ(r.Code, 230);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(r.FirstText(), "User test logged in");

    // A bare code is a complete reply.
    r = Assemble({"200"}, &used);
    EXPECT_EQ(r.Code, 200);
    EXPECT_EQ(r.FirstText(), "");

    // Inner lines may look like other replies, or like the code with a
    // hyphen; only "<code> " ends it.
    r = Assemble({"220-Welcome", "220-second line", "331 not the end", "  indented", "220 ready"},
                 &used);
    EXPECT_EQ(r.Code, 220);
    EXPECT_EQ(used, 5);
    // Text drops the "220-" and "220 " prefixes of the first and last lines and joins all bodies
    // with newlines. Inner lines are kept verbatim, including "331 not the end" and the leading
    // blanks.
    EXPECT_EQ(r.Text(), "Welcome\nsecond line\n331 not the end\n  indented\nready");

    // proftpd's SITE HELP
    r = Assemble({"214-The following SITE commands are recognized (* =>'s unimplemented)",
                  " UTIME <sp> YYYYMMDDhhmm[ss] <sp> path", " HELP",
                  "214 Direct comments to root@localhost"},
                 &used);
    // The closing "214 " line is the fourth fed line, so four lines were consumed.
    EXPECT_EQ(used, 4);
    EXPECT_EQ(r.FirstText(), "The following SITE commands are recognized (* =>'s unimplemented)");

    TFtpReplyAssembler bad;
    EXPECT_EQ(bad.Feed("hello"), TFtpReplyAssembler::rsInvalid);
    // A four-digit code is rejected, and so is a code starting with 6.
    EXPECT_EQ(bad.Feed("2000 x"), TFtpReplyAssembler::rsInvalid);
    EXPECT_EQ(bad.Feed("600 x"), TFtpReplyAssembler::rsInvalid);
    // Digits of other scripts are no reply code (they would read as code 0).
    for (const char16_t* line : {u"\u0662\u0660\u0660 OK", u"2\u0663\u0660 logged in",
                                 u"\uFF12\uFF13\uFF10 fullwidth", u"22\u09E6 Bengali"})
        EXPECT_EQ(TFtpReplyAssembler().Feed(QString::fromUtf16(line)),
                  TFtpReplyAssembler::rsInvalid)
            << QString::fromUtf16(line).toStdString();
    // ... also not as the end of a multi-line reply.
    TFtpReplyAssembler multi;
    ASSERT_EQ(multi.Feed("211-Features"), TFtpReplyAssembler::rsIncomplete);
    // Inside a multi-line reply, a line whose code uses a non-ASCII digit is only an inner line,
    // so the reply stays incomplete.
    EXPECT_EQ(multi.Feed(QString::fromUtf16(u"2\u0661\u0661 End")),
              TFtpReplyAssembler::rsIncomplete);
    EXPECT_EQ(multi.Feed("211 End"), TFtpReplyAssembler::rsComplete);
}

TEST(FtpReply, FeaturesOfRealServers) {
    // proftpd 1.3.8
    const TFtpReply pro =
        Assemble({"211-Features:", " AUTH TLS", " EPSV", " HOST", " MDTM", " MFMT",
                  " MLST modify*;perm*;size*;type*;unique*;UNIX.group*;UNIX.mode*;", " SITE MKDIR",
                  " SITE UTIME", " UTF8", "211 End"});
    // Has("mlst") is true for the server's " MLST" line, so feature names match regardless of
    // case.
    const TFtpFeatures f = TFtpFeatures::Parse(pro);
    EXPECT_TRUE(f.Has("mlst"));
    EXPECT_TRUE(f.Has("MFMT"));
    EXPECT_TRUE(f.Has("UTF8"));
    EXPECT_TRUE(f.Has("HOST"));
    EXPECT_FALSE(f.Has("MLSD"));
    // A feature sent without parameters has empty Params.
    EXPECT_TRUE(f.Params("MDTM").isEmpty());
    // SITE appears on two lines; its parameters are joined with a newline in server order.
    EXPECT_EQ(f.Params("SITE"), "MKDIR\nUTIME");
    EXPECT_EQ(f.Params("MLST"), "modify*;perm*;size*;type*;unique*;UNIX.group*;UNIX.mode*;");
    // pyftpdlib lists AUTH twice.
    const TFtpFeatures py =
        TFtpFeatures::Parse(Assemble({"211-Features supported:", " AUTH SSL", " AUTH TLS",
                                      " MLST type*;size*;", "211 End FEAT."}));
    // Duplicate AUTH lines are merged the same way: "SSL\nTLS".
    EXPECT_EQ(py.Params("AUTH"), "SSL\nTLS");
    // "500 'FEAT': command unrecognized." (ftp-proxy)
    EXPECT_TRUE(TFtpFeatures::Parse(Assemble({"500 'FEAT': command unrecognized."})).IsEmpty());
}

TEST(FtpReply, PassiveReplies) {
    struct TCase {
        const char* Text;
        bool Ok;
        const char* Address;
        int Port;
    };
    // The port is p1 * 256 + p2. For example, 83 * 256 + 127 = 21375, 4 * 256 + 1 = 1025, and 200
    // * 256 + 10 = 51210.
    const TCase cases[] = {
        {"Entering passive mode (127,0,0,1,83,127).", true, "127.0.0.1", 21375}, // pyftpdlib
        {"Entering Passive Mode (127,0,0,1,83,39).", true, "127.0.0.1", 21287},  // proftpd
        {"Entering Passive Mode 192,168,1,2,4,1", true, "192.168.1.2", 1025},    // no brackets
        {"=10,0,0,5,200,10", true, "10.0.0.5", 51210},
        {"Entering Passive Mode (127,0,0,1,300,1)", false, "", 0},
        {"Entering Passive Mode", false, "", 0},
    };
    for (const TCase& c : cases) {
        QString address;
        uint16_t port = 0;
        EXPECT_EQ(ParsePasvReply(QString::fromLatin1(c.Text), address, port), c.Ok) << c.Text;
        // Address and port are compared only when the parse is expected to succeed.
        if (c.Ok) {
            EXPECT_EQ(address, c.Address) << c.Text;
            EXPECT_EQ(port, c.Port) << c.Text;
        }
    }
    struct TEpsv {
        const char* Text;
        int Port; // 0: invalid
    };
    // The port sits between the delimiter characters, which need not be '|' ("!!!4242!"). 70000 is
    // above 65535 and is rejected, as is a non-numeric port.
    const TEpsv epsv[] = {
        {"Entering extended passive mode (|||21384|).", 21384},
        {"Entering Extended Passive Mode (|||21271|)", 21271},
        {"EPSV ok (!!!4242!)", 4242},
        {"Entering Extended Passive Mode (|1|10.0.0.9|21271|)", 21271}, // the address is never used
        {"Entering Extended Passive Mode (|||70000|)", 0},
        {"Entering Extended Passive Mode (|||x|)", 0},
        {"Entering Extended Passive Mode", 0},
    };
    for (const TEpsv& c : epsv) {
        uint16_t port = 0;
        EXPECT_EQ(ParseEpsvReply(QString::fromLatin1(c.Text), port), c.Port != 0) << c.Text;
        if (c.Port) {
            EXPECT_EQ(port, c.Port) << c.Text;
        }
    }
}

TEST(FtpReply, FolderNamesInReplies) {
    // A quoted path is taken up to its closing quote, and a doubled quote inside stands for one
    // quote.
    EXPECT_EQ(ParseQuotedPath("\"/\" is the current directory."), "/");
    EXPECT_EQ(ParseQuotedPath("\"/newdir/x y\" - Directory successfully created"), "/newdir/x y");
    EXPECT_EQ(ParseQuotedPath("\"/a \"\"quoted\"\" name\" is current"), "/a \"quoted\" name");
    EXPECT_EQ(ParseQuotedPath("\"sub\" created"), "sub");
    // Without quotes, the leading word is taken here because it starts with a slash. An
    // unterminated quote, or a reply with no such word, gives an empty string.
    EXPECT_EQ(ParseQuotedPath("/home/test is current"), "/home/test");
    EXPECT_EQ(ParseQuotedPath("\"unterminated"), "");
    EXPECT_EQ(ParseQuotedPath("MKD command successful"), "");

    EXPECT_EQ(ParseDirFromReply("\"/newdir\" is the current directory."), "/newdir");
    // ParseDirFromReply also finds a path that follows other words, as in "Directory changed to
    // /srv/www/site".
    EXPECT_EQ(ParseDirFromReply("Directory changed to /srv/www/site"), "/srv/www/site");
    EXPECT_EQ(ParseDirFromReply("CWD command successful"), "");
}

TEST(FtpReply, TimesOnTheWire) {
    // A wire time is 14 digits, YYYYMMDDhhmmss, read as UTC.
    EXPECT_EQ(ParseFtpTime(u"20200102030405"), Utc(2020, 1, 2, 3, 4, 5));
    EXPECT_EQ(ParseFtpTime(u"20200102030405.123"), Utc(2020, 1, 2, 3, 4, 5, 123));
    // A fraction is scaled to milliseconds: ".5" gives 500 ms.
    EXPECT_EQ(ParseFtpTime(u"20200102030405.5"), Utc(2020, 1, 2, 3, 4, 5, 500));
    // Fraction digits beyond three are dropped: ".123456" gives 123 ms.
    EXPECT_EQ(ParseFtpTime(u"20200102030405.123456"), Utc(2020, 1, 2, 3, 4, 5, 123));
    // Surrounding blanks are ignored.
    EXPECT_EQ(ParseFtpTime(u" 20261212192313 "), Utc(2026, 12, 12, 19, 23, 13));
    EXPECT_EQ(ParseFtpTime(u"20200102030405").timeSpec(), Qt::UTC);
    // Rejected inputs: 13 digits, month 13, a dot with no digits, a trailing letter, a dashed date
    // and the empty string. Each gives an invalid QDateTime.
    for (const char16_t* bad : {u"2020010203040", u"20201302030405", u"20200102030405.",
                                u"20200102030405x", u"2020-01-02 03:04", u""})
        EXPECT_FALSE(ParseFtpTime(bad).isValid()) << QString::fromUtf16(bad).toStdString();

    // Sent as UTC whatever the zone of the value.
    const QDateTime local = Utc(2021, 6, 7, 8, 9, 10).toLocalTime();
    // The local value is the same instant, so it formats back to the UTC digits 080910.
    EXPECT_EQ(FormatFtpTime(local), "20210607080910");
    // Milliseconds are dropped, not rounded: 10.999 s still formats as second 10.
    EXPECT_EQ(FormatFtpTime(Utc(2021, 6, 7, 8, 9, 10, 999)), "20210607080910");
}

TEST(FtpReply, CommandArgumentsAndTrace) {
    // Blanks, semicolons and quotes are allowed in arguments. CR, LF and NUL are not, since they
    // would end or split the command line.
    EXPECT_TRUE(IsSafeArgument(u"index.html"));
    EXPECT_TRUE(IsSafeArgument(u"a name with blanks; and \"quotes\""));
    EXPECT_FALSE(IsSafeArgument(u"a\r\nDELE index.html"));
    EXPECT_FALSE(IsSafeArgument(u"a\nb"));
    EXPECT_FALSE(IsSafeArgument(QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")));

    // 21375 splits into 83 * 256 + 127, giving the last two fields "83,127".
    EXPECT_EQ(FormatPortArgument("127.0.0.1", 21375), "127,0,0,1,83,127");
    // true selects protocol 2, written as "|2|", for the IPv6 address.
    EXPECT_EQ(FormatEprtArgument("::1", true, 2121), "|2|::1|2121|");

    // TraceText masks the argument of PASS and ACCT in either case and leaves other commands as
    // sent.
    EXPECT_EQ(TraceText("PASS secret"), "PASS ***");
    EXPECT_EQ(TraceText("pass secret"), "pass ***");
    EXPECT_EQ(TraceText("ACCT fwsecret"), "ACCT ***");
    EXPECT_EQ(TraceText("USER test"), "USER test");
}

TEST(FtpNames, BytesOfRemoteNamesSurviveTheRoundTrip) {
    struct TCase {
        QByteArray Wire;
        const char* Shown; // UTF-8
        bool Utf8;         // decodes to ordinary characters
    };
    // Wire holds the raw bytes, Shown the UTF-8 display text, and Utf8 whether the bytes decode as
    // valid UTF-8.
    const TCase cases[] = {
        {"index.html", "index.html", true},
        {"caf\xc3\xa9.html", "caf\xc3\xa9.html", true},                           // UTF-8
        {"caf\xe9.html", "caf\xc3\xa9.html", false},                              // Latin-1
        {"\xe6\x97\xa5\xe6\x9c\xac.html", "\xe6\x97\xa5\xe6\x9c\xac.html", true}, // CJK
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", true},                           // outside the BMP
        {"\xc0\xaf", "\xc3\x80\xc2\xaf", false},                                  // overlong "/"
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80", false}, // an encoded surrogate
        {"\xe6\x97", "\xc3\xa6\xc2\x97", false},             // cut sequence
        {"a\xff"
         "b\xc3\xa9",
         "a\xc3\xbf"
         "b\xc3\xa9",
         false}, // mixed in one name
    };
    for (const TCase& c : cases) {
        const QString name = DecodeRemoteName(c.Wire);
        // Encoding the decoded name gives back the exact wire bytes in every case, so a name read
        // from a listing can be sent back unchanged.
        EXPECT_EQ(EncodeRemoteName(name), c.Wire) << c.Shown;
        // In the invalid cases, each invalid byte is shown as the Latin-1 character with the same
        // value. In the last case only the invalid byte changes, while the valid UTF-8 after it is
        // shown as is.
        EXPECT_EQ(ShowRemoteName(name), QString::fromUtf8(c.Shown));
        // The stored name equals its display text exactly when the bytes were valid UTF-8.
        EXPECT_EQ(name == ShowRemoteName(name), c.Utf8) << c.Shown;
    }
    // Names the client makes go out as UTF-8.
    EXPECT_EQ(EncodeRemoteName(QString::fromUtf8("\xc3\xa9t\xc3\xa9")), "\xc3\xa9t\xc3\xa9");
    // A lone surrogate cannot be UTF-8, so it goes out as the replacement character's three bytes.
    EXPECT_EQ(EncodeRemoteName(QString(QChar(0xD800))), "\xef\xbf\xbd"); // a lone surrogate
    // A Latin-1 name and the UTF-8 spelling of the same text are two names.
    EXPECT_NE(DecodeRemoteName("caf\xe9"), DecodeRemoteName("caf\xc3\xa9"));
}

TEST(FtpListing, UnixListLines) {
    // now is the reference for lines that show a time instead of a year.
    const QDateTime now = Utc(2026, 12, 12, 19, 30);
    struct TCase {
        const char* Line;
        const char* Name;
        TFtpEntryKind Kind;
        int64_t Size;
        QDateTime Time;
        const char* Target;
    };
    // A line without a year takes now's year unless that date lies after now, in which case it
    // takes the year before. So "Dec 24 10:00", seen on 12 Dec 2026, is 2025, while "Jan 5 10:00"
    // stays 2026.
    const TCase cases[] = {
        // pyftpdlib: space-padded day, time for recent files, year for old ones
        {"-rw-r--r--   1 root     root            3 Jan 02  2020 a.txt", "a.txt", leFile, 3,
         Utc(2020, 1, 2), ""},
        {"-rw-r--r--   1 root     root            2 Dec 12 19:23 .hidden", ".hidden", leFile, 2,
         Utc(2026, 12, 12, 19, 23), ""},
        {"lrwxrwxrwx   1 root     root            5 Dec 12 19:23 lnk -> a.txt", "lnk", leLink, 5,
         Utc(2026, 12, 12, 19, 23), "a.txt"},
        {"drwxr-xr-x   3 root     root         4096 Dec 12 19:23 newdir", "newdir", leDir, 4096,
         Utc(2026, 12, 12, 19, 23), ""},
        // proftpd: space-padded day with a year, named owner and group
        {"-rw-r--r--   1 test     nogroup         3 Jan  2  2021 a.txt", "a.txt", leFile, 3,
         Utc(2021, 1, 2), ""},
        // numeric owners (proftpd's "." entries, vsftpd)
        {"drwxrwxrwx   3 0        0            4096 Dec 12 19:23 my folder", "my folder", leDir,
         4096, Utc(2026, 12, 12, 19, 23), ""},
        {"-rw-r--r--    1 1000     1000       123456 Mar 05 09:07 report 2026.pdf",
         "report 2026.pdf", leFile, 123456, Utc(2026, 3, 5, 9, 7), ""},
        // a time without year in the "future" belongs to last year
        {"-rw-r--r--   1 ftp      ftp          10 Dec 24 10:00 xmas.html", "xmas.html", leFile, 10,
         Utc(2025, 12, 24, 10, 0), ""},
        // no group column, ACL marker
        {"-rw-r--r--+  1 owner        77 Feb 28  2019 old.css", "old.css", leFile, 77,
         Utc(2019, 2, 28), ""},
        // ls --time-style=long-iso
        {"-rw-r--r-- 1 www www 512 2024-07-01 13:45 iso.txt", "iso.txt", leFile, 512,
         Utc(2024, 7, 1, 13, 45), ""},
        // a name that starts like a date
        {"-rw-r--r--   1 u g 9 Jan  1  2020 Jan  1  2020 notes", "Jan  1  2020 notes", leFile, 9,
         Utc(2020, 1, 1), ""},
        // owner and group that look like a month and a day
        {"-rw-r--r--   1 may      10            1234 Mar  3  2021 index.html", "index.html", leFile,
         1234, Utc(2021, 3, 3), ""},
        {"-rw-r--r--   1 apr      12            2048 Jan  5 10:00 a.html", "a.html", leFile, 2048,
         Utc(2026, 1, 5, 10, 0), ""},
        {"-rw-r--r--   1 owner    jun     12 Mar  3  2021 b.html", "b.html", leFile, 12,
         Utc(2021, 3, 3), ""},
        // an impossible day: the entry stays, without a time
        {"-rw-r--r--   1 u        g               5 Feb 30  2021 bad-day.html", "bad-day.html",
         leFile, 5, QDateTime(), ""},
        {"-rw-r--r--   1 u        g               6 Jan 32 10:00 bad-day2.html", "bad-day2.html",
         leFile, 6, QDateTime(), ""},
        {"-rw-r--r--   1 u        g               7 Jan 12 25:61 bad-time.html", "bad-time.html",
         leFile, 7, QDateTime(), ""},
    };
    for (const TCase& c : cases) {
        TFtpListEntry e;
        // ASSERT stops at the first unparsable line, since its other fields would be meaningless
        // to compare.
        ASSERT_TRUE(ParseListLine(QString::fromUtf8(c.Line), now, e)) << c.Line;
        EXPECT_EQ(e.Name, QString::fromUtf8(c.Name)) << c.Line;
        EXPECT_EQ(e.Kind, c.Kind) << c.Line;
        EXPECT_EQ(e.Size, c.Size) << c.Line;
        // Impossible dates or times leave Modified as an invalid QDateTime, but the entry itself
        // is still returned.
        EXPECT_EQ(e.Modified, c.Time) << c.Line;
        EXPECT_EQ(e.LinkTarget, QString::fromUtf8(c.Target)) << c.Line;
    }
    TFtpListEntry e;
    // The "total" header, an empty line and an unknown month are not entries.
    EXPECT_FALSE(ParseListLine("total 12", now, e));
    EXPECT_FALSE(ParseListLine("", now, e));
    EXPECT_FALSE(ParseListLine("-rw-r--r-- 1 a b 3 Foo 02 2020 x", now, e));

    // A 29 February without a year, seen in a year without one, is last year's.
    ASSERT_TRUE(ParseListLine("-rw-r--r--   1 u g 3 Feb 29 10:00 leap.html", Utc(2025, 3, 10), e));
    EXPECT_EQ(e.Modified, Utc(2024, 2, 29, 10, 0));
}

TEST(FtpListing, DosListLines) {
    // DOS lines carry their own year, so now only has to be valid here. "24" reads as 2024 and
    // "99" as 1999.
    const QDateTime now = Utc(2026, 1, 1);
    struct TCase {
        const char* Line;
        const char* Name;
        TFtpEntryKind Kind;
        int64_t Size;
        QDateTime Time;
    };
    // "03:04PM" is 15:04, "12:00AM" is hour 0, and a 24-hour time without AM/PM is accepted too.
    // <DIR> marks a folder, which gets size 0.
    const TCase cases[] = {
        {"01-02-24  03:04PM       <DIR>          images", "images", leDir, 0,
         Utc(2024, 1, 2, 15, 4)},
        {"12-31-99  12:00AM                 1234 index.htm", "index.htm", leFile, 1234,
         Utc(1999, 12, 31, 0, 0)},
        {"07-04-2023  12:30PM               5 two words.txt", "two words.txt", leFile, 5,
         Utc(2023, 7, 4, 12, 30)},
        {"03-15-2022  17:45                 99 h24.txt", "h24.txt", leFile, 99,
         Utc(2022, 3, 15, 17, 45)},
    };
    for (const TCase& c : cases) {
        TFtpListEntry e;
        ASSERT_TRUE(ParseListLine(QString::fromUtf8(c.Line), now, e)) << c.Line;
        EXPECT_EQ(e.Name, QString::fromUtf8(c.Name)) << c.Line;
        EXPECT_EQ(e.Kind, c.Kind) << c.Line;
        EXPECT_EQ(e.Size, c.Size) << c.Line;
        EXPECT_EQ(e.Modified, c.Time) << c.Line;
    }
    // An impossible date keeps the entry, without a time.
    TFtpListEntry e;
    // Month 13 makes the date impossible, yet name and size are still read.
    ASSERT_TRUE(ParseListLine("13-45-24  03:04PM                 1 bad-date", now, e));
    EXPECT_EQ(e.Name, "bad-date");
    EXPECT_EQ(e.Size, 1);
    EXPECT_FALSE(e.Modified.isValid());
}

TEST(FtpListing, MachineListings) {
    // proftpd with cdir and pdir, pyftpdlib without; pure-ftpd style links and sizd.
    const QString text = QStringLiteral(
        "modify=20261212192323;perm=flcdmpe;type=cdir;unique=FE00UA7257A;UNIX.mode=0777; .\r\n"
        "modify=20200102030405;perm=flcdmpe;type=dir;unique=FE00UA72151;UNIX.mode=0755; newdir\r\n"
        "modify=20261212192323;perm=flcdmpe;type=pdir;unique=FE00UA7257A;UNIX.mode=0777; ..\r\n"
        "modify=20200102030405;perm=adfrw;size=3;type=file;unique=FE00UA72171;UNIX.mode=0644; "
        "a.txt\r\n"
        "modify=20261212192314;perm=radfwMT;size=2;type=file;unique=fe00ga72552; .hidden\r\n"
        "type=OS.unix=slink:/srv/target;size=11;modify=20190304000000.5; link\r\n"
        "type=OS.unix=symlink;modify=20190304000000; link2\r\n"
        "type=dir;sizd=4096;modify=20190304000000; dir with sizd\r\n"
        "Type=File;Size=7;Modify=20210101000000; name with ; semicolon\r\n"
        "type=file;size=1; ../escape\r\n"
        "type=file;size=1; sub/../../x\r\n"
        "type=file;size=1; back\\slash\r\n");
    const std::vector<TFtpListEntry> list =
        ParseListing(text, true, QDateTime::currentDateTimeUtc());
    // 7 is 12 lines minus the cdir and pdir entries and the three names containing "..", a slash
    // or a backslash.
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0].Name, "newdir");
    EXPECT_EQ(list[0].Kind, leDir);
    EXPECT_EQ(list[1].Name, "a.txt");
    EXPECT_EQ(list[1].Size, 3);
    EXPECT_EQ(list[1].Modified, Utc(2020, 1, 2, 3, 4, 5));
    EXPECT_EQ(list[2].Name, ".hidden");
    EXPECT_EQ(list[3].Name, "link");
    EXPECT_EQ(list[3].Kind, leLink);
    EXPECT_EQ(list[3].LinkTarget, "/srv/target");
    // The slink type carries its target after the colon, and the ".5" fraction is 500 ms.
    EXPECT_EQ(list[3].Modified, Utc(2019, 3, 4, 0, 0, 0, 500));
    EXPECT_EQ(list[4].Kind, leLink);
    EXPECT_EQ(list[5].Name, "dir with sizd");
    EXPECT_EQ(list[5].Kind, leDir);
    // For a folder, sizd supplies the size.
    EXPECT_EQ(list[5].Size, 4096);
    // The name is everything after the first "; ", so a semicolon inside it survives. Fact names
    // match regardless of case ("Type", "Size").
    EXPECT_EQ(list[6].Name, "name with ; semicolon");
    EXPECT_EQ(list[6].Kind, leFile);
    EXPECT_EQ(list[6].Size, 7);
}

TEST(FtpListing, EachNameIsDecodedOnItsOwn) {
    // One Latin-1 name among UTF-8 ones changes no other name.
    const char raw[] = "type=file;size=1; caf\xe9.html\r\n"
                       "type=file;size=2; \xc3\xa9t\xc3\xa9.html\r\n"
                       "type=file;size=3; \xe6\x97\xa5\xe6\x9c\xac.html\r\n"
                       "type=file;size=4; a\x00"
                       "b\r\n"
                       "type=file;size=5; last-without-line-end";
    // The explicit length keeps the embedded NUL and drops only the literal's terminator;
    // QByteArray(const char*) alone would stop at the NUL.
    const QByteArray data(raw, sizeof(raw) - 1);
    const auto entries = ParseListing(data, true, QDateTime::currentDateTimeUtc());
    // 4 is five lines minus the name with a NUL. The last line counts although no line end follows
    // it.
    ASSERT_EQ(entries.size(), 4u);
    // The Latin-1 entry still encodes back to its own bytes, and its neighbours decode as UTF-8.
    EXPECT_EQ(EncodeRemoteName(entries[0].Name), "caf\xe9.html");
    EXPECT_EQ(ShowRemoteName(entries[0].Name), QString::fromUtf8("caf\xc3\xa9.html"));
    EXPECT_EQ(entries[1].Name, QString::fromUtf8("\xc3\xa9t\xc3\xa9.html"));
    EXPECT_EQ(entries[2].Name, QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac.html"));
    EXPECT_EQ(entries[3].Name, "last-without-line-end");
    EXPECT_EQ(entries[3].Size, 5);
}

TEST(FtpListing, NamesFromTheServerAreData) {
    // Rejected: empty, "." and "..", any slash or backslash, CR and NUL. "..." and "a..b" are
    // accepted because they are not path steps.
    for (const char* bad : {"", ".", "..", "a/b", "/etc", "..\\x", "a\rb"})
        EXPECT_FALSE(IsSafeListingName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(IsSafeListingName(QStringLiteral("a") + QChar(0)));
    for (const char* good : {"index.html", ".htaccess", "...", "a..b", "name with blanks"})
        EXPECT_TRUE(IsSafeListingName(QString::fromUtf8(good))) << good;

    // LIST shows "." and ".." (proftpd LIST -a); they never reach the lists.
    const QString list =
        QStringLiteral("drwxrwxrwx   3 0        0            4096 Dec 12 19:23 .\n"
                       "drwxrwxrwx   3 0        0            4096 Dec 12 19:23 ..\n"
                       "-rw-r--r--   1 test     nogroup         3 Jan  2  2020 a.txt\n");
    // false selects LIST format. The "." and ".." lines are dropped, leaving only a.txt.
    const auto entries = ParseListing(list, false, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, "a.txt");
}

TEST(FtpListing, NegativeSizesAreNoSizes) {
    // Every line here carries a year, so now does not shape the results.
    const QDateTime now(QDate(2024, 6, 15), QTime(12, 0), Qt::UTC);
    struct Case {
        const char* Line;
        bool Mlsd;
    } cases[] = {
        {"type=file;size=-5;modify=20240101120000; a.html", true},
        {"type=file;sizd=-1; a.html", true},
        {"-rw-r--r--   1 web  web  -12345 Mar  3  2021 a.html", false},
    };
    for (const Case& c : cases) {
        // In both formats a negative size or sizd keeps the entry but reports size 0.
        const auto entries = ParseListing(QString::fromUtf8(c.Line), c.Mlsd, now);
        ASSERT_EQ(entries.size(), 1u) << c.Line;
        EXPECT_EQ(entries[0].Name, "a.html") << c.Line;
        EXPECT_EQ(entries[0].Size, 0) << c.Line;
    }
}

TEST(FtpNames, MappingQuotingAndEscapes) {
    TExtFtp ftp;
    // With the default case mode, names pass through unchanged.
    EXPECT_EQ(ftp.ModifyName("Index.HTML"), "Index.HTML");
    ftp.CMode = tcLower;
    EXPECT_EQ(ftp.ModifyName("Index.HTML"), "index.html");
    ftp.CMode = tcUpper;
    EXPECT_EQ(ftp.ModifyName("Index.html"), "INDEX.HTML");
    ftp.CMode = tcNone;

    // Quoting is off by default. With fQuotes, a name with a blank is wrapped in quotes and inner
    // quotes are doubled, while "plain" stays bare.
    EXPECT_EQ(ftp.MakeQuotedPath("a b"), "a b");
    ftp.fQuotes = true;
    EXPECT_EQ(ftp.MakeQuotedPath("a b"), "\"a b\"");
    EXPECT_EQ(ftp.MakeQuotedPath("say \"hi\" now"), "\"say \"\"hi\"\" now\"");
    EXPECT_EQ(ftp.MakeQuotedPath("plain"), "plain");

    // Without fRepl, % sequences are left as they are.
    EXPECT_EQ(ftp.RetrieveName("a%003Ab"), "a%003Ab"); // no escapes without fRepl
    ftp.fRepl = QStringLiteral(":*");
    ftp.CMode = tcLower;
    // Each character listed in fRepl becomes '%' plus four hex digits of its code: ':' is 0x3A,
    // giving "%003A". tcLower is applied after the escape, so it becomes "%003a".
    EXPECT_EQ(ftp.ModifyName("A:B*c"), "a%003ab%002ac");
    // RetrieveName undoes escapes written in either hex case. "100%" is too short and "%zz00" is
    // not hex, so both stay as they are.
    EXPECT_EQ(ftp.RetrieveName("a%003Ab%002Ac"), "a:b*c");
    EXPECT_EQ(ftp.RetrieveName("100%"), "100%");
    EXPECT_EQ(ftp.RetrieveName("50%zz00"), "50%zz00");
}

TEST(FtpSettings, CertificateFilesFromTheConfiguration) {
    // Program data: bin/ beside share/quill/.
    const QString bin = QuillTest::MakeDir(QStringLiteral("app/bin")) + u'/';
    QuillTest::MakeDir(QStringLiteral("app/share/quill"));
    const QString root =
        QuillTest::WriteFile(QStringLiteral("app/share/quill/corvexroot.pem"), "root");
    const QString cert = QuillTest::WriteFile(QStringLiteral("app/bin/my.crt"), "cert");
    TAppPaths paths;
    // ProgramFolder carries a trailing slash, as built above.
    paths.ProgramFolder = bin;

    // Nothing configured: the default names, found where they exist.
    const QString empty = QuillTest::WriteFile(QStringLiteral("empty.ini"), "[Config]\r\n");
    TFtpTlsSettings defaults;
    defaults.Read(TUnicodeIniFile::CreateForRead(empty), paths);
    EXPECT_EQ(defaults.RootCertName, "corvexroot.pem");
    EXPECT_EQ(defaults.ClientCertName, "corvex.crt");
    EXPECT_EQ(defaults.ClientKeyName, "corvex.key");
    // Canonical paths compare the actual files, however the resolved path is spelled.
    EXPECT_EQ(QFileInfo(defaults.RootCertFile).canonicalFilePath(),
              QFileInfo(root).canonicalFilePath());
    // The default client certificate and key names have no file, so their paths stay empty.
    EXPECT_TRUE(defaults.ClientCertFile.isEmpty());
    EXPECT_TRUE(defaults.ClientKeyFile.isEmpty());
    EXPECT_TRUE(defaults.KeyPasswordStored.isEmpty());

    const QString iniName =
        QuillTest::WriteFile(QStringLiteral("quill.ini"),
                             "[Config]\r\nTLSRootCert=\r\nTLSClientCert=my.crt\r\nTLSClientKey=/"
                             "nowhere/key.pem\r\nTLSKeyPassword=<~9jqo^~>\r\n");
    TFtpTlsSettings s;
    s.Read(TUnicodeIniFile::CreateForRead(iniName), paths);
    // An explicitly empty TLSRootCert switches the root certificate off, even though the default
    // file exists.
    EXPECT_TRUE(s.RootCertFile.isEmpty()); // switched off
    // The relative name my.crt is found in the program folder.
    EXPECT_EQ(QFileInfo(s.ClientCertFile).canonicalFilePath(), QFileInfo(cert).canonicalFilePath());
    // The absolute key path does not exist, so no key file is set.
    EXPECT_TRUE(s.ClientKeyFile.isEmpty()); // missing files are simply not used
    // The stored pass phrase is kept exactly as written in the file.
    EXPECT_EQ(s.KeyPasswordStored, "<~9jqo^~>");

    // Written back as read; no stored pass phrase, no key.
    {
        TUnicodeIniFile out = TUnicodeIniFile::CreateForWrite(iniName);
        s.KeyPasswordStored.clear();
        // Write stores the configured names, not the resolved paths, and UpdateFile must report
        // success.
        s.Write(out);
        ASSERT_TRUE(out.UpdateFile());
    }
    const TUnicodeIniFile again = TUnicodeIniFile::CreateForRead(iniName);
    // "?" as the default proves the key exists; the empty TLSRootCert is written back as empty
    // rather than omitted.
    EXPECT_EQ(again.ReadString("Config", "TLSClientCert", "?"), "my.crt");
    EXPECT_EQ(again.ReadString("Config", "TLSRootCert", "?"), "");
    // A cleared pass phrase removes the key from the file entirely.
    EXPECT_FALSE(again.ValueExists("Config", "TLSKeyPassword"));
}
