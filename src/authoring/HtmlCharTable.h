#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// The table of named character references the reference dialog offers and
// the conversions use, read from the program data's "html-codes" files.
//
// File format, one item a line (lines are trimmed; lines of fewer than two
// characters are skipped):
//   "#" name    starts a group of that name
//   "##" name   starts a group and makes it the conversion group
//   description "|" reference "|" code   an entry of the current group; the
//               code is decimal or "$" + hexadecimal, an unreadable one counts 0
// A group is created at its first entry, so "#" lines right before another
// group line are comments. Lines with fewer than three fields are skipped.

struct THtmlChar {
    char32_t Value = 0; // character code; 0: none (never converted)
    QString Desc;
    QString Name; // the reference with "&" and ";", e.g. "&auml;"
};

class THtmlCharGroup {
public:
    explicit THtmlCharGroup(const QString& name) : FGroupName(name) {}
    const QString& GroupName() const { return FGroupName; }
    int Count() const { return static_cast<int>(FChars.size()); }
    const std::vector<THtmlChar>& Chars() const { return FChars; }
    void AddCommand(const QString& desc, const QString& name, char32_t value) {
        FChars.push_back({value, desc, name});
    }

private:
    QString FGroupName;
    std::vector<THtmlChar> FChars;
};

class THtmlCharTable {
public:
    // The file names to try for a user interface language ("de"; empty or
    // "en" for English): the language's own file first, then the plain one.
    static QStringList FileNames(const QString& languageCode);

    // Reads the first of `files` that can be read (UTF-8 with or without
    // byte order mark, UTF-16 with one, else Windows-1252 line by line) and
    // replaces the table with it. False, with an empty table, when none can.
    bool LoadCharList(const QStringList& files);
    // Replaces the table with the entries of a file's text.
    void ParseCharList(const QString& text);
    void Clear();

    bool IsEmpty() const { return FGroups.empty(); }
    const std::vector<THtmlCharGroup>& Groups() const { return FGroups; }
    // Name of the conversion group; empty when the file marks none.
    QString IsoName() const;
    // The file the table was read from (empty when none).
    const QString& FileName() const { return FFileName; }

    // Character code -> the conversion group's first reference for it, or "".
    QString GetHtmlName(char32_t code) const;
    // Reference -> its code in the conversion group (exact match), or 0.
    char32_t GetIsoChar(const QString& name) const;
    // Reference -> its code in any group (exact match, first entry wins), or 0.
    char32_t GetUnicodeChar(const QString& name) const;

private:
    std::vector<THtmlCharGroup> FGroups;
    int FIsoGroup = -1;
    QHash<QString, char32_t> FCharList;
    QHash<QString, char32_t> FIsoByName;
    QHash<char32_t, QString> FIsoByCode;
    QString FFileName;
};

// A character code as text: one UTF-16 unit, or a surrogate pair above U+FFFF.
QString CodeToString(char32_t code);
