#include "tools/FileSearch.h"

#include "common/MsgDialogs.h"
#include "document/TextFile.h"
#include "foundation/AppPaths.h"
#include "foundation/AppVersion.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"
#include "foundation/Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringMatcher>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace FileSearch {

namespace {

// How much text is searched between two looks at the stop flag.
constexpr qsizetype ChunkSize = qsizetype(1) << 20;

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c.unicode() == 0x2028;
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// Lower case of every character, keeping every position: case-insensitive
// matching compares both sides in lower case.
QString LowerSameLength(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            dst[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            if (QChar::requiresSurrogates(lower)) {
                dst[i] = QChar(QChar::highSurrogate(lower));
                dst[i + 1] = QChar(QChar::lowSurrogate(lower));
            } else {
                dst[i] = text[i];
                dst[i + 1] = text[i + 1];
            }
            ++i;
        } else {
            dst[i] = QChar(c).toLower();
        }
    }
    return out;
}

bool HasUnpairedSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

bool CanHold(const QString& text, TSynEncoding encoding) {
    return encoding == seAnsi ? Win1252::CanEncode(text) : !HasUnpairedSurrogate(text);
}

// Lowers ASCII letters eight bytes at a time (the byte loop is the hot spot
// of a case-insensitive search, and the compiler does not vectorise it).
void LowerAscii(const unsigned char* in, unsigned char* out, std::size_t size) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, in + i, 8);
        const uint64_t low7 = w & (0x7F * ones);
        const uint64_t atLeastA = low7 + (0x80 - 'A') * ones;   // high bit: byte >= 'A'
        const uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * ones; // high bit: byte > 'Z'
        const uint64_t upper = atLeastA & ~aboveZ & ~w & (0x80 * ones);
        w |= upper >> 2;
        std::memcpy(out + i, &w, 8);
    }
    for (; i < size; ++i)
        out[i] = static_cast<unsigned char>(
            in[i] | (static_cast<unsigned char>(in[i] - 'A') < 26 ? 0x20 : 0));
}

// Searching for ASCII text without regard to case in UTF-8 or Windows-1252
// bytes: only the Kelvin sign (U+212A) lowers to an ASCII letter ('k') from
// outside ASCII, and Windows-1252 has no such character.
bool MayContainIgnoringCase(const QByteArray& bytes, const TextFile::TDetection& detection,
                            const QString& needle) {
    if (detection.Encoding == seUTF16LE || detection.Encoding == seUTF16BE) return true;
    QByteArray lowNeedle;
    lowNeedle.reserve(needle.size());
    for (QChar c : needle) {
        const char16_t u = c.unicode();
        if (u >= 0x80) return true;
        lowNeedle += static_cast<char>(u >= u'A' && u <= u'Z' ? u + 32 : u);
    }
    const qsizetype skip = std::min<qsizetype>(detection.BomLength, bytes.size());
    const char* data = bytes.constData() + skip;
    const std::size_t size = static_cast<std::size_t>(bytes.size() - skip);
    if (detection.Encoding == seUTF8 && lowNeedle.contains('k') &&
        ::memmem(data, size, "\xE2\x84\xAA", 3))
        return true;
    thread_local std::vector<char> low;
    low.resize(size);
    LowerAscii(reinterpret_cast<const unsigned char*>(data),
               reinterpret_cast<unsigned char*>(low.data()), size);
    return ::memmem(low.data(), size, lowNeedle.constData(),
                    static_cast<std::size_t>(lowNeedle.size())) != nullptr;
}

// False only when the bytes certainly hold no match, so that most files of a
// search never need decoding: a case-sensitive search text must then appear
// as the bytes of its encoding.
bool MayContain(const QByteArray& bytes, const TextFile::TDetection& detection,
                const TSearchOptions& options) {
    const QString& needle = options.SearchText;
    for (QChar c : needle)
        if (c.isSurrogate() || c.unicode() == 0xFFFD) return true; // decoding may make these
    if (options.IgnoreCase) return MayContainIgnoringCase(bytes, detection, needle);
    qsizetype unmappable = 0;
    const QByteArray encoded = TextFile::Encode(needle, detection.Encoding, false, &unmappable);
    if (unmappable > 0) return false;
    const qsizetype skip = std::min<qsizetype>(detection.BomLength, bytes.size());
    return ::memmem(bytes.constData() + skip, static_cast<std::size_t>(bytes.size() - skip),
                    encoded.constData(), static_cast<std::size_t>(encoded.size())) != nullptr;
}

} // namespace

bool IsWordDelimiter(QChar c) {
    const char16_t u = c.unicode();
    return u <= 47 || (u >= 58 && u <= 64) || (u >= 91 && u <= 94) || u == 96 ||
           (u >= 123 && u <= 126) || u == 167 || u == 176 || u == 180 || u == 0x2028;
}

QString EntryText(int line, QStringView lineText, qsizetype matchStart, qsizetype matchLength,
                  int* blanks) {
    QString marked;
    marked.reserve(lineText.size() + 2);
    marked += lineText.first(matchStart);
    marked += u'|';
    marked += lineText.sliced(matchStart, matchLength);
    marked += u'|';
    marked += lineText.sliced(matchStart + matchLength);
    qsizetype begin = 0;
    qsizetype end = marked.size();
    while (begin < end && marked[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && marked[end - 1].unicode() <= 0x20)
        --end;
    if (blanks) *blanks = static_cast<int>(begin);
    QString entry = QString::number(line) + QStringLiteral(": ");
    entry += QStringView(marked).sliced(begin, end - begin);
    return entry;
}

TTextResult SearchText(const QString& text, const TSearchOptions& options, const QString& fileName,
                       const TConfirmFunc& confirm, const std::atomic<bool>* stop) {
    TTextResult result;
    const QString& pattern = options.SearchText;
    const qsizetype len = pattern.size();
    if (len == 0) return result;
    // Lines are searched one by one: a line break never matches.
    for (QChar c : pattern)
        if (IsLineBreak(c)) return result;

    const QString lowered = options.IgnoreCase ? LowerSameLength(text) : QString();
    const QStringView hay = options.IgnoreCase ? QStringView(lowered) : QStringView(text);
    const QStringMatcher matcher(options.IgnoreCase ? LowerSameLength(pattern) : pattern,
                                 Qt::CaseSensitive);
    const QString& replacement = options.ReplaceText;
    const bool replacing = options.Replace;
    const bool asking = replacing && options.Confirm && confirm;
    const qsizetype n = text.size();

    bool allInFile = false;
    QString out;                // replacing: the new text up to `copied`
    qsizetype copied = 0;       // text[0, copied) is in `out`
    qsizetype outLineStart = 0; // where the current line starts in `out`
    qsizetype replacedEnd = -1; // where the last replaced match ended in `text`
    int line = 1;
    qsizetype lineStart = 0;
    qsizetype lineEnd = -1; // end of the current line, once known
    qsizetype counted = 0;  // line breaks before this index are counted
    qsizetype pos = 0;

    auto cancel = [&result] {
        result.Cancelled = true;
        result.Text.clear();
        result.Replaced = 0;
        return result;
    };

    while (pos <= n - len) {
        qsizetype at = -1;
        while (pos <= n - len) {
            const qsizetype end = std::min(n, pos + ChunkSize + len - 1);
            at = matcher.indexIn(hay.first(end), pos);
            if (at >= 0) break;
            pos = end - len + 1;
            if (Stopped(stop)) return cancel();
        }
        if (at < 0) break;
        if (Stopped(stop)) return cancel();

        if (options.WholeWords) {
            bool startOk = at == 0;
            if (!startOk) {
                // After a replacement the text before the match is the replacement's.
                const bool behindReplacement = replacing && at == replacedEnd;
                startOk = behindReplacement ? out.isEmpty() || IsWordDelimiter(out.back())
                                            : IsWordDelimiter(text[at - 1]);
            }
            const bool endOk = at + len >= n || IsWordDelimiter(text[at + len]);
            if (!startOk || !endOk) {
                pos = at + 1;
                continue;
            }
        }

        for (qsizetype i = counted; i < at; ++i) {
            const QChar c = text[i];
            if (c == u'\n' || c.unicode() == 0x2028 ||
                (c == u'\r' && !(i + 1 < n && text[i + 1] == u'\n'))) {
                ++line;
                lineStart = i + 1;
                lineEnd = -1;
            }
        }
        counted = at;
        if (lineEnd < at) {
            lineEnd = at + len;
            while (lineEnd < n && !IsLineBreak(text[lineEnd]))
                ++lineEnd;
        }
        if (replacing) {
            if (lineStart >= copied) outLineStart = out.size() + (lineStart - copied);
            out += QStringView(text).sliced(copied, at - copied);
            copied = at;
        }

        TReplaceAnswer answer = raYes;
        if (asking && !allInFile) {
            const qsizetype column = out.size() - outLineStart;
            TConfirmRequest request;
            request.FileName = fileName;
            request.LineText = out.mid(outLineStart);
            request.LineText += QStringView(text).sliced(at, lineEnd - at);
            request.SearchText = pattern;
            request.ReplaceText = replacement;
            request.Match = {{static_cast<int>(column + 1), line},
                             {static_cast<int>(column + 1 + len), line},
                             0};
            answer = confirm(request);
            if (answer == raCancel) return cancel();
            if (answer == raAll) {
                allInFile = true;
                answer = raYes;
            }
        }
        if (answer == raNo) {
            pos = at + len;
            continue;
        }

        TTextBlockPos block;
        QString entry;
        if (replacing) {
            const qsizetype column = out.size() - outLineStart;
            out += replacement;
            copied = at + len;
            replacedEnd = copied;
            ++result.Replaced;
            QString lineNow = out.mid(outLineStart);
            lineNow += QStringView(text).sliced(copied, lineEnd - copied);
            entry = EntryText(line, lineNow, column, replacement.size(), &block.Blanks);
            block.BBegin = {static_cast<int>(column + 1), line};
            block.BEnd = {static_cast<int>(column + 1 + replacement.size()), line};
        } else {
            const qsizetype column = at - lineStart;
            entry = EntryText(line, QStringView(text).sliced(lineStart, lineEnd - lineStart),
                              column, len, &block.Blanks);
            block.BBegin = {static_cast<int>(column + 1), line};
            block.BEnd = {static_cast<int>(column + 1 + len), line};
        }
        result.Entries.append({entry, block});
        pos = at + len;
    }
    if (replacing && result.Replaced > 0) {
        out += QStringView(text).sliced(copied);
        result.Text = std::move(out);
    }
    return result;
}

TBytesResult SearchBytes(const QByteArray& bytes, const TSearchOptions& options,
                         const QString& fileName, const TConfirmFunc& confirm,
                         const std::atomic<bool>* stop) {
    TBytesResult result;
    const TextFile::TDetection detection = TextFile::DetectEncoding(bytes);
    result.Encoding = detection.Encoding;
    result.HadBom = detection.BomLength > 0;
    if (options.SearchText.isEmpty() || !MayContain(bytes, detection, options)) return result;

    bool invalid = false;
    const QString text = TextFile::Decode(bytes, detection.Encoding, detection.BomLength, &invalid);
    if (options.Replace && (invalid || !CanHold(options.ReplaceText, detection.Encoding))) {
        // Writing this file would change more than the matches: leave it alone,
        // but say so when it has any.
        TSearchOptions probe = options;
        probe.Replace = false;
        const TTextResult found = SearchText(text, probe, fileName, {}, stop);
        if (found.Cancelled)
            result.Cancelled = true;
        else if (!found.Entries.isEmpty())
            result.Skipped = invalid ? skInvalidBytes : skUnmappable;
        return result;
    }
    TTextResult found = SearchText(text, options, fileName, confirm, stop);
    if (found.Cancelled) {
        result.Cancelled = true;
        return result;
    }
    result.Entries = std::move(found.Entries);
    if (found.Replaced > 0) {
        result.Bytes = TextFile::Encode(found.Text, detection.Encoding, result.HadBom);
        result.Changed = true;
    }
    return result;
}

QString ExtensionOf(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > slash ? fileName.mid(dot + 1) : QString();
}

void CollectFiles(const QString& base, const QString& subPath, QList<TTextInfo>& list,
                  bool subFolders, const TTextFilter& filter, const std::atomic<bool>* stop) {
    const QString prefix = subPath.isEmpty() ? QString() : IncludeTrailingDelimiter(subPath);
    const QString folder = IncludeTrailingDelimiter(base) + prefix;
    const QDir dir(folder);
    if (subFolders) {
        // A link to a folder may lead out of the tree or round in a circle.
        const QStringList folders = dir.entryList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
        for (const QString& name : folders) {
            if (Stopped(stop)) return;
            CollectFiles(base, prefix + name, list, true, filter, stop);
        }
    }
    // Regular files (and links to them) only: reading a pipe or device would never end.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : files) {
        if (name.startsWith(u'~') || SafeFile::IsTemporaryName(name)) continue;
        if (!filter.MatchesFilter(ExtensionOf(name))) continue;
        TTextInfo info;
        info.FText = folder + name;
        list.append(info);
    }
}

TTextFilter FilterForTypes(const QString& fileTypes) {
    TTextFilter filter(false, true);
    filter.SetMode(fmInclude);
    QString masks = fileTypes;
    masks.replace(u',', u'|');
    try {
        filter.SetFilter(masks);
    } catch (const EFilterError&) {
        // The filter has fallen back to "*": every file is searched.
    }
    return filter;
}

QStringList CollectSearchFiles(const TSearchRequest& request, const std::atomic<bool>* stop,
                               bool* folderMissing) {
    if (folderMissing) *folderMissing = false;
    const TTextFilter filter = FilterForTypes(request.FileTypes);
    QStringList files;
    if (request.Scope == ssOpenFiles) {
        for (const QString& name : request.OpenFiles)
            if (filter.MatchesFilter(ExtensionOf(name))) files.append(name);
        return files;
    }
    const bool subFolders = request.Scope == ssProject || request.SubFolders;
    if (request.Folder.isEmpty() || !QFileInfo(request.Folder).isDir()) {
        if (request.Scope == ssFolder && folderMissing) *folderMissing = true;
        return files;
    }
    QList<TTextInfo> list;
    CollectFiles(request.Folder, QString(), list, subFolders, filter, stop);
    files.reserve(list.size());
    for (const TTextInfo& info : list)
        files.append(info.FText);
    return files;
}

namespace {

// One file read and searched (the bytes are dropped once searched).
struct TFileOutcome {
    bool Searched = false; // false: gone, or a folder by now
    QString Error;         // it could not be read
    TBytesResult Found;
};

// Reads a whole file in one call of its size (files that grow meanwhile are
// read on to their end); the open file answers what the walk has not.
TFileOutcome ReadAndSearch(const QString& name, const TSearchOptions& options,
                           const TConfirmFunc& confirm, const std::atomic<bool>* stop) {
    TFileOutcome outcome;
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return outcome;
        // The reader's own wording of the failure (or the file after all).
        QFile file(name);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            outcome.Error = file.errorString();
            return outcome;
        }
        outcome.Searched = true;
        outcome.Found = SearchBytes(bytes, options, name, confirm, stop);
        return outcome;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return outcome;
    }
    QByteArray bytes;
    qsizetype size = S_ISREG(st.st_mode) ? static_cast<qsizetype>(st.st_size) : 0;
    bytes.resize(std::max<qsizetype>(size, 65536));
    qsizetype used = 0;
    while (true) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + used, static_cast<size_t>(bytes.size() - used));
        if (n < 0) {
            if (errno == EINTR) continue;
            outcome.Error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return outcome;
        }
        if (n == 0) break;
        used += n;
    }
    ::close(fd);
    bytes.truncate(used);
    outcome.Searched = true;
    outcome.Found = SearchBytes(bytes, options, name, confirm, stop);
    return outcome;
}

} // namespace

TSearchSummary RunSearch(const TSearchRequest& request, const TSearchCallbacks& callbacks,
                         const std::atomic<bool>* stop) {
    TSearchSummary summary;
    if (request.Options.SearchText.isEmpty()) return summary;
    const QStringList files = CollectSearchFiles(request, stop, &summary.FolderMissing);
    const int count = static_cast<int>(files.size());

    // A search alone reads and matches on every processor, each file by the
    // next free worker; the results are taken here in file order. Replacing
    // asks and writes file by file on this thread.
    const bool parallel = !request.Options.Replace && count > 1;
    const int workers =
        parallel ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8) : 0;
    std::vector<TFileOutcome> outcomes(parallel ? static_cast<size_t>(count) : 0);
    std::vector<char> ready(outcomes.size(), 0);
    std::atomic<int> next{0};
    std::atomic<bool> quit{false};
    std::mutex mutex;
    std::condition_variable doneOne;
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            while (!quit.load(std::memory_order_relaxed) && !Stopped(stop)) {
                const int i = next.fetch_add(1);
                if (i >= count) break;
                TFileOutcome outcome = ReadAndSearch(files[i], request.Options, {}, stop);
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    outcomes[static_cast<size_t>(i)] = std::move(outcome);
                    ready[static_cast<size_t>(i)] = 1;
                }
                doneOne.notify_all();
            }
            // Whoever waits for a file that will not come must wake up.
            doneOne.notify_all();
        });
    auto outcomeOf = [&](int i) {
        if (!parallel) return ReadAndSearch(files[i], request.Options, callbacks.Confirm, stop);
        std::unique_lock<std::mutex> lock(mutex);
        doneOne.wait(lock, [&] { return ready[static_cast<size_t>(i)] || Stopped(stop); });
        if (!ready[static_cast<size_t>(i)]) {
            TFileOutcome cancelled;
            cancelled.Searched = true;
            cancelled.Found.Cancelled = true;
            return cancelled;
        }
        return std::move(outcomes[static_cast<size_t>(i)]);
    };

    for (int i = 0; i < count; ++i) {
        if (Stopped(stop)) {
            summary.Cancelled = true;
            break;
        }
        const QString& name = files[i];
        TFileOutcome outcome = outcomeOf(i);
        if (!outcome.Error.isEmpty()) {
            summary.Error = outcome.Error;
            summary.ErrorFile = name;
            break;
        }
        if (outcome.Searched) {
            ++summary.FilesSearched;
            TBytesResult& found = outcome.Found;
            if (found.Cancelled) {
                summary.Cancelled = true;
                break;
            }
            if (found.Skipped != skNone) {
                const TSkippedFile skipped{name, found.Skipped};
                summary.Skipped.append(skipped);
                if (callbacks.Skipped) callbacks.Skipped(skipped);
            }
            if (found.Changed) {
                QString error;
                if (!SafeFile::WriteAtomically(name, found.Bytes, &error)) {
                    summary.Error = error;
                    summary.ErrorFile = name;
                    break;
                }
                summary.Written.append(name);
            }
            if (!found.Entries.isEmpty()) {
                TTextInfo result;
                result.FText = name;
                result.FLines = std::move(found.Entries);
                summary.Matches += static_cast<int>(result.FLines.size());
                ++summary.Files;
                summary.Results.append(result);
                if (callbacks.FileDone) callbacks.FileDone(summary.Results.constLast());
            }
        }
        if (callbacks.Progress) callbacks.Progress(i, count);
    }
    quit = true;
    for (std::thread& t : threads)
        t.join();
    return summary;
}

QString SummaryText(const TSearchSummary& summary) {
    if (summary.Cancelled) return Tr("Searching was cancelled!");
    if (summary.Files > 0)
        return FormatSafe(Tr("%u matches found in\r\n%u file(s)!"),
                          {summary.Matches, summary.Files});
    return Tr("Found no matches");
}

QString SkipReasonText(TSkipReason reason) {
    switch (reason) {
    case skInvalidBytes:
        return Tr("Not replaced: the file holds bytes that are not valid in its encoding");
    case skUnmappable:
        return Tr("Not replaced: the file's encoding cannot hold the replacement");
    case skNone:
        break;
    }
    return QString();
}

void ReportMissingFolder(const QString& folder) {
    ErrorDialog(AppVersion::ProgramName(),
                MsgFormat(Tr("Directory:\r\n%s\r\nnot found!"), {folder}));
}

} // namespace FileSearch
