"""The program on a Linux desktop: the command line without a display, a
second start handing its files to the running window, and publishing a
project from the command line to a local FTP server."""
import os
import subprocess
import sys
import time

from quill_e2e import check, read_ini, run, utf16_ini
from test_publish import start_server


def headless(s):
    """The session's environment without any display."""
    env = dict(s.env)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"):
        env.pop(name, None)
    return env


def quill(s, *args, env=None, timeout=60):
    return subprocess.run([s.quill] + list(args), env=env or headless(s), capture_output=True,
                          text=True, timeout=timeout)


def test_command_line_without_display(s, args):
    r = quill(s, "--version")
    check(r.returncode == 0 and r.stdout.startswith("Quill %s\n" % args.version),
          "--version: %r %r" % (r.returncode, r.stdout + r.stderr))
    r = quill(s, "--help")
    check(r.returncode == 0, "--help exit %d: %s" % (r.returncode, r.stderr))
    for option in ("--publish", "--dry-run", "--new-instance", "/ini:NAME"):
        check(option in r.stdout, "%s missing from --help" % option)
    r = quill(s, "--frobnicate", "page.html")
    check(r.returncode == 2, "unknown option exit %d" % r.returncode)
    check("--frobnicate" in r.stderr and r.stdout == "", "unknown option output: %r" % ((r.stdout, r.stderr),))
    r = quill(s, "--lang=de", "--publish")
    check(r.returncode == 2 and "--publish" in r.stderr, "missing value: %r" % ((r.returncode, r.stderr),))


def test_a_second_start_opens_its_file_in_the_first_window(s, args):
    site = os.path.join(s.root, "site")
    projects = os.path.join(s.root, "Quill-Projects")
    os.makedirs(projects)
    first = s.write("site/first.html", "<p>first</p>\n")
    second = s.write("site/second.css", "p { }\n")
    prj = os.path.join(projects, "site.prj")
    with open(prj, "wb") as f:
        f.write(utf16_ini("[Project]\nName=Site\nPath=%s/\n" % site))
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\n\n[Projects]\nCount=1\nActive=0\nName00=%s\n" % (s.root, prj)))
    s.start(first)
    main = s.wait_window("Quill (Version %s)" % args.version)
    # The second start runs in another folder with a relative name.
    started = time.time()
    try:
        r = subprocess.run([s.quill, "second.css"], cwd=site, env=s.env, capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired as e:
        raise AssertionError("second start hangs: %r %r\n%s" % (e.stdout, e.stderr, s.output()))
    check(r.returncode == 0, "second start exit %d: %s" % (r.returncode, r.stderr))
    check(s.proc.poll() is None, "the first instance ended")
    windows = [w for w in s.visible_windows() if w.startswith("Quill (")]
    check(len(windows) == 1, "windows: %r" % windows)
    shots = os.environ.get("QUILL_SCREENSHOT_DIR")
    if shots:
        time.sleep(1.0)
        s.screenshot_window(os.path.join(shots, "second-start.png"), main)
    # A start with --new-instance is a window of its own.
    other = subprocess.Popen([s.quill, "--new-instance", first], env=s.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 60
        while time.time() < deadline and len([w for w in s.visible_windows() if w.startswith("Quill (")]) < 2:
            check(other.poll() is None, "--new-instance ended with %s" % other.returncode)
            time.sleep(0.3)
        check(len([w for w in s.visible_windows() if w.startswith("Quill (")]) == 2, "no second window")
    finally:
        other.kill()
        other.wait()
    s.window = main
    s.focus()
    s.key("alt+f", "q")
    check(s.wait_exit() == 0, "exit code:\n" + s.output())
    project, _ = read_ini(prj)
    names = sorted(v.split("|")[0] for k, v in project["project"].items() if k.startswith("name0"))
    check(names == ["first.html", "second.css"], "documents of the project: %r (second start took %.1fs)"
          % (project["project"], time.time() - started))


def test_publish_from_the_command_line(s, args):
    site = os.path.join(s.root, "site")
    served = os.path.join(s.root, "served")
    os.makedirs(os.path.join(served, "www"))
    projects = os.path.join(s.root, "Quill-Projects")
    os.makedirs(projects)
    s.write("site/index.html", "<p>home</p>\n")
    s.write("site/css/style.css", "p { color: red; }\n")
    s.write("site/img/logo.png", b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 40)
    proc, port = start_server(s, served)
    try:
        prj = os.path.join(projects, "site.prj")
        with open(prj, "wb") as f:
            f.write(utf16_ini("[Project]\nName=Site\nPath=%s/\nTextTypes=htm*,css\nBinTypes=png\n"
                              "TransferMode=2\nHost=127.0.0.1\nPort=%d\nUsername=test\nPassword=\n"
                              "RemotePath=www\nPassive=1\nUseTLS=0\n" % (site, port)))
        with open(s.ini, "wb") as f:
            f.write(utf16_ini("[Config]\nStdPath=%s/\n\n[Projects]\nCount=1\nActive=0\nName00=%s\n" % (s.root, prj)))
        env = headless(s)
        env["QUILL_FTP_PASSWORD"] = "secret"
        www = os.path.join(served, "www")

        r = quill(s, "--publish", "Site", env=env)
        check(r.returncode == 0, "first run exit %d:\n%s" % (r.returncode, r.stderr))
        sent = sorted(l[len("sent: "):] for l in r.stderr.splitlines() if l.startswith("sent: "))
        check(sent == ["css/style.css", "img/logo.png", "index.html"], "sent: %r\n%s" % (sent, r.stderr))
        check(open(os.path.join(www, "img", "logo.png"), "rb").read().startswith(b"\x89PNG"), "logo.png differs")
        check(os.path.exists(os.path.join(s.appdata, "quill.log")), "no transfer log")

        r = quill(s, "--publish", "Site", env=env)
        check(r.returncode == 0 and "sent: " not in r.stderr, "second run: %d\n%s" % (r.returncode, r.stderr))

        # A changed page and a file gone locally: the dry run lists both and changes nothing.
        page = os.path.join(site, "index.html")
        os.utime(page, (time.time() + 120, time.time() + 120))
        os.remove(os.path.join(site, "css", "style.css"))
        before = {p: os.path.getmtime(os.path.join(www, p)) for p in ("index.html", "css/style.css")}
        r = quill(s, "--publish", prj, "--sync", "--dry-run", env=env)
        check(r.returncode == 0, "dry run exit %d: %s" % (r.returncode, r.stderr))
        check(sorted(r.stdout.splitlines()) == ["would delete: css/style.css", "would send: index.html"],
              "dry run listed: %r" % r.stdout)
        after = {p: os.path.getmtime(os.path.join(www, p)) for p in before}
        check(after == before, "the dry run changed the server: %r -> %r" % (before, after))

        env["QUILL_FTP_PASSWORD"] = "wrong"
        r = quill(s, "--publish", "Site", env=env)
        check(r.returncode == 4, "wrong password exit %d: %s" % (r.returncode, r.stderr))
        del env["QUILL_FTP_PASSWORD"]
        r = quill(s, "--publish", "Site", env=env)
        check(r.returncode == 4 and "QUILL_FTP_PASSWORD" in r.stderr, "no password: %d %s" % (r.returncode, r.stderr))
    finally:
        try:
            os.killpg(proc.pid, 9)
        except OSError:
            pass


if __name__ == "__main__":
    sys.exit(run([test_command_line_without_display, test_a_second_start_opens_its_file_in_the_first_window,
                  test_publish_from_the_command_line], sys.argv[1:]))
