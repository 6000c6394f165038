/*
 * Loads and saves the program's settings in an INI file through TUnicodeIniFile, section by
 * section. Read starts from Defaults, built from the environment, and each value it reads falls
 * back to the field's current value, so keys missing from the file keep the default. Some values
 * outside their allowed range are replaced with a fixed value. Write stores the same fields under
 * the same section and key names. Project, dictionary and history lists are numbered keys in
 * sections of their own, which the writers erase first so entries from a longer earlier list do
 * not linger.
 */
#include "shell/AppSettings.h"

#include "foundation/IniFileUtils.h"
#include "foundation/WindowBounds.h"

#include <QFileInfo>

namespace {

// Section names; the trailing underscore keeps Dictionaries_, Form_ and Printer_ apart from the
// members Dictionaries, Form and Printer used in the same methods.
const QString Config = QStringLiteral("Config");
const QString Projects = QStringLiteral("Projects");
const QString Dictionaries_ = QStringLiteral("Dictionaries");
const QString Form_ = QStringLiteral("Form");
const QString Printer_ = QStringLiteral("Printer");
const QString FileSearch = QStringLiteral("FileSearch");
const QString AnchorList = QStringLiteral("AnchorList");
const QString MailtoList = QStringLiteral("MailtoList");

// MaxProjects caps the project list both when read and when written; MaxHistory caps each numbered
// history list.
constexpr int MaxProjects = 100;
constexpr int MaxHistory = 20;

// Zero-pads to at least two digits for key names: 3 gives "03", so the key becomes "Name03"; 12
// stays "12" and 100 is written as "100".
QString TwoDigits(int i) {
    return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

} // namespace

// Fills at most sixteen slots from the comma-separated parts in order; a part that ParseInteger
// rejects leaves its slot at 0, and parts after the sixteenth are ignored.
std::array<TColorInt, 16> ParseCustomColors(const QString& text) {
    std::array<TColorInt, 16> colors{};
    const QStringList parts = text.split(u',');
    for (int i = 0; i < parts.size() && i < 16; ++i) {
        int v = 0;
        if (TUnicodeIniFile::ParseInteger(parts[i], v)) colors[static_cast<size_t>(i)] = v;
    }
    return colors;
}

// Each colour becomes '$' plus uppercase hex, padded to at least three digits, joined by commas:
// 255 gives "$0FF" and 0x1A2B3C gives "$1A2B3C".
QString FormatCustomColors(const std::array<TColorInt, 16>& colors) {
    QStringList parts;
    for (TColorInt c : colors)
        parts << u'$' + QStringLiteral("%1")
                            .arg(static_cast<uint32_t>(c), 3, 16, QLatin1Char('0'))
                            .toUpper();
    return parts.join(u',');
}

// The presets are written in the format FormatCustomColors produces and go through the same parser
// as stored colours.
std::array<TColorInt, 16> TAppSettings::DefaultCustomColors() {
    return ParseCustomColors(
        QStringLiteral("$B8FFFF,$B8B8FF,$98B8FF,$68B8FF,$B0FFB0,$FFB890,$FFB070,$D09898,"
                       "$003080,$0050B0,$006000,$208000,$804000,$705000,$780000,$580058"));
}

// Tries keys prefix0 to prefix(maxCount-1) and keeps only non-empty values, so gaps close up: with
// History0 and History2 set, the list has two entries.
QStringList ReadNumberedList(const TUnicodeIniFile& ini, const QString& section,
                             const QString& prefix, int maxCount) {
    QStringList list;
    for (int i = 0; i < maxCount; ++i) {
        const QString v = ini.ReadString(section, prefix + QString::number(i), QString());
        if (!v.isEmpty()) list << v;
    }
    return list;
}

// Writes at most maxCount entries as prefix0, prefix1, and so on. eraseFirst must be false for a
// second list sharing a section, or erasing would remove the list written just before.
void WriteNumberedList(TUnicodeIniFile& ini, const QString& section, const QString& prefix,
                       const QStringList& list, int maxCount, bool eraseFirst) {
    if (eraseFirst) ini.EraseSection(section);
    for (int i = 0; i < list.size() && i < maxCount; ++i)
        ini.WriteString(section, prefix + QString::number(i), list[i]);
}

// Begins from the struct's member defaults. Each file type from ftHtml to ftText gets its default
// edit properties for the window colour, and a fresh gutter. DecimalComma is on unless the UI
// language is English.
TAppSettings TAppSettings::Defaults(const TEnvironment& env) {
    TAppSettings s;
    s.DictionaryLanguage = env.SystemLanguageId;
    s.CustomColors = DefaultCustomColors();
    s.DecimalComma = !env.UiLanguageIsEnglish;
    for (int t = ftHtml; t <= ftText; ++t) {
        s.EditProps[static_cast<size_t>(t)] =
            DefaultEditProperties(static_cast<TFileTypes>(t), env.WindowColor);
        s.Gutters[static_cast<size_t>(t)] = TSynGutterProperties{};
    }
    return s;
}

// Resetting to Defaults first means no value survives from an earlier Read; each Read* call below
// then uses the current field as its fallback.
void TAppSettings::Read(const TUnicodeIniFile& ini, const TEnvironment& env) {
    *this = Defaults(env);

    StdPath = ini.ReadString(Config, QStringLiteral("StdPath"), StdPath);
    HtmlHelp = ini.ReadInteger(Config, QStringLiteral("HTMLHelp"), HtmlHelp);
    // HtmlHelp outside hhOff..hhWiki is reset to hhOff.
    if (HtmlHelp < hhOff || HtmlHelp > hhWiki) HtmlHelp = hhOff;
    HtmlRefPath = ini.ReadString(Config, QStringLiteral("HTMLRefPath"), HtmlRefPath);
    EdgeBrowser = ini.ReadBool(Config, QStringLiteral("EdgeBrowser"), EdgeBrowser);
    ExternalBrowser = ini.ReadString(Config, QStringLiteral("ExternalBrowser"), ExternalBrowser);
    DictionaryLanguage =
        ini.ReadInteger(Config, QStringLiteral("DictionaryLanguage"), DictionaryLanguage);
    FindText = ini.ReadString(Config, QStringLiteral("FindText"), FindText);
    ReplaceText = ini.ReadString(Config, QStringLiteral("ReplaceText"), ReplaceText);
    // Only replaced when the key exists, so a file without it keeps the default colours instead of
    // parsing an empty string.
    if (ini.ValueExists(Config, QStringLiteral("CustomColors")))
        CustomColors =
            ParseCustomColors(ini.ReadString(Config, QStringLiteral("CustomColors"), QString()));
    Toolbar = ini.ReadBool(Config, QStringLiteral("Toolbar"), Toolbar);
    UseLogFile = ini.ReadBool(Config, QStringLiteral("UseLogFile"), UseLogFile);
    AutoSave = ini.ReadInteger(Config, QStringLiteral("AutoSave"), AutoSave);
    // AutoSave outside 0..99 becomes 5.
    if (AutoSave < 0 || AutoSave > 99) AutoSave = 5;
    FileSizeFormat = ini.ReadBool(Config, QStringLiteral("FileSizeFormat"), FileSizeFormat);
    DecimalComma = ini.ReadBool(Config, QStringLiteral("DecimalComma"), DecimalComma);
    PrinterName = ini.ReadString(Config, QStringLiteral("Printer"), PrinterName);

    // Count is capped at MaxProjects. Names that are empty or whose file no longer exists are
    // dropped, so ProjectFiles can be shorter than Count. ActiveProject is taken as stored, -1
    // when missing, without checking it against the list.
    const int projectCount =
        std::min(ini.ReadInteger(Projects, QStringLiteral("Count"), 0), MaxProjects);
    ActiveProject = ini.ReadInteger(Projects, QStringLiteral("Active"), -1);
    for (int i = 0; i < projectCount; ++i) {
        const QString name =
            ini.ReadString(Projects, QStringLiteral("Name") + TwoDigits(i), QString());
        if (!name.isEmpty() && QFileInfo::exists(name)) ProjectFiles << name;
    }

    // At most 100 ids are read. Ids of zero or below, including missing keys that read as 0, are
    // skipped.
    const int dictCount = ini.ReadInteger(Dictionaries_, QStringLiteral("Count"), 0);
    for (int i = 0; i < dictCount && i < 100; ++i) {
        const int id = ini.ReadInteger(Dictionaries_, QStringLiteral("Name") + TwoDigits(i), 0);
        if (id > 0) Dictionaries.push_back(id);
    }

    // The current form rectangle, still the default here, is the fallback that WindowBounds::Read
    // gets.
    const QRect bounds =
        WindowBounds::Read(ini, Form_, QRect(Form.Left, Form.Top, Form.Width, Form.Height));
    Form.Left = bounds.x();
    Form.Top = bounds.y();
    Form.Width = bounds.width();
    Form.Height = bounds.height();
    Form.State = ini.ReadInteger(Form_, QStringLiteral("State"), Form.State);
    // State outside 0..2 becomes 0.
    if (Form.State < 0 || Form.State > 2) Form.State = 0;
    Form.NavSplit = ini.ReadInteger(Form_, QStringLiteral("NavSplit"), Form.NavSplit);
    Form.MacroSplit = ini.ReadInteger(Form_, QStringLiteral("MacroSplit"), Form.MacroSplit);
    Form.EditSplit = ini.ReadInteger(Form_, QStringLiteral("EditSplit"), Form.EditSplit);
    // An EditSplit below 100 is replaced with 200.
    if (Form.EditSplit < 100) Form.EditSplit = 200;
    Form.FormSplit = ini.ReadInteger(Form_, QStringLiteral("FormSplit"), Form.FormSplit);

    // Each file type has its own section, named by FileTypeSection, with the same keys that Write
    // uses.
    for (int t = ftHtml; t <= ftText; ++t) {
        const QString sec = FileTypeSection(static_cast<TFileTypes>(t));
        TSynEditProperties& p = EditProps[static_cast<size_t>(t)];
        TSynGutterProperties& g = Gutters[static_cast<size_t>(t)];
        p.Highlight = ini.ReadBool(sec, QStringLiteral("Highlight"), p.Highlight);
        p.Types = ini.ReadString(sec, QStringLiteral("Types"), p.Types);
        p.Font.Name = ini.ReadString(sec, QStringLiteral("Font"), p.Font.Name);
        p.Font.Size = ini.ReadInteger(sec, QStringLiteral("FontSize"), p.Font.Size);
        // A font size below 1 becomes 10; the style keeps only its low four bits, e.g. 0x13
        // becomes 0x03.
        if (p.Font.Size < 1) p.Font.Size = 10;
        p.Font.Style = ini.ReadInteger(sec, QStringLiteral("Fontstyle"), p.Font.Style) & 0x0F;
        p.BgColor = ini.ReadInteger(sec, QStringLiteral("BackgroundColor"), p.BgColor);
        p.TabWidth = ini.ReadInteger(sec, QStringLiteral("TabWidth"), p.TabWidth);
        // A tab width below 1 becomes 2.
        if (p.TabWidth < 1) p.TabWidth = 2;
        p.RightEdge = ini.ReadInteger(sec, QStringLiteral("RightEdge"), p.RightEdge);
        // Options is stored as a signed integer; casting back to uint32_t restores the same bit
        // pattern, so high bits survive the round trip.
        p.Options = static_cast<uint32_t>(
            ini.ReadInteger(sec, QStringLiteral("Options"), static_cast<int>(p.Options)));
        g.Visible = ini.ReadBool(sec, QStringLiteral("Gutter"), g.Visible);
        g.ShowLineNumbers = ini.ReadBool(sec, QStringLiteral("LineNumbers"), g.ShowLineNumbers);
        g.DigitCount = ini.ReadInteger(sec, QStringLiteral("Digits"), g.DigitCount);
        g.LeadingZeros = ini.ReadBool(sec, QStringLiteral("LeadingZeroes"), g.LeadingZeros);
    }

    Printer.Orientation =
        ini.ReadInteger(Printer_, QStringLiteral("Orientation"), Printer.Orientation);
    // Orientation outside 0..1 becomes 1.
    if (Printer.Orientation < 0 || Printer.Orientation > 1) Printer.Orientation = 1;
    Printer.HeadLine = ini.ReadInteger(Printer_, QStringLiteral("HeadLine"), Printer.HeadLine);
    Printer.Color = ini.ReadBool(Printer_, QStringLiteral("Color"), Printer.Color);
    Printer.Highlight = ini.ReadBool(Printer_, QStringLiteral("Highlight"), Printer.Highlight);
    Printer.LineNumbers =
        ini.ReadBool(Printer_, QStringLiteral("LineNumbers"), Printer.LineNumbers);
    Printer.Wrap = ini.ReadBool(Printer_, QStringLiteral("Wrap"), Printer.Wrap);
    Printer.LeftMargin =
        ini.ReadInteger(Printer_, QStringLiteral("LeftMargin"), Printer.LeftMargin);
    Printer.RightMargin =
        ini.ReadInteger(Printer_, QStringLiteral("RightMargin"), Printer.RightMargin);
    Printer.TopMargin = ini.ReadInteger(Printer_, QStringLiteral("TopMargin"), Printer.TopMargin);
    Printer.BottomMargin =
        ini.ReadInteger(Printer_, QStringLiteral("BottomMargin"), Printer.BottomMargin);
    Printer.Gutter = ini.ReadInteger(Printer_, QStringLiteral("Gutter"), Printer.Gutter);
    Printer.Mirror = ini.ReadBool(Printer_, QStringLiteral("Mirror"), Printer.Mirror);

    FileReplace = ini.ReadBool(FileSearch, QStringLiteral("FileReplace"), FileReplace);

    // Names and addresses share MailtoList and differ only by key prefix; each list is capped at
    // MaxHistory.
    AnchorHistory = ReadNumberedList(ini, AnchorList, QStringLiteral("History"), MaxHistory);
    MailNames = ReadNumberedList(ini, MailtoList, QStringLiteral("Name"), MaxHistory);
    MailAddresses = ReadNumberedList(ini, MailtoList, QStringLiteral("Address"), MaxHistory);
}

// Values are written without range checks; Read corrects out-of-range ones on the next load.
void TAppSettings::Write(TUnicodeIniFile& ini, bool formIsNormal) const {
    ini.WriteString(Config, QStringLiteral("StdPath"), StdPath);
    ini.WriteInteger(Config, QStringLiteral("HTMLHelp"), HtmlHelp);
    ini.WriteString(Config, QStringLiteral("HTMLRefPath"), HtmlRefPath);
    ini.WriteBool(Config, QStringLiteral("EdgeBrowser"), EdgeBrowser);
    ini.WriteString(Config, QStringLiteral("ExternalBrowser"), ExternalBrowser);
    ini.WriteInteger(Config, QStringLiteral("DictionaryLanguage"), DictionaryLanguage);
    ini.WriteString(Config, QStringLiteral("FindText"), FindText);
    ini.WriteString(Config, QStringLiteral("ReplaceText"), ReplaceText);
    ini.WriteString(Config, QStringLiteral("CustomColors"), FormatCustomColors(CustomColors));
    ini.WriteBool(Config, QStringLiteral("Toolbar"), Toolbar);
    ini.WriteBool(Config, QStringLiteral("UseLogFile"), UseLogFile);
    ini.WriteInteger(Config, QStringLiteral("AutoSave"), AutoSave);
    ini.WriteBool(Config, QStringLiteral("FileSizeFormat"), FileSizeFormat);
    ini.WriteBool(Config, QStringLiteral("DecimalComma"), DecimalComma);

    WriteProjects(ini);

    // The section is erased so ids from a longer earlier list do not remain; Count is the list's
    // full size.
    ini.EraseSection(Dictionaries_);
    ini.WriteInteger(Dictionaries_, QStringLiteral("Count"), static_cast<int>(Dictionaries.size()));
    for (size_t i = 0; i < Dictionaries.size(); ++i)
        ini.WriteInteger(Dictionaries_, QStringLiteral("Name") + TwoDigits(static_cast<int>(i)),
                         Dictionaries[i]);

    // Bounds are written only when formIsNormal is true; otherwise the keys stored earlier stay in
    // the file.
    if (formIsNormal)
        WindowBounds::Write(ini, Form_, QRect(Form.Left, Form.Top, Form.Width, Form.Height));
    ini.WriteInteger(Form_, QStringLiteral("State"), Form.State);
    ini.WriteInteger(Form_, QStringLiteral("NavSplit"), Form.NavSplit);
    ini.WriteInteger(Form_, QStringLiteral("FormSplit"), Form.FormSplit);
    ini.WriteInteger(Form_, QStringLiteral("MacroSplit"), Form.MacroSplit);
    ini.WriteInteger(Form_, QStringLiteral("EditSplit"), Form.EditSplit);

    for (int t = ftHtml; t <= ftText; ++t) {
        const QString sec = FileTypeSection(static_cast<TFileTypes>(t));
        const TSynEditProperties& p = EditProps[static_cast<size_t>(t)];
        const TSynGutterProperties& g = Gutters[static_cast<size_t>(t)];
        ini.WriteBool(sec, QStringLiteral("Highlight"), p.Highlight);
        ini.WriteString(sec, QStringLiteral("Types"), p.Types);
        ini.WriteString(sec, QStringLiteral("Font"), p.Font.Name);
        ini.WriteInteger(sec, QStringLiteral("FontSize"), p.Font.Size);
        ini.WriteInteger(sec, QStringLiteral("Fontstyle"), p.Font.Style);
        ini.WriteInteger(sec, QStringLiteral("BackgroundColor"), p.BgColor);
        ini.WriteInteger(sec, QStringLiteral("TabWidth"), p.TabWidth);
        ini.WriteInteger(sec, QStringLiteral("RightEdge"), p.RightEdge);
        ini.WriteInteger(sec, QStringLiteral("Options"), static_cast<int>(p.Options));
        ini.WriteBool(sec, QStringLiteral("Gutter"), g.Visible);
        ini.WriteBool(sec, QStringLiteral("LineNumbers"), g.ShowLineNumbers);
        ini.WriteInteger(sec, QStringLiteral("Digits"), g.DigitCount);
        ini.WriteBool(sec, QStringLiteral("LeadingZeroes"), g.LeadingZeros);
    }
    // The printer name sits in Config under "Printer", not in the Printer section, matching where
    // Read looks for it.
    ini.WriteString(Config, QStringLiteral("Printer"), PrinterName);
    ini.WriteInteger(Printer_, QStringLiteral("Orientation"), Printer.Orientation);
    ini.WriteInteger(Printer_, QStringLiteral("HeadLine"), Printer.HeadLine);

    ini.WriteBool(Printer_, QStringLiteral("Color"), Printer.Color);
    ini.WriteBool(Printer_, QStringLiteral("Highlight"), Printer.Highlight);
    ini.WriteBool(Printer_, QStringLiteral("LineNumbers"), Printer.LineNumbers);
    ini.WriteBool(Printer_, QStringLiteral("Wrap"), Printer.Wrap);
    ini.WriteInteger(Printer_, QStringLiteral("LeftMargin"), Printer.LeftMargin);
    ini.WriteInteger(Printer_, QStringLiteral("RightMargin"), Printer.RightMargin);
    ini.WriteInteger(Printer_, QStringLiteral("TopMargin"), Printer.TopMargin);
    ini.WriteInteger(Printer_, QStringLiteral("BottomMargin"), Printer.BottomMargin);
    ini.WriteInteger(Printer_, QStringLiteral("Gutter"), Printer.Gutter);
    ini.WriteBool(Printer_, QStringLiteral("Mirror"), Printer.Mirror);

    ini.WriteBool(FileSearch, QStringLiteral("FileReplace"), FileReplace);

    // MailtoList is erased only with the names; the addresses call passes false so the names
    // written just before survive.
    WriteNumberedList(ini, AnchorList, QStringLiteral("History"), AnchorHistory, MaxHistory, true);
    WriteNumberedList(ini, MailtoList, QStringLiteral("Name"), MailNames, MaxHistory, true);
    WriteNumberedList(ini, MailtoList, QStringLiteral("Address"), MailAddresses, MaxHistory, false);
}

// StdPath is written here as well, so saving only the projects also keeps the standard path
// current.
void TAppSettings::WriteProjects(TUnicodeIniFile& ini) const {
    ini.WriteString(Config, QStringLiteral("StdPath"), StdPath);
    ini.EraseSection(Projects);
    // Count is capped like the loop below, so it matches the number of Name keys written; Active
    // is written as is.
    ini.WriteInteger(Projects, QStringLiteral("Count"),
                     static_cast<int>(std::min<qsizetype>(ProjectFiles.size(), MaxProjects)));
    ini.WriteInteger(Projects, QStringLiteral("Active"), ActiveProject);
    for (int i = 0; i < ProjectFiles.size() && i < MaxProjects; ++i)
        ini.WriteString(Projects, QStringLiteral("Name") + TwoDigits(i), ProjectFiles[i]);
}
