/*
 * Converts between the stored virtual-key form and Qt's key codes, formats combinations as text,
 * and reads and writes strokes in the little-endian layout format. Letters and digits keep their
 * codes in both forms and function keys convert by offset. Every other key goes through one table
 * searched linearly in both directions, so for a Qt key listed twice the reverse lookup gives the
 * first pair. The single-value shortcut puts the modifiers at its own bit positions.
 */
#include "keyboard/ShKeyCodes.h"

#include <QByteArray>
#include <QHash>
#include <Qt>

namespace {

struct TPair {
    uint16_t Vk;
    int Qt;
};

// Keys whose virtual-key code is not their character.
const TPair Table[] = {
    {0x08, Qt::Key_Backspace},   {0x09, Qt::Key_Tab},       {0x0C, Qt::Key_Clear},
    {0x0D, Qt::Key_Return},      {0x13, Qt::Key_Pause},     {0x14, Qt::Key_CapsLock},
    {0x1B, Qt::Key_Escape},      {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},    {0x23, Qt::Key_End},       {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},        {0x26, Qt::Key_Up},        {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},        {0x2C, Qt::Key_Print},     {0x2D, Qt::Key_Insert},
    {0x2E, Qt::Key_Delete},      {0x2F, Qt::Key_Help},      {0x5D, Qt::Key_Menu},
    {0xBD, Qt::Key_Minus},       {0x6A, Qt::Key_Asterisk},  {0x6B, Qt::Key_Plus},
    {0x6D, Qt::Key_Minus},       {0x6F, Qt::Key_Slash},     {0x90, Qt::Key_NumLock},
    {0x91, Qt::Key_ScrollLock},  {0xA6, Qt::Key_Back},      {0xA7, Qt::Key_Forward},
    {0xBA, Qt::Key_Semicolon},   {0xBB, Qt::Key_Equal},     {0xBC, Qt::Key_Comma},
    {0xBE, Qt::Key_Period},      {0xBF, Qt::Key_Question},  {0xC0, Qt::Key_QuoteLeft},
    {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight},
    {0xDE, Qt::Key_Apostrophe},
};

} // namespace

namespace KeyCodes {

int QtKeyFromVk(uint16_t vk) {
    // Qt::Key_0..Key_9 and Key_A..Key_Z have the ASCII codes of their characters, the same values
    // as these virtual keys, so they pass through unchanged.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
    // There are 24 function keys. For example, 0x72 gives Qt::Key_F1 + 2, that is F3.
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
    // Pad digits become the Qt digit keys, and VkFromQtKey turns those into '0'..'9'. A pad digit
    // converted there and back therefore returns as its main-row digit.
    if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + (vk - 0x60); // numeric pad digits
    for (const TPair& p : Table)
        if (p.Vk == vk) return p.Qt;
    return 0;
}

uint16_t VkFromQtKey(int qtKey) {
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<uint16_t>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<uint16_t>(0x70 + (qtKey - Qt::Key_F1));
    // These Qt keys have no table row of their own and share another key's code. Enter shares
    // Return's, Backtab shares Tab's, and Less, Greater and Underscore share the comma, period and
    // minus keys.
    if (qtKey == Qt::Key_Enter) return 0x0D;
    if (qtKey == Qt::Key_Backtab) return 0x09;
    if (qtKey == Qt::Key_Less) return 0xBC;    // shifted comma on most layouts
    if (qtKey == Qt::Key_Greater) return 0xBE; // shifted period
    if (qtKey == Qt::Key_Underscore) return 0xBD;
    // Key_Minus appears in two rows, and the first one, 0xBD, is the one found.
    for (const TPair& p : Table)
        if (p.Qt == qtKey) return p.Vk;
    return 0;
}

int QtCombination(uint16_t key, uint16_t shift) {
    if (key == 0) return 0;
    const int qtKey = QtKeyFromVk(key);
    if (qtKey == 0) return 0;
    int mods = 0;
    if (shift & ssShift) mods |= Qt::ShiftModifier;
    if (shift & ssCtrl) mods |= Qt::ControlModifier;
    if (shift & ssAlt) mods |= Qt::AltModifier;
    return qtKey | mods;
}

bool FromQtCombination(int combination, uint16_t& key, uint16_t& shift) {
    // Everything outside the modifier mask is the key. For example, Ctrl+Shift+S gives Key_S
    // together with the ssCtrl and ssShift bits.
    const int qtKey = combination & ~int(Qt::KeyboardModifierMask);
    key = VkFromQtKey(qtKey);
    shift = 0;
    if (combination & Qt::ShiftModifier) shift |= ssShift;
    if (combination & Qt::ControlModifier) shift |= ssCtrl;
    if (combination & Qt::AltModifier) shift |= ssAlt;
    // Qt reports Shift+Tab as Backtab, which maps to Tab. Setting ssShift here keeps the Shift
    // that this key implies, whether or not the modifier bit came with it.
    if (qtKey == Qt::Key_Backtab) shift |= ssShift;
    return key != 0;
}

uint16_t ShortCut(uint16_t key, uint16_t shift) {
    if (key == 0) return 0;
    // Only the low byte of the key is kept. Example: 'S' (0x53) with Ctrl gives 0x4053, and
    // ShortCutToKey turns that back into 'S' with ssCtrl.
    uint16_t v = key & 0xFF;
    if (shift & ssShift) v |= 0x2000;
    if (shift & ssCtrl) v |= 0x4000;
    if (shift & ssAlt) v |= 0x8000;
    return v;
}

void ShortCutToKey(uint16_t shortCut, uint16_t& key, uint16_t& shift) {
    key = shortCut & 0xFF;
    shift = 0;
    if (shortCut & 0x2000) shift |= ssShift;
    if (shortCut & 0x4000) shift |= ssCtrl;
    if (shortCut & 0x8000) shift |= ssAlt;
}

QString CombinationText(uint16_t key, uint16_t shift) {
    if (key == 0) return QString();
    QString text;
    if (shift & ssCtrl) text += QStringLiteral("Ctrl+");
    if (shift & ssAlt) text += QStringLiteral("Alt+");
    if (shift & ssShift) text += QStringLiteral("Shift+");
    const int qtKey = QtKeyFromVk(key);
    static const QHash<int, QString> names = {
        {Qt::Key_Backspace, QStringLiteral("Backspace")},
        {Qt::Key_Tab, QStringLiteral("Tab")},
        {Qt::Key_Return, QStringLiteral("Return")},
        {Qt::Key_Escape, QStringLiteral("Esc")},
        {Qt::Key_Space, QStringLiteral("Space")},
        {Qt::Key_PageUp, QStringLiteral("PgUp")},
        {Qt::Key_PageDown, QStringLiteral("PgDown")},
        {Qt::Key_End, QStringLiteral("End")},
        {Qt::Key_Home, QStringLiteral("Home")},
        {Qt::Key_Left, QStringLiteral("Left")},
        {Qt::Key_Up, QStringLiteral("Up")},
        {Qt::Key_Right, QStringLiteral("Right")},
        {Qt::Key_Down, QStringLiteral("Down")},
        {Qt::Key_Insert, QStringLiteral("Ins")},
        {Qt::Key_Delete, QStringLiteral("Del")},
        {Qt::Key_Pause, QStringLiteral("Pause")},
        {Qt::Key_Print, QStringLiteral("Print")},
        {Qt::Key_Menu, QStringLiteral("Menu")},
        {Qt::Key_Back, QStringLiteral("Back")},
        {Qt::Key_Forward, QStringLiteral("Forward")},
        {Qt::Key_CapsLock, QStringLiteral("CapsLock")},
        {Qt::Key_NumLock, QStringLiteral("NumLock")},
        {Qt::Key_ScrollLock, QStringLiteral("ScrollLock")},
        {Qt::Key_Help, QStringLiteral("Help")},
        {Qt::Key_Clear, QStringLiteral("Clear")},
    };
    // Function keys are numbered and named keys come from the map. Other keys below 0x10000 appear
    // as their character, and the rest, including codes without a Qt key, appear as '#' plus the
    // virtual-key number. Example: key 0x72 with ssCtrl | ssShift gives "Ctrl+Shift+F3".
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        text += u'F' + QString::number(qtKey - Qt::Key_F1 + 1);
    else if (names.contains(qtKey))
        text += names.value(qtKey);
    else if (qtKey > 0 && qtKey < 0x10000)
        text += QChar(qtKey);
    else
        text += QStringLiteral("#%1").arg(key);
    return text;
}

bool DesktopTakes(uint16_t key, uint16_t shift) {
    // Each test compares the whole modifier set, so a combination with one more modifier, such as
    // Ctrl+Alt+Shift+L, is not matched by the Ctrl+Alt rule.
    if (shift == (ssCtrl | ssAlt)) {
        if (key == 'L' || key == 'D' || key == 'T' || key == VK_DELETE || key == VK_BACK)
            return true;
        if (key >= VK_LEFT && key <= VK_DOWN) return true;
        if (key >= 0x70 && key <= 0x7B) return true; // Ctrl+Alt+F1 .. F12: consoles
    }
    if (shift == (ssCtrl | ssAlt | ssShift) && key >= VK_LEFT && key <= VK_DOWN) return true;
    if (shift == ssAlt && (key == VK_TAB || key == 0x73 /* F4 */ || key == 0x71 /* F2 */))
        return true;
    return false;
}

QByteArray Serialize(const TKeyStrokes& strokes) {
    QByteArray out;
    // The count comes first. Then each stroke writes Key, Shift, Key2, Shift2 and Command, each as
    // two bytes with the low byte first, so one stroke makes a 14-byte file.
    out.reserve(4 + 10 * static_cast<qsizetype>(strokes.size()));
    const auto n = static_cast<uint32_t>(strokes.size());
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((n >> (8 * i)) & 0xFF));
    auto put16 = [&out](uint16_t v) {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>(v >> 8));
    };
    for (const TKeyStroke& k : strokes) {
        put16(k.Key);
        put16(k.Shift);
        put16(k.Key2);
        put16(k.Shift2);
        put16(k.Command);
    }
    return out;
}

bool Deserialize(const QByteArray& data, TKeyStrokes& strokes) {
    if (data.size() < 4) return false;
    auto byte = [&data](qsizetype i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(data[i]));
    };
    const auto n =
        static_cast<int32_t>(byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24));
    // The count is read as signed, so one with the top bit set is refused. The size is checked
    // before reserving, so a damaged count cannot reserve room for strokes the data does not hold.
    if (n < 0 || data.size() != 4 + 10 * static_cast<qsizetype>(n)) return false;
    // The list is cleared only after validation, so on false the caller's strokes are left
    // unchanged.
    strokes.clear();
    strokes.reserve(static_cast<size_t>(n));
    auto get16 = [&](qsizetype i) { return static_cast<uint16_t>(byte(i) | (byte(i + 1) << 8)); };
    for (int i = 0; i < n; ++i) {
        const qsizetype o = 4 + 10 * static_cast<qsizetype>(i);
        strokes.push_back(
            TKeyStroke{get16(o), get16(o + 2), get16(o + 4), get16(o + 6), get16(o + 8)});
    }
    return true;
}

} // namespace KeyCodes
