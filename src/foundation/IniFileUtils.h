#pragma once

#include <QFileDevice>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// The INI file of the configuration and of every project file.
//
// Format: sections "[name]" holding "key=value" lines; names compare without
// case; blank lines and lines starting with ';' are skipped; names and values
// are trimmed, otherwise kept verbatim (no quotes, no inline comments).
// Reading detects the encoding from the byte order mark (UTF-8, UTF-16LE/BE);
// without one UTF-16 is recognised by its zero bytes, and every line is UTF-8
// when valid, else Windows-1252. Values holding a line break (or NUL) cannot
// be written back as they are, so writing refuses them. Writing always
// produces UTF-16LE with a byte order mark, CR LF line ends, one blank line
// between sections, the section order of the file kept, and the section
// "Unicode" holding "Encoding=UTF-16LE".
//
// The file is read into memory when the object is created. A writable object
// writes the whole file with UpdateFile() (atomically: a failed write keeps
// the old file); the destructor writes pending changes quietly as a fallback.
class TUnicodeIniFile {
public:
    static TUnicodeIniFile CreateForRead(const QString& fileName);
    static TUnicodeIniFile CreateForWrite(const QString& fileName, bool clearEntries = false);
    // A read-only object over bytes that would be the file's content.
    static TUnicodeIniFile CreateFromBytes(const QByteArray& bytes);

    TUnicodeIniFile(TUnicodeIniFile&&) noexcept;
    TUnicodeIniFile& operator=(TUnicodeIniFile&&) noexcept;
    TUnicodeIniFile(const TUnicodeIniFile&) = delete;
    TUnicodeIniFile& operator=(const TUnicodeIniFile&) = delete;
    ~TUnicodeIniFile();

    const QString& FileName() const { return FFileName; }
    bool Writable() const { return FWritable; }

    // What reading found. An unreadable file (cannot be opened or read, too
    // large, not text, cut UTF-16, no section at all) reads as empty;
    // LoadError() then holds the reason.
    enum TLoadState { lsLoaded, lsMissing, lsUnreadable };
    TLoadState LoadState() const { return FLoadState; }
    const QString& LoadError() const { return FLoadError; }
    // Files above this size are not read.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

    // Moves an existing but unreadable file aside to "<name>.bad" (or
    // "<name>.bad2" ... when that exists), so that nothing writes over it.
    // Returns the new name, or an empty text when the file was readable or
    // missing; `reason` receives why it could not be read.
    static QString SetAsideUnreadable(const QString& fileName, QString* reason = nullptr);

    // Writes the file now when it is writable and has changes. On failure
    // returns false and LastError() holds "Error writing to "<file>"" with
    // the system's reason after a line break.
    bool UpdateFile();
    const QString& LastError() const { return FLastError; }
    // Drops pending changes so that the destructor writes nothing.
    void DiscardChanges() { FDirty = false; }
    // Permissions of the file when UpdateFile() creates it (default: umask).
    void SetNewFilePermissions(QFileDevice::Permissions permissions) {
        FNewFilePermissions = permissions;
    }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    int64_t ReadInt64(const QString& section, const QString& key, int64_t def) const;

    // False (and nothing written) for a value, key or section name that
    // would not read back the same: a line break or NUL anywhere, or a key
    // with "=" or starting with ";" or "[".
    bool WriteString(const QString& section, const QString& key, const QString& value);
    static bool CanStore(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteInt64(const QString& section, const QString& key, int64_t value);
    void WriteProgramInfo(const QString& key, const QString& value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const; // key names in file order
    void EraseSection(const QString& section);
    void EraseSectionValues(const QString& section); // keeps the "[section]" line
    void DeleteKey(const QString& section, const QString& key);

    // The text as it would be written (UTF-16 content without the BOM), and
    // the bytes of the file.
    QString ToText() const;
    QByteArray ToBytes() const;

    // Number parsing shared with other readers of the format.
    static bool ParseInteger(const QString& text, int& value);
    static bool ParseInt64(const QString& text, int64_t& value);

private:
    TUnicodeIniFile() = default;
    struct TEntry {
        QString Key;
        QString Value;
    };
    struct TSection {
        QString Name;
        std::vector<TEntry> Entries;
    };

    void Load();
    void LoadBytes(const QByteArray& bytes);
    void Parse(const QString& text);
    void Reindex();
    void EnsureUnicodeSection();
    const TSection* FindSection(const QString& name) const;
    TSection* FindSection(const QString& name);
    TSection& SectionForWrite(const QString& name);

    QString FFileName;
    bool FWritable = false;
    bool FDirty = false;
    QString FLastError;
    std::vector<TSection> FSections;
    // Sections by case-folded name: a file of many sections loads in linear time.
    QHash<QString, size_t> FIndex;
    TLoadState FLoadState = lsMissing;
    QString FLoadError;
    std::optional<QFileDevice::Permissions> FNewFilePermissions;
};

// Decodes the bytes of a settings or text-data file: the byte order mark
// decides; without one, zero bytes in every other place mean UTF-16 (LE or
// BE), else each line is UTF-8 when valid and Windows-1252 otherwise. `valid`
// is false for text that no writer of these files makes: a cut or broken
// UTF-16 text, or one holding NUL.
QString DecodeSettingsText(const QByteArray& bytes, bool* valid = nullptr);
