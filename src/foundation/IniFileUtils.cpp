#include "foundation/IniFileUtils.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"
#include "foundation/SharedIni.h"
#include "foundation/Win1252.h"

#include <QFile>
#include <QStringDecoder>
#include <QtDebug>

#include <limits>

namespace {

const QString UnicodeSection = QStringLiteral("Unicode");
const QString EncodingKey = QStringLiteral("Encoding");
const QString EncodingValue = QStringLiteral("UTF-16LE");

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool ParseHex(QStringView digits, uint64_t& out, int maxDigits) {
    if (digits.isEmpty() || digits.size() > maxDigits) return false;
    uint64_t v = 0;
    for (QChar c : digits) {
        int d;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        else
            return false;
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    out = v;
    return true;
}

} // namespace

QString DecodeSettingsText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16BE);
        return dec(QByteArrayView(bytes).sliced(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return Win1252::Decode(bytes);
}

bool TUnicodeIniFile::ParseInteger(const QString& text, int& value) {
    QStringView s = QStringView(text).trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
        negative = s[0] == u'-';
        s = s.sliced(1);
    }
    if (s.isEmpty()) return false;
    if (s[0] == u'$') {
        uint64_t v;
        if (!ParseHex(s.sliced(1), v, 8)) return false;
        auto u = static_cast<uint32_t>(v);
        if (negative) u = 0u - u;
        value = static_cast<int32_t>(u);
        return true;
    }
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() > 0x7F) return false;
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    if (!ok) return false;
    const qlonglong signedValue = negative ? -v : v;
    if (signedValue < std::numeric_limits<int32_t>::min() ||
        signedValue > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

bool TUnicodeIniFile::ParseInt64(const QString& text, int64_t& value) {
    QStringView s = QStringView(text).trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
        negative = s[0] == u'-';
        s = s.sliced(1);
    }
    if (s.isEmpty()) return false;
    QStringView hex;
    if (s[0] == u'$')
        hex = s.sliced(1);
    else if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X'))
        hex = s.sliced(2);
    if (!hex.isNull()) {
        uint64_t v;
        if (!ParseHex(hex, v, 16)) return false;
        if (negative) v = 0u - v;
        value = static_cast<int64_t>(v);
        return true;
    }
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() > 0x7F) return false;
    bool ok = false;
    const qulonglong v = s.toULongLong(&ok);
    if (!ok) return false;
    if (negative) {
        if (v > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return false;
        value = static_cast<int64_t>(0u - v);
    } else {
        if (v > uint64_t(std::numeric_limits<int64_t>::max())) return false;
        value = static_cast<int64_t>(v);
    }
    return true;
}

TUnicodeIniFile TUnicodeIniFile::CreateForRead(const QString& fileName) {
    TUnicodeIniFile ini;
    ini.FFileName = fileName;
    ini.Load();
    return ini;
}

TUnicodeIniFile TUnicodeIniFile::CreateForWrite(const QString& fileName, bool clearEntries) {
    TUnicodeIniFile ini;
    ini.FFileName = fileName;
    ini.FWritable = true;
    if (!clearEntries) ini.Load();
    ini.EnsureUnicodeSection();
    // A new or cleared file, or one converted to UTF-16, always gets written.
    ini.FDirty = true;
    return ini;
}

TUnicodeIniFile::TUnicodeIniFile(TUnicodeIniFile&& other) noexcept
    : FFileName(std::move(other.FFileName)), FWritable(other.FWritable), FDirty(other.FDirty),
      FLastError(std::move(other.FLastError)), FSections(std::move(other.FSections)),
      FNewFilePermissions(other.FNewFilePermissions) {
    other.FDirty = false;
    other.FWritable = false;
}

TUnicodeIniFile& TUnicodeIniFile::operator=(TUnicodeIniFile&& other) noexcept {
    if (this != &other) {
        if (FWritable && FDirty) UpdateFile();
        FFileName = std::move(other.FFileName);
        FWritable = other.FWritable;
        FDirty = other.FDirty;
        FLastError = std::move(other.FLastError);
        FSections = std::move(other.FSections);
        FNewFilePermissions = other.FNewFilePermissions;
        other.FDirty = false;
        other.FWritable = false;
    }
    return *this;
}

TUnicodeIniFile::~TUnicodeIniFile() {
    if (FWritable && FDirty && !UpdateFile()) qWarning("%s", qPrintable(FLastError));
}

void TUnicodeIniFile::Load() {
    FSections.clear();
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) return; // missing or unreadable: empty
    Parse(DecodeSettingsText(file.readAll()));
}

void TUnicodeIniFile::Parse(const QString& text) {
    TSection* current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos <= n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(pos, end - pos).trimmed();
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ++end;
        pos = end + 1;
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = FindSection(name);
            if (!current) {
                FSections.push_back(TSection{name, {}});
                current = &FSections.back();
            }
            continue;
        }
        if (!current) continue; // lines before the first section carry nothing
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        current->Entries.push_back(TEntry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

void TUnicodeIniFile::EnsureUnicodeSection() {
    if (ReadString(UnicodeSection, EncodingKey, QString()) != EncodingValue)
        WriteString(UnicodeSection, EncodingKey, EncodingValue);
}

const TUnicodeIniFile::TSection* TUnicodeIniFile::FindSection(const QString& name) const {
    for (const TSection& s : FSections)
        if (SameName(s.Name, name)) return &s;
    return nullptr;
}

TUnicodeIniFile::TSection* TUnicodeIniFile::FindSection(const QString& name) {
    for (TSection& s : FSections)
        if (SameName(s.Name, name)) return &s;
    return nullptr;
}

TUnicodeIniFile::TSection& TUnicodeIniFile::SectionForWrite(const QString& name) {
    if (TSection* s = FindSection(name)) return *s;
    FSections.push_back(TSection{name, {}});
    return FSections.back();
}

QString TUnicodeIniFile::ReadString(const QString& section, const QString& key,
                                    const QString& def) const {
    if (const TSection* s = FindSection(section))
        for (const TEntry& e : s->Entries)
            if (SameName(e.Key, key)) return e.Value;
    return def;
}

int TUnicodeIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    int v;
    return ParseInteger(ReadString(section, key, QString()), v) ? v : def;
}

bool TUnicodeIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

int64_t TUnicodeIniFile::ReadInt64(const QString& section, const QString& key, int64_t def) const {
    int64_t v;
    return ParseInt64(ReadString(section, key, QString()), v) ? v : def;
}

void TUnicodeIniFile::WriteString(const QString& section, const QString& key,
                                  const QString& value) {
    TSection& s = SectionForWrite(section.trimmed());
    const QString trimmedKey = key.trimmed();
    // Values are trimmed when read back; store them the way they will read.
    const QString stored = value.trimmed();
    for (TEntry& e : s.Entries) {
        if (SameName(e.Key, trimmedKey)) {
            if (e.Value != stored) {
                e.Value = stored;
                FDirty = true;
            }
            return;
        }
    }
    s.Entries.push_back(TEntry{trimmedKey, stored});
    FDirty = true;
}

void TUnicodeIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TUnicodeIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TUnicodeIniFile::WriteInt64(const QString& section, const QString& key, int64_t value) {
    WriteString(section, key, QString::number(static_cast<qlonglong>(value)));
}

void TUnicodeIniFile::WriteProgramInfo(const QString& key, const QString& value) {
    WriteString(UnicodeSection, key, value);
}

bool TUnicodeIniFile::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

bool TUnicodeIniFile::ValueExists(const QString& section, const QString& key) const {
    if (const TSection* s = FindSection(section))
        for (const TEntry& e : s->Entries)
            if (SameName(e.Key, key)) return true;
    return false;
}

QStringList TUnicodeIniFile::ReadSections() const {
    QStringList out;
    for (const TSection& s : FSections)
        out << s.Name;
    return out;
}

QStringList TUnicodeIniFile::ReadSection(const QString& section) const {
    QStringList out;
    if (const TSection* s = FindSection(section))
        for (const TEntry& e : s->Entries)
            out << e.Key;
    return out;
}

void TUnicodeIniFile::EraseSection(const QString& section) {
    for (auto it = FSections.begin(); it != FSections.end(); ++it) {
        if (SameName(it->Name, section)) {
            FSections.erase(it);
            FDirty = true;
            return;
        }
    }
}

void TUnicodeIniFile::EraseSectionValues(const QString& section) {
    if (TSection* s = FindSection(section)) {
        if (!s->Entries.empty()) FDirty = true;
        s->Entries.clear();
    }
}

void TUnicodeIniFile::DeleteKey(const QString& section, const QString& key) {
    if (TSection* s = FindSection(section)) {
        for (auto it = s->Entries.begin(); it != s->Entries.end(); ++it) {
            if (SameName(it->Key, key)) {
                s->Entries.erase(it);
                FDirty = true;
                return;
            }
        }
    }
}

QString TUnicodeIniFile::ToText() const {
    QString out;
    bool first = true;
    for (const TSection& s : FSections) {
        if (!first) out += QStringLiteral("\r\n");
        first = false;
        out += u'[' + s.Name + QStringLiteral("]\r\n");
        for (const TEntry& e : s.Entries)
            out += e.Key + u'=' + e.Value + QStringLiteral("\r\n");
    }
    return out;
}

bool TUnicodeIniFile::UpdateFile() {
    if (!FWritable) return true;
    if (!FDirty) return true;
    if (const std::optional<bool> merged = SharedIni::WriteMerged(*this, &FLastError)) {
        if (*merged) FDirty = false;
        return *merged;
    }
    const QString text = ToText();
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(static_cast<char>(u & 0xFF));
        bytes.append(static_cast<char>(u >> 8));
    }
    QString reason;
    SafeFile::TOptions options;
    options.NewFilePermissions = FNewFilePermissions;
    if (!SafeFile::WriteAtomically(FFileName, bytes, &reason, options)) {
        FLastError = FormatSafe(Tr("Error writing to \"%s\""), {FFileName});
        if (!reason.isEmpty()) FLastError += QStringLiteral("\r\n") + reason;
        return false;
    }
    FDirty = false;
    FLastError.clear();
    return true;
}
