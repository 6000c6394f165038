/*
 * Decodes the bytes of a settings file into text, parses it into an ordered list of sections with
 * a case-folded name index, and writes it back as UTF-16LE. The Create functions set the file name
 * and writability. Load then reads the file under the size limit, LoadBytes decodes it, and Parse
 * fills FSections through SectionForWrite, which keeps FIndex in step. Reads find a section
 * through FIndex and a key by a case-insensitive linear search. Changes set FDirty, and
 * UpdateFile, the destructor or move assignment writes them.
 */
#include "foundation/IniFileUtils.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"
#include "foundation/SharedIni.h"
#include "foundation/Utf16Sniff.h"

#include "foundation/Win1252.h"
#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtDebug>

#include <limits>

namespace {

// EnsureUnicodeSection compares the stored value exactly, so any other Encoding value is
// overwritten with EncodingValue.
const QString UnicodeSection = QStringLiteral("Unicode");
const QString EncodingKey = QStringLiteral("Encoding");
const QString EncodingValue = QStringLiteral("UTF-16LE");

// Used for keys and for EraseSection; every other section lookup goes through FIndex.
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Accepts 1 to maxDigits hex digits in either case, with no prefix or sign, so 16 digits at most
// cannot overflow uint64_t. For example, "1F" gives 31. On failure `out` is left untouched.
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

namespace {

// A CR, LF or NUL would split the line or cut the text when the file is read back.
bool HasLineBreakOrNul(QStringView text) {
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0)) return true;
    return false;
}

// The key of the section index. Qt folds a string that holds a lone surrogate
// differently depending on what precedes it, so such halves are made equal
// first and a broken name is still found in any case.
QString FoldedName(const QString& name) {
    // Names without any surrogate take the plain fold directly.
    if (std::none_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); }))
        return name.toCaseFolded();
    QString key = name;
    // A valid pair is skipped as one unit, and every unpaired half becomes U+FFFD, so names that
    // differ only in their lone surrogates get the same key.
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        if (c.isHighSurrogate() && i + 1 < key.size() && key[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            key[i] = QChar::ReplacementCharacter;
    }
    return key.toCaseFolded();
}

// ConvertInitialBom keeps a leading U+FEFF in the text for DecodeSettingsText to strip. The text
// counts as invalid on a decoding error, an odd byte count (a cut text) or a NUL.
QString DecodeUtf16(QByteArrayView bytes, bool bigEndian, bool* valid) {
    QStringDecoder dec(bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
                       QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = dec(bytes);
    if (valid) *valid = !dec.hasError() && bytes.size() % 2 == 0 && !text.contains(QChar(0));
    return text;
}

// Line by line, so that one stray Windows-1252 byte does not turn every
// other non-ASCII character of the file into two.
QString DecodeUtf8OrAnsiByLine(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\n')
            ++end;
        if (end < bytes.size()) ++end; // the line keeps its break
        const QByteArrayView line = bytes.sliced(pos, end - pos);
        // A fresh stateless decoder is made for each line, so hasError reports this line alone and
        // an error never carries into the next one.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        const QString text = utf8(line);
        // A line with even one invalid UTF-8 byte is decoded whole as Windows-1252, while the
        // lines around it stay UTF-8.
        out += utf8.hasError() ? Win1252::Decode(line.data(), line.size()) : text;
        pos = end;
    }
    return out;
}

// The checks run in order: a UTF-8 mark, then the UTF-16LE and BE marks, then unmarked UTF-16
// tried as LE before BE. UTF-16 results return at once with validity from DecodeUtf16, and the
// 8-bit path fails only on NUL.
QString DecodeSettingsBytes(const QByteArray& bytes, bool* valid) {
    if (valid) *valid = true;
    const QByteArrayView view(bytes);
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = DecodeUtf8OrAnsiByLine(view.sliced(3));
    else if (bytes.startsWith("\xFF\xFE"))
        return DecodeUtf16(view.sliced(2), false, valid);
    else if (bytes.startsWith("\xFE\xFF"))
        return DecodeUtf16(view.sliced(2), true, valid);
    else if (LooksLikeUtf16WithoutMark(view, false))
        return DecodeUtf16(view, false, valid);
    else if (LooksLikeUtf16WithoutMark(view, true))
        return DecodeUtf16(view, true, valid);
    else
        text = DecodeUtf8OrAnsiByLine(view);
    if (valid && text.contains(QChar(0))) *valid = false;
    return text;
}

} // namespace

// This public decoder adds the removal of repeated byte order marks to DecodeSettingsBytes.
QString DecodeSettingsText(const QByteArray& bytes, bool* valid) {
    QString text = DecodeSettingsBytes(bytes, valid);
    // Tools that add a mark to a file that has one leave two.
    qsizetype marks = 0;
    while (marks < text.size() && text[marks] == QChar(0xFEFF))
        ++marks;
    return marks ? text.mid(marks) : text;
}

// The text is trimmed, and a single sign is allowed. After "$", up to 8 hex digits wrap into 32
// bits, so "$FFFFFFFF" and "-$1" both give -1. Otherwise only ASCII decimal digits within the
// int32 range are accepted: "-2147483648" parses, but "2147483648" fails.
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
    // QChar::isDigit also accepts digits of other scripts, and the code-point check limits them to
    // 0-9.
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

// Works like ParseInteger, but "0x" is also a hex prefix and up to 16 hex digits wrap into 64
// bits. Decimal digits are read as unsigned so that "-9223372036854775808" fits: 2^63 equals
// max+1, and 0u - v gives INT64_MIN.
bool TUnicodeIniFile::ParseInt64(const QString& text, int64_t& value) {
    QStringView s = QStringView(text).trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
        negative = s[0] == u'-';
        s = s.sliced(1);
    }
    if (s.isEmpty()) return false;
    QStringView hex;
    // "0x" counts as a prefix only with a digit after it. "0x" alone takes the decimal path and
    // fails on the 'x'.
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

// The object is never writable, so it never writes. Failures show only in LoadState and LoadError.
TUnicodeIniFile TUnicodeIniFile::CreateForRead(const QString& fileName) {
    TUnicodeIniFile ini;
    ini.FFileName = fileName;
    ini.Load();
    return ini;
}

// With clearEntries the file is never read and LoadState stays lsMissing. Either way the Unicode
// section is then added.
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
      FIndex(std::move(other.FIndex)), FLoadState(other.FLoadState),
      FLoadError(std::move(other.FLoadError)), FNewFilePermissions(other.FNewFilePermissions) {
    // The source is made clean and not writable so that its destructor does not write its
    // moved-out, empty content over the file.
    other.FDirty = false;
    other.FWritable = false;
}

TUnicodeIniFile& TUnicodeIniFile::operator=(TUnicodeIniFile&& other) noexcept {
    if (this != &other) {
        // Pending changes of this object go to its own file before it takes over the other's
        // state.
        if (FWritable && FDirty) UpdateFile();
        FFileName = std::move(other.FFileName);
        FWritable = other.FWritable;
        FDirty = other.FDirty;
        FLastError = std::move(other.FLastError);
        FSections = std::move(other.FSections);
        FIndex = std::move(other.FIndex);
        FLoadState = other.FLoadState;
        FLoadError = std::move(other.FLoadError);
        FNewFilePermissions = other.FNewFilePermissions;
        other.FDirty = false;
        other.FWritable = false;
    }
    return *this;
}

TUnicodeIniFile::~TUnicodeIniFile() {
    // A failed write here is reported only through qWarning.
    if (FWritable && FDirty && !UpdateFile()) qWarning("%s", qPrintable(FLastError));
}

void TUnicodeIniFile::Load() {
    FSections.clear();
    FIndex.clear();
    FLoadError.clear();
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // lsMissing is set only when the file does not exist. An existing file that cannot be
        // opened is unreadable, and the system's reason is recorded.
        FLoadState = file.exists() ? lsUnreadable : lsMissing;
        if (FLoadState == lsUnreadable) FLoadError = file.errorString();
        return;
    }
    // The state stays unreadable until LoadBytes succeeds, so every early return below leaves it
    // that way.
    FLoadState = lsUnreadable;
    if (file.size() > MaxFileSize) {
        // With MaxFileSize at 8 MiB, the text reads "larger than 8 MB".
        FLoadError = FormatSafe(Tr("larger than %d MB"), {int(MaxFileSize / (1024 * 1024))});
        return;
    }
    // Read up to one byte past the limit, in blocks: asking for the limit at
    // once allocates all of it (and makes the allocator keep large freed
    // blocks for the rest of the run).
    QByteArray bytes;
    bytes.reserve(std::min(file.size(), MaxFileSize) + 1);
    char block[1 << 16];
    // At most MaxFileSize + 1 bytes are read, so a file that grows after the size check is still
    // caught below.
    while (bytes.size() <= MaxFileSize) {
        const qint64 n =
            file.read(block, std::min<qint64>(sizeof block, MaxFileSize + 1 - bytes.size()));
        // A result of 0 means end of file, and -1 means an error, which file.error() then reports.
        if (n <= 0) break;
        bytes.append(block, n);
    }
    if (file.error() != QFileDevice::NoError) {
        FLoadError = file.errorString();
        return;
    }
    if (bytes.size() > MaxFileSize) {
        FLoadError = FormatSafe(Tr("larger than %d MB"), {int(MaxFileSize / (1024 * 1024))});
        return;
    }
    LoadBytes(bytes);
}

// The object has no file name and is not writable, so only its LoadState and reads are useful.
TUnicodeIniFile TUnicodeIniFile::CreateFromBytes(const QByteArray& bytes) {
    TUnicodeIniFile ini;
    ini.LoadBytes(bytes);
    return ini;
}

void TUnicodeIniFile::LoadBytes(const QByteArray& bytes) {
    FSections.clear();
    FIndex.clear();
    FLoadError.clear();
    // The object is marked unreadable until parsing succeeds.
    FLoadState = lsUnreadable;
    bool valid = true;
    const QString text = DecodeSettingsText(bytes, &valid);
    if (!valid) {
        FLoadError = Tr("not a text file");
        return;
    }
    Parse(text);
    // Something that is not blank and not a comment, yet no section: not ours.
    if (FSections.empty()) {
        for (QStringView line : QStringView(text).split(u'\n')) {
            line = line.trimmed();
            if (!line.isEmpty() && !line.startsWith(u';')) {
                FLoadError = Tr("no settings found");
                return;
            }
        }
    }
    FLoadState = lsLoaded;
}

// Only a file whose load state is lsUnreadable is moved, and a readable or missing file gives an
// empty result.
QString TUnicodeIniFile::SetAsideUnreadable(const QString& fileName, QString* reason) {
    const TUnicodeIniFile ini = CreateForRead(fileName);
    if (ini.LoadState() != lsUnreadable) return QString();
    if (reason) *reason = ini.LoadError();
    for (int n = 1; n < 100; ++n) {
        const QString aside =
            fileName + QStringLiteral(".bad") + (n > 1 ? QString::number(n) : QString());
        // QFileInfo::exists follows links, so a dangling symlink reports false and is caught by
        // isSymLink.
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink()) continue;
        if (QFile::rename(fileName, aside)) return aside;
        // A failed rename stops the search, and an empty text is returned.
        break;
    }
    return QString();
}

void TUnicodeIniFile::Parse(const QString& text) {
    TSection* current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    // Using <= also processes a last line that has no line break. A final empty segment is skipped
    // as blank.
    while (pos <= n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(pos, end - pos).trimmed();
        // CR, LF and CR LF each end one line, so CR LF does not produce an extra blank line.
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ++end;
        pos = end + 1;
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A repeated header reuses the first section of that name, so its entries are merged
            // into it.
            current = &SectionForWrite(name);
            continue;
        }
        if (!current) continue; // lines before the first section carry nothing
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        // The key ends at the first '=', so "a = b=c" gives key "a" and value "b=c". Duplicate
        // keys are all kept, and ReadString returns the first.
        current->Entries.push_back(TEntry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

void TUnicodeIniFile::EnsureUnicodeSection() {
    if (ReadString(UnicodeSection, EncodingKey, QString()) != EncodingValue)
        WriteString(UnicodeSection, EncodingKey, EncodingValue);
}

// The pointer points into FSections and becomes invalid when a section is added or erased.
const TUnicodeIniFile::TSection* TUnicodeIniFile::FindSection(const QString& name) const {
    const auto it = FIndex.constFind(FoldedName(name));
    return it == FIndex.constEnd() ? nullptr : &FSections[*it];
}

TUnicodeIniFile::TSection* TUnicodeIniFile::FindSection(const QString& name) {
    const auto it = FIndex.constFind(FoldedName(name));
    return it == FIndex.constEnd() ? nullptr : &FSections[*it];
}

TUnicodeIniFile::TSection& TUnicodeIniFile::SectionForWrite(const QString& name) {
    if (TSection* s = FindSection(name)) return *s;
    // The index receives the position before push_back, so FIndex values stay positions in
    // FSections.
    FIndex.insert(FoldedName(name), FSections.size());
    FSections.push_back(TSection{name, {}});
    return FSections.back();
}

// Needed after an erase, because every later section shifts down one position.
void TUnicodeIniFile::Reindex() {
    FIndex.clear();
    for (size_t i = 0; i < FSections.size(); ++i)
        FIndex.insert(FoldedName(FSections[i].Name), i);
}

// Returns the value of the first key that matches, or def when the section or key is missing.
QString TUnicodeIniFile::ReadString(const QString& section, const QString& key,
                                    const QString& def) const {
    if (const TSection* s = FindSection(section))
        for (const TEntry& e : s->Entries)
            if (SameName(e.Key, key)) return e.Value;
    return def;
}

int TUnicodeIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    int v;
    // A missing key reads as "", which fails to parse, so def is returned, as it is for any
    // unparsable text.
    return ParseInteger(ReadString(section, key, QString()), v) ? v : def;
}

bool TUnicodeIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    // Any nonzero integer reads as true, and a non-numeric text such as "yes" gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

int64_t TUnicodeIniFile::ReadInt64(const QString& section, const QString& key, int64_t def) const {
    int64_t v;
    return ParseInt64(ReadString(section, key, QString()), v) ? v : def;
}

// The key rules apply to the trimmed key, because that is what Parse sees. A ';' at the start
// would make it a comment, a '[' could make it a header, and an '=' would split it in the wrong
// place.
bool TUnicodeIniFile::CanStore(const QString& section, const QString& key, const QString& value) {
    const QString k = key.trimmed();
    return !HasLineBreakOrNul(section) && !HasLineBreakOrNul(key) && !HasLineBreakOrNul(value) &&
           !k.contains(u'=') && !k.startsWith(u';') && !k.startsWith(u'[');
}

bool TUnicodeIniFile::WriteString(const QString& section, const QString& key,
                                  const QString& value) {
    if (!CanStore(section, key, value)) return false;
    // The section name is trimmed, as Parse trims names, so the stored name matches what reading
    // the file back produces.
    TSection& s = SectionForWrite(section.trimmed());
    const QString trimmedKey = key.trimmed();
    // Values are trimmed when read back; store them the way they will read.
    const QString stored = value.trimmed();
    // An existing key is updated in place, so key order is kept and FDirty is set only when the
    // value really changes.
    for (TEntry& e : s.Entries) {
        if (SameName(e.Key, trimmedKey)) {
            if (e.Value != stored) {
                e.Value = stored;
                FDirty = true;
            }
            return true;
        }
    }
    // A new key goes to the end of its section.
    s.Entries.push_back(TEntry{trimmedKey, stored});
    FDirty = true;
    return true;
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
    // The section is found by a linear SameName scan rather than FIndex, and only the first match
    // is removed.
    for (auto it = FSections.begin(); it != FSections.end(); ++it) {
        if (SameName(it->Name, section)) {
            FSections.erase(it);
            Reindex();
            FDirty = true;
            return;
        }
    }
}

void TUnicodeIniFile::EraseSectionValues(const QString& section) {
    if (TSection* s = FindSection(section)) {
        // The section remains, so ToText still writes its header. FDirty is set only when entries
        // were removed.
        if (!s->Entries.empty()) FDirty = true;
        s->Entries.clear();
    }
}

void TUnicodeIniFile::DeleteKey(const QString& section, const QString& key) {
    // Only the first matching key is removed.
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

// For sections A holding x=1 and an empty B, the result is "[A]\r\nx=1\r\n\r\n[B]\r\n".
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

QByteArray TUnicodeIniFile::ToBytes() const {
    const QString text = ToText();
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    // Each UTF-16 code unit is written low byte first, so a surrogate pair becomes two units, or
    // four bytes.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(static_cast<char>(u & 0xFF));
        bytes.append(static_cast<char>(u >> 8));
    }
    return bytes;
}

bool TUnicodeIniFile::UpdateFile() {
    if (!FWritable) return true;
    if (!FDirty) return true;
    // When WriteMerged returns a value, it has handled the write and its result is returned, with
    // FDirty cleared only on success. An empty optional falls through to the atomic write of the
    // whole file.
    if (const std::optional<bool> merged = SharedIni::WriteMerged(*this, &FLastError)) {
        if (*merged) FDirty = false;
        return *merged;
    }
    const QByteArray bytes = ToBytes();
    QString reason;
    SafeFile::TOptions options;
    options.NewFilePermissions = FNewFilePermissions;
    if (!SafeFile::WriteAtomically(FFileName, bytes, &reason, options)) {
        // The old file is kept, and FDirty stays set, so the destructor tries again.
        FLastError = FormatSafe(Tr("Error writing to \"%s\""), {FFileName});
        if (!reason.isEmpty()) FLastError += QStringLiteral("\r\n") + reason;
        return false;
    }
    FDirty = false;
    FLastError.clear();
    return true;
}
