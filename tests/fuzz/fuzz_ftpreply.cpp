// The FTP reply parser: the code of every completed reply is the three ASCII
// digits its first line starts with, within 100..599; passive-mode answers
// give a dotted address of numbers up to 255; a time read from the wire
// writes back as the same moment.

#include "FuzzCheck.h"
#include "ftp/FtpReply.h"

#include <cstddef>
#include <cstdint>

namespace {

void CheckReply(const TFtpReply& reply) {
    FUZZ_CHECK(reply.Code >= 100 && reply.Code <= 599);
    FUZZ_CHECK(!reply.Lines.isEmpty());
    const QString& first = reply.Lines.first();
    FUZZ_CHECK(first.size() >= 3 && IsAsciiDigit(first[0]) && IsAsciiDigit(first[1]) &&
               IsAsciiDigit(first[2]));
    FUZZ_CHECK(first.left(3).toInt() == reply.Code);
    (void)reply.Text();
    (void)TFtpFeatures::Parse(reply);
}

void CheckTexts(const QString& text) {
    QString address;
    uint16_t port = 0;
    if (ParsePasvReply(text, address, port)) {
        const QStringList parts = address.split(u'.');
        FUZZ_CHECK(parts.size() == 4);
        for (const QString& part : parts) {
            bool ok = false;
            const int n = part.toInt(&ok);
            FUZZ_CHECK(ok && n >= 0 && n <= 255);
        }
    }
    (void)ParseEpsvReply(text, port);
    (void)ParseQuotedPath(text);
    (void)ParseDirFromReply(text);
    const QDateTime time = ParseFtpTime(text);
    if (time.isValid()) {
        const QString written = FormatFtpTime(time);
        FUZZ_CHECK(written.size() == 14);
        const QDateTime again = ParseFtpTime(written);
        FUZZ_CHECK(again.isValid());
        // Written in whole seconds: the same moment without its fraction
        // (toSecsSinceEpoch() rounds towards 1970, so it cannot compare
        // times before it that carry one).
        FUZZ_CHECK(again == time.addMSecs(-time.time().msec()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TFtpReplyAssembler assembler;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QString text = DecodeRemoteName(line);
        CheckTexts(text);
        switch (assembler.Feed(text)) {
        case TFtpReplyAssembler::rsComplete:
            CheckReply(assembler.Take());
            break;
        case TFtpReplyAssembler::rsInvalid:
            assembler = TFtpReplyAssembler();
            break;
        case TFtpReplyAssembler::rsIncomplete:
            break;
        }
    }
    return 0;
}
