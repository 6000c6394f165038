#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// Filters texts (file names or extensions) by a list of masks, or by one
// regular expression.
//
// Mask list: masks separated by '|' (the separator can be changed); a mask
// with a leading '!' is negated; a leading '+' on the whole list means every
// mask must match, otherwise one match suffices. Masks know '*', '?' and
// bracketed sets ("[a-c]", "[!x]") and compare without regard to case. An
// empty list means "*".

enum TFilterMode { fmOff, fmInclude, fmExclude };

class EFilterError : public std::runtime_error {
public:
    explicit EFilterError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

class TTextFilter {
public:
    // `isFileFilter`: masks without an extension get ".*", and a mask ending
    // in '.' matches a name without extension. `caseInsensitive` applies to
    // the regular expression (masks always ignore case).
    explicit TTextFilter(bool isFileFilter = false, bool caseInsensitive = true);

    // Mask "*", mask mode, mode off.
    void Reset();
    // Copies mode, regular-expression flag, mask and separator.
    void Assign(const TTextFilter& other);
    // Sets the filter text. An illegal mask list or expression falls back to
    // "*" (resp. ".") and then raises EFilterError ("Illegal mask!",
    // "Illegal regular expression!").
    void SetFilter(const QString& filter);
    bool MatchesFilter(const QString& text) const;

    TFilterMode Mode() const { return FMode; }
    void SetMode(TFilterMode mode) { FMode = mode; }
    bool RegExp() const { return FRegExp; }
    void SetRegExp(bool regExp); // takes effect at the next SetFilter
    bool IsFileFilter() const { return FIsFileFilter; }
    const QString& Mask() const { return FMask; }
    QChar Sep() const { return FSep; }
    void SetSep(QChar sep) { FSep = sep; }

    // Whether a single mask matches (no list syntax); false for an illegal mask.
    static bool MatchesMask(QStringView text, QStringView mask);

private:
    struct TMaskItem {
        QString Mask;
        bool Negated = false;
    };
    bool Compile(const QString& filter);
    bool MatchItem(const TMaskItem& item, const QString& text) const;

    bool FRegExp = false;
    bool FIsFileFilter = false;
    bool FCaseInsensitive = true;
    TFilterMode FMode = fmOff;
    QString FMask = QStringLiteral("*");
    QChar FSep = u'|';
    bool FAllMustMatch = false;
    std::vector<TMaskItem> FItems;
    QRegularExpression FExpression;
};
