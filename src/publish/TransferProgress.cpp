/*
 * Turns byte counts into readable sizes and tracks the progress of a whole run. Start sets the
 * totals and start time, FileHandled adds each finished file and SetCurrent the file under way.
 * Bytes done include skipped files and the current file, but the time left uses only bytes really
 * sent plus the current file, so skipped files raise the percentage without speeding up the
 * estimate.
 */
#include "publish/TransferProgress.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/UiLocale.h"

#include <algorithm>
#include <cmath>

QString TransferSizeText(int64_t bytes) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // This stops below 1024 or at TB: 1536 gives "1.5 KB", and 1023 stays an integer, "1023 B".
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    if (unit == 0) return QStringLiteral("%1 B").arg(bytes);
    return Gettext::UiLocale().toString(value, 'f', 1) + u' ' + QLatin1String(units[unit]);
}

void TOverallProgress::Start(int files, int64_t bytes, int64_t nowMs) {
    Clear();
    // Zero files leave Active false, so FileHandled, SecondsLeft and the status window's totals do
    // nothing.
    FFiles = std::max(0, files);
    FBytes = std::max<int64_t>(0, bytes);
    FStartMs = nowMs;
}

void TOverallProgress::FileHandled(int64_t bytes, bool sent) {
    if (!Active()) return;
    // Counts are capped at the totals, so extra files never push past 100%; negative sizes count
    // as zero.
    FFilesDone = std::min(FFiles, FFilesDone + 1);
    FBytesDone = std::min(FBytes, FBytesDone + std::max<int64_t>(0, bytes));
    if (sent) FSent += std::max<int64_t>(0, bytes);
    FCurrent = 0;
}

int TOverallProgress::Percent() const {
    // 30 of 120 bytes gives 25; with no byte total, 1 of 3 files gives 33.
    if (FBytes > 0) return static_cast<int>(std::min<int64_t>(100, BytesDone() * 100 / FBytes));
    return FFiles > 0 ? FFilesDone * 100 / FFiles : 0;
}

int64_t TOverallProgress::SecondsLeft(int64_t nowMs) const {
    const int64_t elapsed = nowMs - FStartMs;
    const int64_t sent = FSent + FCurrent;
    // There is no estimate in the first second or before anything was sent.
    if (!Active() || elapsed < 1000 || sent <= 0) return -1;
    const int64_t left = std::max<int64_t>(0, FBytes - BytesDone());
    // 600 bytes left, 2000 ms elapsed and 400 sent give ceil(3.0) = 3 seconds.
    return static_cast<int64_t>(
        std::ceil(static_cast<double>(left) * static_cast<double>(elapsed) / sent / 1000.0));
}

QString TOverallProgress::Text() const {
    return FormatSafe(
        TrD(DomainDialogs, "%d of %d files, %s of %s"),
        {FFilesDone, FFiles, TransferSizeText(BytesDone()), TransferSizeText(FBytes)});
}

QString TOverallProgress::TimeLeftText(int64_t seconds) {
    if (seconds < 0) return QString();
    // Hours appear only when nonzero: 65 seconds gives "1:05", and 3725 gives "1:02:05".
    const int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString time = h > 0 ? QStringLiteral("%1:%2:%3")
                                     .arg(h)
                                     .arg(m, 2, 10, QLatin1Char('0'))
                                     .arg(s, 2, 10, QLatin1Char('0'))
                               : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    return FormatSafe(TrD(DomainDialogs, "Time left: %s"), {time});
}
