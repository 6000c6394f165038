// Start-up and opening a large page, whole programs side by side: the real
// quill of this build and Geany, each started as a user would under one
// virtual X server (Xvfb, started here), each launch with a fresh temporary
// HOME and configuration.
//
// Start-up: a page of 1 KB named on the command line (without a file quill
// asks for a project before its main window shows); opening: a page of
// `megabytes` MB. Each is timed from the launch until the page is loaded,
// then the peak resident memory (VmHWM) is read once the program has settled
// (no processor time used for half a second). The page counts as loaded
// when a window naming it is mapped (Geany's main window title names the
// open file) or, for quill, when its main window is mapped: it opens the
// files of the command line before it shows the main window. Medians, with
// ratios to Geany.
//
//   bench_startup [megabytes=20] [runs=5] [quill=the one beside this benchmark]
//
// Geany runs as `geany -c CONFIG -i -p -s -t` (own configuration folder, a
// new instance, no plugins, no session files, no terminal); its message
// window stays as it is by default. quill runs with QTWEBENGINE_DISABLE_SANDBOX=1
// as the end-to-end tests do, and once more with QUILL_NO_WEBENGINE=1.
#include "HtmlPage.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Starts `argv` with `env`; output goes to `log`. Returns the child's id or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log, const std::string& workDir) {
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

bool Running(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// The virtual X server for all runs: Xvfb picks a free display and tells it.
struct TXvfb {
    pid_t Pid = -1;
    std::string Display;

    bool Start(const std::string& log) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        Pid = fork();
        if (Pid == 0) {
            close(fds[0]);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) return false;
        Display = ':' + number;
        return true;
    }
    ~TXvfb() { Stop(Pid); }
};

int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0; // windows come and go while we look at them
}

// Looks at the top-level windows of the X server (there is no window manager,
// so they are the root's children).
class TWindows {
public:
    explicit TWindows(const std::string& display) {
        FDisplay = XOpenDisplay(display.c_str());
        if (!FDisplay) return;
        XSetErrorHandler(IgnoreXErrors);
        FPid = XInternAtom(FDisplay, "_NET_WM_PID", False);
        FName = XInternAtom(FDisplay, "_NET_WM_NAME", False);
        FUtf8 = XInternAtom(FDisplay, "UTF8_STRING", False);
    }
    ~TWindows() {
        if (FDisplay) XCloseDisplay(FDisplay);
    }
    bool Ok() const { return FDisplay != nullptr; }

    // Titles of the mapped top-level windows of process `pid`.
    std::vector<std::string> MappedTitles(pid_t pid) {
        std::vector<std::string> titles;
        Window root = DefaultRootWindow(FDisplay), parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(FDisplay, root, &root, &parent, &children, &count)) return titles;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(FDisplay, children[i], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            if (PropertyCardinal(children[i], FPid) != static_cast<long>(pid)) continue;
            titles.push_back(Title(children[i]));
        }
        if (children) XFree(children);
        return titles;
    }

private:
    long PropertyCardinal(Window w, Atom property) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(FDisplay, w, property, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1 && format == 32)
            value = *reinterpret_cast<long*>(data);
        if (data) XFree(data);
        return value;
    }
    std::string Title(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(FDisplay, w, FName, 0, 1024, False, FUtf8, &type, &format, &items,
                               &after, &data) == Success &&
            data && format == 8)
            title.assign(reinterpret_cast<char*>(data), items);
        if (data) XFree(data);
        if (title.empty()) {
            char* name = nullptr;
            if (XFetchName(FDisplay, w, &name) && name) title = name;
            if (name) XFree(name);
        }
        return title;
    }

    Display* FDisplay = nullptr;
    Atom FPid = 0, FName = 0, FUtf8 = 0;
};

// Processor time (user + system, clock ticks) of a process; -1 when it is gone.
long long CpuTicks(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = f.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // After the name: state is field 3, utime 14 and stime 15 of the whole line.
    if (fields.size() < 13) return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// A "VmXxx:" figure of /proc/PID/status in MB; -1 when it is gone.
double StatusMb(pid_t pid, const char* key) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ')[0].toDouble() / 1024.0;
    return -1;
}

struct TProgram {
    std::string Name;
    // Command line for a launch in `home` (a fresh folder), with the files to open.
    std::function<std::vector<std::string>(const QString& home,
                                           const std::vector<std::string>& files)>
        Command;
    // Prepares the configuration in `home`.
    std::function<bool(const QString& home)> Prepare;
    std::vector<std::string> ExtraEnv;
    // Whether a mapped window with this title shows the program ready with `page` open.
    std::function<bool(const std::string& title, const std::string& page)> Ready;
};

struct TSample {
    double Ms = 0, PeakMb = 0, SettleMs = 0;
};

std::vector<std::string> BaseEnvironment(const QString& home, const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string key = v.substr(0, v.find('='));
        if (key == "HOME" || key == "DISPLAY" || key == "WAYLAND_DISPLAY" || key == "LANGUAGE" ||
            key == "LC_ALL" || key.rfind("XDG_", 0) == 0 || key.rfind("QT_", 0) == 0 ||
            key == "QUILL_NO_WEBENGINE" || key == "SESSION_MANAGER" ||
            key == "DBUS_SESSION_BUS_ADDRESS")
            continue;
        env.push_back(v);
    }
    const std::string h = home.toStdString();
    env.push_back("HOME=" + h);
    env.push_back("XDG_CONFIG_HOME=" + h + "/.config");
    env.push_back("XDG_DATA_HOME=" + h + "/.local/share");
    env.push_back("XDG_CACHE_HOME=" + h + "/.cache");
    env.push_back("XDG_RUNTIME_DIR=" + h + "/runtime");
    env.push_back("DISPLAY=" + display);
    env.push_back("LC_ALL=C.UTF-8");
    env.push_back("NO_AT_BRIDGE=1"); // no accessibility bus for GTK
    return env;
}

std::optional<TSample> Launch(const TProgram& program, const std::string& display,
                              TWindows& windows, const std::string& file) {
    QTemporaryDir dir;
    const QString home = dir.path();
    QDir(home).mkpath(QStringLiteral(".config"));
    QDir(home).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (program.Prepare && !program.Prepare(home)) return std::nullopt;
    std::vector<std::string> env = BaseEnvironment(home, display);
    env.insert(env.end(), program.ExtraEnv.begin(), program.ExtraEnv.end());
    const std::string log = (home + QStringLiteral("/output.log")).toStdString();

    QElapsedTimer timer;
    timer.start();
    const std::string page = QFileInfo(QString::fromStdString(file)).fileName().toStdString();
    const pid_t pid = Spawn(program.Command(home, {file}), env, log, home.toStdString());
    if (pid < 0) return std::nullopt;
    TSample sample;
    bool ready = false;
    while (!ready && timer.elapsed() < 120000 && Running(pid)) {
        for (const std::string& title : windows.MappedTitles(pid))
            if (program.Ready(title, page)) ready = true;
        if (!ready) QThread::usleep(2000);
    }
    sample.Ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (!ready) {
        QFile f(QString::fromStdString(log));
        f.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "%s: no ready window (output: %s)\n", program.Name.c_str(),
                     f.readAll().left(2000).constData());
        Stop(pid);
        return std::nullopt;
    }
    // Settled: no processor time used over half a second (at most 30 s).
    QElapsedTimer settle;
    settle.start();
    long long last = CpuTicks(pid);
    int quiet = 0;
    while (quiet < 5 && settle.elapsed() < 30000) {
        QThread::msleep(100);
        const long long now = CpuTicks(pid);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    sample.SettleMs = static_cast<double>(settle.elapsed());
    sample.PeakMb = StatusMb(pid, "VmHWM:");
    Stop(pid);
    if (sample.PeakMb < 0) return std::nullopt;
    return sample;
}

bool WriteUtf16Ini(const QString& file, const QString& text) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray bytes("\xff\xfe", 2);
    QString crlf = text;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    bytes.append(reinterpret_cast<const char*>(crlf.utf16()), crlf.size() * 2);
    return f.write(bytes) == bytes.size();
}

std::string LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return "?";
    return f.readAll().trimmed().toStdString();
}

} // namespace

int main(int argc, char** argv) {
    const int mb = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    const std::string quill =
        argc > 3 ? std::string(argv[3]) : (self + QStringLiteral("/quill")).toStdString();
    const std::string geany = "/usr/bin/geany";
    if (access(quill.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no quill beside this benchmark (%s)\n", quill.c_str());
        return 1;
    }
    if (access(geany.c_str(), X_OK) != 0) {
        std::printf("Geany is not installed (scripts/deps.sh --bench installs it): skipped\n");
        return 0;
    }

    QTemporaryDir work;
    const std::string page = (work.path() + QStringLiteral("/page.html")).toStdString();
    {
        QFile f(QString::fromStdString(page));
        if (!f.open(QIODevice::WriteOnly) || f.write(MakeBenchHtml(qsizetype(mb) << 20)) < 0)
            return 1;
    }
    // Without a file quill asks for a project before its main window shows:
    // both start with a small page.
    const std::string small = (work.path() + QStringLiteral("/start.html")).toStdString();
    {
        QFile f(QString::fromStdString(small));
        if (!f.open(QIODevice::WriteOnly) || f.write(MakeBenchHtml(1024)) < 0) return 1;
    }
    TXvfb xvfb;
    if (!xvfb.Start((work.path() + QStringLiteral("/xvfb.log")).toStdString())) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    TWindows windows(xvfb.Display);
    if (!windows.Ok()) {
        std::fprintf(stderr, "cannot open display %s\n", xvfb.Display.c_str());
        return 1;
    }

    std::vector<TProgram> programs;
    programs.push_back(
        TProgram{"geany",
                 [&](const QString& home, const std::vector<std::string>& files) {
                     std::vector<std::string> cmd{
                         geany, "-c", (home + QStringLiteral("/geany")).toStdString(), "-i", "-p",
                         "-s",  "-t"};
                     cmd.insert(cmd.end(), files.begin(), files.end());
                     return cmd;
                 },
                 nullptr,
                 {},
                 [](const std::string& title, const std::string& page) {
                     return title.find(page) != std::string::npos;
                 }});
    // Without a projects root and a project quill asks for them at its first start.
    const auto prepareQuill = [](const QString& home) {
        QDir(home).mkpath(QStringLiteral("web"));
        const QString project = home + QStringLiteral("/Quill-Projects/web.prj");
        return WriteUtf16Ini(project,
                             QStringLiteral("[Project]\nName=Web\nPath=%1/web/\n").arg(home)) &&
               WriteUtf16Ini(
                   home + QStringLiteral("/.config/Brightfold/quill.ini"),
                   QStringLiteral("[Config]\nStdPath=%1/\n\n[Projects]\nCount=1\nActive=0\n"
                                  "Name00=%2\n")
                       .arg(home, project));
    };
    const auto quillCommand = [&](const QString&, const std::vector<std::string>& files) {
        std::vector<std::string> cmd{quill};
        cmd.insert(cmd.end(), files.begin(), files.end());
        return cmd;
    };
    const auto quillReady = [](const std::string& title, const std::string&) {
        return title.rfind("Quill (Version", 0) == 0;
    };
    programs.push_back(TProgram{
        "quill", quillCommand, prepareQuill, {"QTWEBENGINE_DISABLE_SANDBOX=1"}, quillReady});
    programs.push_back(TProgram{"quill, QUILL_NO_WEBENGINE=1",
                                quillCommand,
                                prepareQuill,
                                {"QTWEBENGINE_DISABLE_SANDBOX=1", "QUILL_NO_WEBENGINE=1"},
                                quillReady});

    std::printf("Whole programs under Xvfb %s, %d runs each, medians; quill: %s; load before: %s\n",
                xvfb.Display.c_str(), runs, quill.c_str(), LoadAverage().c_str());
    std::fflush(stdout);
    struct TResult {
        std::vector<double> Ms, Peak;
    };
    std::map<std::pair<int, bool>, TResult> results; // (program, with the page)
    for (int r = 0; r < runs; ++r)
        for (bool withPage : {false, true})
            for (size_t p = 0; p < programs.size(); ++p) {
                const std::optional<TSample> s =
                    Launch(programs[p], xvfb.Display, windows, withPage ? page : small);
                if (!s) {
                    std::fprintf(stderr, "run %d of %s failed\n", r + 1, programs[p].Name.c_str());
                    return 1;
                }
                results[{static_cast<int>(p), withPage}].Ms.push_back(s->Ms);
                results[{static_cast<int>(p), withPage}].Peak.push_back(s->PeakMb);
            }

    for (bool withPage : {false, true}) {
        if (withPage)
            std::printf("\nOpening a %d MB page named on the command line (until the window "
                        "naming it, for quill its main window, is mapped; peak RSS once settled)\n",
                        mb);
        else
            std::printf("\nStart-up with a 1 KB page named on the command line (until the main "
                        "window is mapped; peak RSS once settled)\n");
        std::printf("  %-30s %9s %9s %12s %12s   %s\n", "program", "time ms", "peak MB",
                    "time ratio", "peak ratio", "range: time ms, peak MB");
        const double geanyMs = Median(results[{0, withPage}].Ms);
        const double geanyPeak = Median(results[{0, withPage}].Peak);
        for (size_t p = 0; p < programs.size(); ++p) {
            const double ms = Median(results[{static_cast<int>(p), withPage}].Ms);
            const double peak = Median(results[{static_cast<int>(p), withPage}].Peak);
            const TResult& r = results[{static_cast<int>(p), withPage}];
            const auto [msLow, msHigh] = std::minmax_element(r.Ms.begin(), r.Ms.end());
            const auto [peakLow, peakHigh] = std::minmax_element(r.Peak.begin(), r.Peak.end());
            std::printf("  %-30s %9.0f %9.1f %12.2f %12.2f   %.0f-%.0f, %.1f-%.1f\n",
                        programs[p].Name.c_str(), ms, peak, ms / geanyMs, peak / geanyPeak, *msLow,
                        *msHigh, *peakLow, *peakHigh);
        }
    }
    std::printf("\nload after: %s\n", LoadAverage().c_str());
    return 0;
}
