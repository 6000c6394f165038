// The configuration and project file reader: whatever it reads, writing it
// out and reading that again gives the same sections, keys and values; a
// value written through the writer reads back the same or is refused.

#include "FuzzCheck.h"
#include "foundation/IniFileUtils.h"

#include <cstddef>
#include <cstdint>

namespace {

// Names compare without case; full case mappings ("ß" to "SS") are another
// matter, so only ASCII letters change here.
QString FlipAsciiCase(QString s) {
    for (QChar& c : s) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
        else if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return s;
}

void CheckRoundTrip(const QByteArray& bytes) {
    const TUnicodeIniFile first = TUnicodeIniFile::CreateFromBytes(bytes);
    if (first.LoadState() != TUnicodeIniFile::lsLoaded) {
        FUZZ_CHECK(first.ReadSections().isEmpty());
        return;
    }
    const TUnicodeIniFile second = TUnicodeIniFile::CreateFromBytes(first.ToBytes());
    FUZZ_CHECK(second.LoadState() == TUnicodeIniFile::lsLoaded);
    FUZZ_CHECK(second.ToText() == first.ToText());
    // Lookups by name find what the listing shows, in another case too (a few,
    // to keep the run fast).
    const QStringList sections = first.ReadSections();
    for (qsizetype i = 0; i < sections.size() && i < 20; ++i) {
        FUZZ_CHECK(second.SectionExists(FlipAsciiCase(sections[i])));
        const QStringList keys = first.ReadSection(sections[i]);
        for (qsizetype k = 0; k < keys.size() && k < 20; ++k)
            FUZZ_CHECK(second.ReadString(FlipAsciiCase(sections[i]), FlipAsciiCase(keys[k]),
                                         QStringLiteral("\x01")) ==
                       first.ReadString(sections[i], keys[k], QString()));
    }
}

// The input split at the first two 0xFF bytes into section, key and value.
void CheckWrite(const QByteArray& bytes) {
    const QList<QByteArray> parts = bytes.split('\xFF');
    if (parts.size() < 3) return;
    const QString section = QString::fromUtf8(parts[0]);
    const QString key = QString::fromUtf8(parts[1]);
    const QString value = QString::fromUtf8(parts[2]);
    TUnicodeIniFile ini =
        TUnicodeIniFile::CreateFromBytes(QByteArray("[Unicode]\nEncoding=UTF-16LE\n"));
    if (!ini.WriteString(section, key, value)) {
        FUZZ_CHECK(!TUnicodeIniFile::CanStore(section, key, value));
        return;
    }
    const TUnicodeIniFile back = TUnicodeIniFile::CreateFromBytes(ini.ToBytes());
    FUZZ_CHECK(back.LoadState() == TUnicodeIniFile::lsLoaded);
    FUZZ_CHECK(back.ValueExists(section.trimmed(), key.trimmed()));
    FUZZ_CHECK(back.ReadString(section.trimmed(), key.trimmed(), QString()) == value.trimmed());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckRoundTrip(bytes);
    CheckWrite(bytes);
    return 0;
}
