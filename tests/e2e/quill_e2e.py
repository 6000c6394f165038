"""Helpers for end-to-end tests: the real quill binary in a real X server.

The tests run under xvfb-run (see CMakeLists.txt), so DISPLAY is set. Every
test gets a temporary HOME with its own configuration folder.
"""
import os
import shutil
import subprocess
import tempfile
import time


ROOT_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def regex_escape(text):
    """xdotool matches window names as POSIX extended regular expressions."""
    return "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in text)


def utf16_ini(text):
    """Bytes of an INI file as the program writes it."""
    return b"\xff\xfe" + text.replace("\n", "\r\n").encode("utf-16-le")


def read_ini(path):
    """Parses an INI file into {section_lower: {key_lower: value}} and returns the raw text too."""
    data = open(path, "rb").read()
    if data.startswith(b"\xff\xfe"):
        text = data[2:].decode("utf-16-le")
    elif data.startswith(b"\xef\xbb\xbf"):
        text = data[3:].decode("utf-8")
    else:
        text = data.decode("utf-8")
    sections = {}
    current = None
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].lower(), {})
        elif current is not None and "=" in line:
            k, v = line.split("=", 1)
            current[k.strip().lower()] = v.strip()
    return sections, data


class Session:
    def __init__(self, quill, name="e2e"):
        self.quill = quill
        self.root = tempfile.mkdtemp(prefix="quill-%s-" % name)
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.home, ".config")
        self.appdata = os.path.join(self.config, "Brightfold")
        os.makedirs(self.appdata)
        os.makedirs(os.path.join(self.home, "Documents"))
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env = dict(os.environ)
        self.env.update(HOME=self.home, XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=runtime,
                        XDG_DATA_HOME=os.path.join(self.home, ".local/share"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                        QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        self.env.pop("LANGUAGE", None)
        self.proc = None
        self.window = None

    @property
    def ini(self):
        return os.path.join(self.appdata, "quill.ini")

    def write(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
        return path

    def start(self, *args):
        self.log = open(os.path.join(self.root, "quill.log"), "wb")
        self.proc = subprocess.Popen([self.quill] + list(args), env=self.env, stdout=self.log,
                                     stderr=subprocess.STDOUT)

    def xdotool(self, *args, timeout=20):
        return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True,
                              timeout=timeout, env=self.env)

    def wait_window(self, title, timeout=90):
        deadline = time.time() + timeout
        while time.time() < deadline:
            check(self.proc.poll() is None, "quill ended early with %s:\n%s" % (self.proc.returncode, self.output()))
            r = self.xdotool("search", "--onlyvisible", "--name", regex_escape(title))
            ids = [w for w in r.stdout.split() if w.strip()]
            if ids:
                self.window = ids[-1]
                return self.window
            time.sleep(0.2)
        raise Failure("no window named %r after %ss:\n%s" % (title, timeout, self.output()))

    def focus(self, window=None):
        w = window or self.window
        self.xdotool("windowactivate", "--sync", w)
        self.xdotool("windowfocus", "--sync", w)
        time.sleep(0.2)

    def key(self, *keys, delay=0.15):
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            time.sleep(delay)

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)
        time.sleep(0.2)

    def close_window(self, window=None):
        """Asks the window to close, as its close button does (WM_DELETE_WINDOW)."""
        from Xlib import X, display, protocol
        d = display.Display(self.env.get("DISPLAY"))
        w = d.create_resource_object("window", int(window or self.window))
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        w.send_event(event, event_mask=X.NoEventMask)
        # A round trip, so the server has taken the request before the connection
        # goes: a plain flush and close loses it now and then on a busy machine.
        d.sync()
        d.close()

    def screenshot_window(self, path, window=None):
        import time as _t
        _t.sleep(0.5)
        subprocess.run(["import", "-window", str(window or self.window), path], check=True, env=self.env)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], check=True, env=self.env)

    def wait_exit(self, timeout=60):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            windows = self.visible_windows()
            self.proc.kill()
            raise Failure("quill did not end within %ss; windows shown: %s\n%s" % (timeout, windows, self.output()))

    def visible_windows(self):
        """Names of the windows on screen, for messages."""
        r = self.xdotool("search", "--onlyvisible", "--name", ".")
        names = []
        for w in r.stdout.split():
            names.append(self.xdotool("getwindowname", w).stdout.strip())
        return names

    def output(self):
        try:
            self.log.flush()
            return open(os.path.join(self.root, "quill.log"), "rb").read().decode("utf-8", "replace")
        except Exception:
            return ""

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if not os.environ.get("QUILL_KEEP_TEST_HOME"):
            shutil.rmtree(self.root, ignore_errors=True)


def run(tests, argv):
    """Runs test functions f(session_factory); prints results; returns the exit code."""
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--quill", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--only")
    args = parser.parse_args(argv)
    failed = 0
    for test in tests:
        if args.only and args.only != test.__name__:
            continue
        session = Session(args.quill, test.__name__)
        try:
            test(session, args)
            print("PASS", test.__name__)
        except Exception as e:  # noqa: BLE001 - report any failure of the run
            failed += 1
            print("FAIL", test.__name__, "-", e)
        finally:
            session.close()
    return 1 if failed else 0
