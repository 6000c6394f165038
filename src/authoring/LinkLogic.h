#pragma once

#include "foundation/Types.h"

#include <QString>
#include <QStringList>
#include <array>

// The rules of the link, image, mail and anchor commands that need no window:
// what counts as an address, how chosen files are written, and the tag texts.
namespace LinkLogic {

// History sizes of the dialogs.
inline constexpr int UrlHistorySize = 15;
inline constexpr int LinkHistorySize = 25;
inline constexpr int ImageHistorySize = 25;
inline constexpr int MailHistorySize = 20;

// A text that starts with one of the recognised schemes (letter case
// ignored) is an address, not a local file.
bool IsAddress(const QString& text);
// The schemes whose images are fetched and measured.
bool IsWebAddress(const QString& text);

// A chosen file as a link from `folder`: relative, '/' between folders, in
// the letter case `mode` asks for. Addresses and texts already relative stay
// as they are (apart from '\' becoming '/').
QString MakeRelativeLink(const QString& file, const QString& folder, TTextChange mode = tcNone);

// The list "Target:": "<none>" and four windows, and the values they write.
inline constexpr int TargetCount = 5;
QStringList TargetCaptions();   // translated
QString TargetValue(int index); // "" for 0 and outside the list
int TargetIndex(const QString& value);

// The value of attribute `name` in an attribute text (" title=\"x\""): the
// text between the first two double quotes after "name=", trimmed when asked;
// empty when the attribute is missing. Names are matched whole, letter case
// ignored.
QString AttributeValue(const QString& attributes, const QString& name, bool trimmed = false);

// Title and target of a link, and the attribute text they make.
struct TRefAttributes {
    QString Title;
    int Target = 0; // index into TargetCaptions()
};
TRefAttributes ParseRefAttributes(const QString& attributes);
QString BuildRefAttributes(const TRefAttributes& ref);

// The image dialog's fields.
inline constexpr int AlignCount = 6; // "<none>" and five values
QStringList AlignCaptions();         // translated
QString AlignValue(int index);       // "" for 0
int AlignIndex(const QString& value);

struct TImageAttributes {
    QString Alt;
    QString Title;
    QString Width;
    QString Height;
    int Align = 0;  // index into AlignCaptions()
    int Border = 0; // -1: none written
    int HSpace = 0;
    int VSpace = 0;
    QString UseMap; // kept from the incoming attributes, written back unchanged
    QString OnClick;
    bool HasUseMap = false;
    bool HasOnClick = false;
};
TImageAttributes ParseImageAttributes(const QString& attributes);
// alt, title, width, height, align, border, hspace, vspace, usemap, onclick.
QString BuildImageAttributes(const TImageAttributes& image);
// Choosing "left" or "right" while the horizontal spacing is 0 sets it to 5.
int SpacingForAlign(int alignIndex, int hspace);

// The mail address dialog: an address split at its first '@' and joined again.
struct TMailParts {
    QString Name;
    QString Base; // with its '@'
};
TMailParts SplitMailAddress(const QString& address);
QString JoinMailAddress(const QString& name, const QString& base);
// Moves `text` to the top of `list` (inserted when new), at most `maxLen` entries.
void MoveToTop(QStringList& list, const QString& text, int maxLen = MailHistorySize);

// What a command writes, and where the caret ends relative to its end.
struct TInsertion {
    QString Text;
    int CaretShift = 0;
};
TInsertion LinkTag(const QString& address, const QString& attributes, const QString& linkText);
TInsertion MailtoTag(const QString& address, const QString& linkText);
QString ImageTag(const QString& image, const QString& attributes);

// A stored file filter "description|*.a;*.b|description|*.c" as the file
// chooser's filters ("description (*.a *.b)"), and the filter whose masks
// take `fileName` (0 when none does).
QStringList ChooserFilters(const QString& filter);
int FilterIndexFor(const QString& filter, const QString& fileName);
// The URL dialog's filter before the user changes it.
QString DefaultUrlFilter();

// A file a link points at ("page.html#part" gives "page.html").
QString FilePart(const QString& link);

} // namespace LinkLogic
