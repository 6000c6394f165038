/*
 * Holds a project's settings and its list of open files, reads and writes them as the "Project"
 * section of an ini file, and picks the project a file belongs to. File names in the list are kept
 * relative to the project root when they lie below it, and AbsoluteName turns them back. Read
 * fills a TProjectInfo and clears Changed; Add, Remove and SetActiveFile set it, and Write saves
 * only then, erasing and rewriting the whole section. Passwords are kept twice: the plain text for
 * use and a TStoredSecret pairing the file's encrypted value with what it decrypted to, so Write
 * encrypts anew only a password that changed.
 */
#include "projects/ProjectInfo.h"

#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString Section = QStringLiteral("Project");
// Read takes at most this many file entries, which keeps the keys at two digits (Name00 to
// Name99).
constexpr int MaxEntries = 100;

// Example: prefix "Name" and 7 give "Name07"; the width is a minimum, so 123 would give "Name123".
QString IndexKey(const char* prefix, int i) {
    return QLatin1String(prefix) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

// An empty folder stays empty instead of becoming "/".
QString WithDelimiter(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/')) return folder;
    return folder + u'/';
}

} // namespace

TProjectInfo::TProjectInfo(const QString& projFileName)
    : ProjFileName(projFileName), ProjName(Tr("<new>")) {}

// Example: with ProjPath "/w/site/", "/w/site/css/a.css" becomes "css/a.css"; a file outside the
// root keeps its full name. The cut uses ProjPath's own length, so it relies on the root ending
// with '/'.
QString TProjectInfo::RelativeName(const QString& fileName) const {
    if (!ProjPath.isEmpty() && ProjectChoice::FolderHolds(ProjPath, fileName))
        return fileName.mid(ProjPath.size());
    return fileName;
}

// Absolute names pass unchanged, as RelativeName leaves files outside the root absolute;
// "../x.htm" under root "/w/site/" cleans to "/w/x.htm".
QString TProjectInfo::AbsoluteName(const QString& storedName) const {
    if (storedName.isEmpty() || QFileInfo(storedName).isAbsolute()) return storedName;
    return QDir::cleanPath(ProjPath + storedName);
}

// Returns the new entry's index, or -1 for an empty name. Duplicates are not checked: adding a
// name twice gives two entries.
int TProjectInfo::Add(const QString& fileName, const TTextProps& props) {
    if (fileName.isEmpty()) return -1;
    FileList.push_back(TTextFileInfo{RelativeName(fileName), props});
    Changed = true;
    return static_cast<int>(FileList.size()) - 1;
}

// Only the first entry with that name goes. The props of a name not in the list come back
// default-constructed, and Changed is set either way.
TTextProps TProjectInfo::Remove(const QString& fileName) {
    const QString rel = RelativeName(fileName);
    TTextProps props;
    for (auto it = FileList.begin(); it != FileList.end(); ++it) {
        if (it->Name == rel) {
            props = it->Props;
            FileList.erase(it);
            break;
        }
    }
    Changed = true;
    return props;
}

void TProjectInfo::SetActiveFile(const QString& fileName) {
    ActiveFile = RelativeName(fileName);
    Changed = true;
}

// Unlike the other edits this leaves Changed untouched.
void TProjectInfo::ClearFileList() {
    FileList.clear();
}

namespace ProjectFile {

QString EncodeEntry(const QString& storedName, const TTextProps& p) {
    return storedName + u'|' + QString::number(p.CursorPos.Char) + u',' +
           QString::number(p.CursorPos.Line) + u',' + QString::number(p.TxtLangId) + u',' +
           QString::number(p.DateFormat);
}

bool DecodeEntry(const QString& value, int defaultLangId, QString& storedName, TTextProps& props) {
    const qsizetype bar = value.indexOf(u'|');
    storedName = bar < 0 ? value : value.left(bar);
    if (storedName.isEmpty()) return false;
    const QStringList numbers = bar < 0 ? QStringList() : value.mid(bar + 1).split(u',');
    auto number = [&numbers](int i, int def) {
        if (i >= numbers.size()) return def;
        int v = 0;
        return TUnicodeIniFile::ParseInteger(numbers[i], v) ? v : def;
    };
    props.CursorPos.Char = number(0, 1);
    props.CursorPos.Line = number(1, 1);
    props.TxtLangId = static_cast<uint16_t>(number(2, defaultLangId));
    props.DateFormat = number(3, 0);
    return true;
}

void Read(const QString& fileName, int listPosition, int dictLangId, const TPasswordCodec& codec,
          TProjectInfo& p) {
    const auto ini = TUnicodeIniFile::CreateForRead(fileName);
    p.ProjFileName = fileName;
    // Without a Name key the project is called by its list position, e.g. "Project03" for position
    // 3.
    p.ProjName =
        ini.ReadString(Section, QStringLiteral("Name"),
                       QStringLiteral("Project%1").arg(listPosition, 2, 10, QLatin1Char('0')));
    p.ProjPath = WithDelimiter(ini.ReadString(Section, QStringLiteral("Path"), QString()));
    p.ActiveFile = ini.ReadString(Section, QStringLiteral("Active"), QString());
    p.SubDirs = ini.ReadString(Section, QStringLiteral("SubDirs"), QString());
    p.TextTypes =
        ini.ReadString(Section, QStringLiteral("TextTypes"), QStringLiteral("htm*,htt,css,js"));
    p.BinTypes = ini.ReadString(Section, QStringLiteral("BinTypes"), QStringLiteral("gif,jpg,png"));
    const int caseMode = ini.ReadInteger(Section, QStringLiteral("ChangeNames"), 0);
    p.CaseMode =
        caseMode >= tcNone && caseMode <= tcUpper ? static_cast<TTextChange>(caseMode) : tcNone;
    // Read before the entries, since it is their default language.
    p.LangId = static_cast<uint16_t>(
        ini.ReadInteger(Section, QStringLiteral("DictionaryLanguage"), dictLangId));
    p.FileList.clear();
    // A Count above 100 is cut to 100; entries with an empty name are skipped, so the list can end
    // up shorter than Count.
    const int count = std::min(ini.ReadInteger(Section, QStringLiteral("Count"), 0), MaxEntries);
    for (int i = 0; i < count; ++i) {
        TTextFileInfo entry;
        if (DecodeEntry(ini.ReadString(Section, IndexKey("Name", i), QString()), p.LangId,
                        entry.Name, entry.Props))
            p.FileList.push_back(entry);
    }
    const int mode = ini.ReadInteger(Section, QStringLiteral("TransferMode"), 0);
    // An unknown mode falls back to no connection.
    p.TransferMode = mode >= tmOff && mode <= tmFtp ? static_cast<TTransferMode>(mode) : tmOff;
    // RemotePath and the FTP values are read only for the modes that use them; otherwise p keeps
    // what it had.
    if (p.TransferMode == tmDirect || p.TransferMode == tmFtp)
        p.RemotePath = ini.ReadString(Section, QStringLiteral("RemotePath"), QString());
    if (p.TransferMode == tmFtp) {
        p.Host = ini.ReadString(Section, QStringLiteral("Host"), QString());
        p.Port = ini.ReadInteger(Section, QStringLiteral("Port"), 2121);
        p.Username = ini.ReadString(Section, QStringLiteral("Username"), QString());
        const QString stored = ini.ReadString(Section, QStringLiteral("Password"), QString());
        // The decrypted text is kept with the stored value. When decryption fails both plain and
        // AsRead are empty; Write then finds the empty password equal to AsRead and writes the
        // stored value back as it was.
        p.Password = stored.isEmpty() || !codec.Decrypt ? QString() : codec.Decrypt(stored);
        p.StoredPassword = {stored, p.Password};
        const int secure = ini.ReadInteger(Section, QStringLiteral("UseTLS"), 0);
        p.SecureMode = secure >= 0 && secure <= 3 ? secure : 0;
        p.Passive = ini.ReadBool(Section, QStringLiteral("Passive"), false);
        p.Connections = std::clamp(ini.ReadInteger(Section, QStringLiteral("Connections"),
                                                   TProjectInfo::DefaultConnections),
                                   1, TProjectInfo::MaxConnections);
        p.ProxyPar.Server = ini.ReadString(Section, QStringLiteral("ProxyServer"), QString());
        p.ProxyPar.Port =
            static_cast<uint32_t>(ini.ReadInteger(Section, QStringLiteral("ProxyPort"), 2121));
        p.ProxyPar.Username = ini.ReadString(Section, QStringLiteral("ProxyUsername"), QString());
        const QString proxyStored =
            ini.ReadString(Section, QStringLiteral("ProxyPassword"), QString());
        p.ProxyPar.Password =
            proxyStored.isEmpty() || !codec.Decrypt ? QString() : codec.Decrypt(proxyStored);
        p.StoredProxyPassword = {proxyStored, p.ProxyPar.Password};
        const int proxyMode = ini.ReadInteger(Section, QStringLiteral("ProxyType"), 0);
        p.ProxyPar.Mode = static_cast<uint8_t>(proxyMode >= 0 && proxyMode <= 6 ? proxyMode : 0);
        p.CertFingerprint = ini.ReadString(Section, QStringLiteral("CertFingerprint"), QString());
    }
    const int encoding = ini.ReadInteger(Section, QStringLiteral("Encoding"), seAnsi);
    p.ProjEncoding =
        encoding >= seUTF8 && encoding <= seAnsi ? static_cast<TSynEncoding>(encoding) : seAnsi;
    p.UseBom = ini.ReadBool(Section, QStringLiteral("UseBom"), true);
    // The freshly read project counts as saved.
    p.Changed = false;
}

bool Write(TProjectInfo& p, const TPasswordCodec& codec, QString* error) {
    // An unchanged project is not written and counts as success.
    if (!p.Changed) return true;
    auto ini = TUnicodeIniFile::CreateForWrite(p.ProjFileName);
    // The file holds encrypted passwords: a new one is readable by its owner only.
    ini.SetNewFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Erasing first drops keys the new settings no longer write, such as FTP values after a switch
    // to Direct or entries past the new Count.
    ini.EraseSection(Section);
    ini.WriteString(Section, QStringLiteral("Name"), p.ProjName);
    ini.WriteString(Section, QStringLiteral("Path"), p.ProjPath);
    ini.WriteString(Section, QStringLiteral("Active"), p.ActiveFile);
    ini.WriteString(Section, QStringLiteral("SubDirs"), p.SubDirs);
    ini.WriteString(Section, QStringLiteral("TextTypes"), p.TextTypes);
    ini.WriteString(Section, QStringLiteral("BinTypes"), p.BinTypes);
    ini.WriteInteger(Section, QStringLiteral("ChangeNames"), p.CaseMode);
    ini.WriteInteger(Section, QStringLiteral("DictionaryLanguage"), p.LangId);
    ini.WriteInteger(Section, QStringLiteral("Count"), static_cast<int>(p.FileList.size()));
    for (size_t i = 0; i < p.FileList.size(); ++i)
        ini.WriteString(Section, IndexKey("Name", static_cast<int>(i)),
                        EncodeEntry(p.FileList[i].Name, p.FileList[i].Props));
    ini.WriteInteger(Section, QStringLiteral("TransferMode"), p.TransferMode);
    // What goes into the file for a password: as stored when unchanged, else
    // encrypted anew; when that fails the stored value stays.
    TStoredSecret password = p.StoredPassword;
    TStoredSecret proxyPassword = p.StoredProxyPassword;
    // Unchanged text (plain equals AsRead) writes the stored value again without encrypting; an
    // emptied password writes nothing and resets the pair; a changed one is encrypted, and if that
    // yields nothing the old stored value is written and the pair kept, so the next Write tries
    // again.
    auto encrypt = [&codec](const QString& plain, TStoredSecret& secret) {
        if (plain == secret.AsRead) return secret.Stored;
        if (plain.isEmpty()) {
            secret = TStoredSecret();
            return QString();
        }
        const QString stored = codec.Encrypt ? codec.Encrypt(plain) : QString();
        if (stored.isEmpty()) return secret.Stored;
        secret = {stored, plain};
        return stored;
    };
    if (p.TransferMode == tmDirect) {
        ini.WriteString(Section, QStringLiteral("RemotePath"), p.RemotePath);
    } else if (p.TransferMode == tmFtp) {
        ini.WriteString(Section, QStringLiteral("Host"), p.Host);
        ini.WriteInteger(Section, QStringLiteral("Port"), p.Port);
        ini.WriteString(Section, QStringLiteral("Username"), p.Username);
        ini.WriteString(Section, QStringLiteral("Password"), encrypt(p.Password, password));
        ini.WriteString(Section, QStringLiteral("RemotePath"), p.RemotePath);
        ini.WriteInteger(Section, QStringLiteral("UseTLS"), p.SecureMode);
        ini.WriteBool(Section, QStringLiteral("Passive"), p.Passive);
        ini.WriteInteger(Section, QStringLiteral("Connections"), p.Connections);
        ini.WriteString(Section, QStringLiteral("ProxyServer"), p.ProxyPar.Server);
        ini.WriteInteger(Section, QStringLiteral("ProxyPort"), static_cast<int>(p.ProxyPar.Port));
        ini.WriteString(Section, QStringLiteral("ProxyUsername"), p.ProxyPar.Username);
        ini.WriteString(Section, QStringLiteral("ProxyPassword"),
                        encrypt(p.ProxyPar.Password, proxyPassword));
        ini.WriteInteger(Section, QStringLiteral("ProxyType"), p.ProxyPar.Mode);
        ini.WriteString(Section, QStringLiteral("CertFingerprint"), p.CertFingerprint);
    }
    ini.WriteInteger(Section, QStringLiteral("Encoding"), p.ProjEncoding);
    ini.WriteBool(Section, QStringLiteral("UseBom"), p.UseBom);
    // On failure the error text goes to the caller, the pending changes are dropped and Changed
    // stays set.
    if (!ini.UpdateFile()) {
        if (error) *error = ini.LastError();
        ini.DiscardChanges();
        return false;
    }
    p.Changed = false;
    p.StoredPassword = password;
    p.StoredProxyPassword = proxyPassword;
    return true;
}

} // namespace ProjectFile

namespace ProjectChoice {

// The root gets a trailing '/' after cleaning, so "/w/site" holds "/w/site/a.htm" but not
// "/w/site2/a.htm". The comparison is case-sensitive.
bool FolderHolds(const QString& folder, const QString& fileName) {
    if (folder.isEmpty()) return false;
    const QString root = WithDelimiter(QDir::cleanPath(folder));
    return QDir::cleanPath(fileName).startsWith(root);
}

// The first project in list order whose root holds the file wins, so with nested roots the earlier
// one is chosen; -1 when none holds it.
int ProjectForFile(const std::vector<const TProjectInfo*>& projects, const QString& fileName) {
    for (size_t i = 0; i < projects.size(); ++i)
        if (FolderHolds(projects[i]->ProjPath, fileName)) return static_cast<int>(i);
    return -1;
}

// Compares only the file name part, case-sensitively; -1 when no project file is named
// Default.prj.
int DefaultProject(const std::vector<const TProjectInfo*>& projects) {
    for (size_t i = 0; i < projects.size(); ++i)
        if (QFileInfo(projects[i]->ProjFileName).fileName() == QLatin1String("Default.prj"))
            return static_cast<int>(i);
    return -1;
}

} // namespace ProjectChoice
