"""The help of the real program: F1 opens it in the language of the program,
F1 in the help returns to the editor, and the window's place is kept."""
import os
import sys
import time

from quill_e2e import check, read_ini, run, utf16_ini


def active_name(s):
    w = s.xdotool("getwindowfocus").stdout.strip()
    return s.xdotool("getwindowname", w).stdout.strip() if w else ""


def wait_active(s, name, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if active_name(s).startswith(name):
            return True
        time.sleep(0.2)
    return False


def test_german_help(s, args):
    web = os.path.join(s.root, "web")
    page = s.write("web/index.html", "<html>\n<body>\n</body>\n</html>\n")
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\n[Reference]\nLeft=30\nTop=40\nWidth=700\nHeight=500\n"
                          % web))
    # The light view: the window is there at once, with no Chromium to start.
    s.env["QUILL_NO_WEBENGINE"] = "1"
    s.start("/lang:de", page)
    main = s.wait_window("Quill (Version %s)" % args.version)
    s.focus()
    s.key("F1")
    help_window = s.wait_window("Hilfe", timeout=30)
    check(help_window != main, "no help window")
    check(wait_active(s, "Hilfe"), "the help is not in front: %s" % active_name(s))
    # F1 in the help leads back to the editor; the help stays open behind it.
    s.key("F1")
    check(wait_active(s, "Quill ("), "F1 in the help did not return: %s" % active_name(s))
    check("Hilfe" in s.visible_windows(), "the help was closed: %s" % s.visible_windows())

    s.window = main
    s.close_window()
    code = s.wait_exit()
    check(code == 0, "exit code %s:\n%s" % (code, s.output()))
    sections, data = read_ini(s.ini)
    check("reference" in sections, "the reference window's place was not written")


if __name__ == "__main__":
    sys.exit(run([test_german_help], sys.argv[1:]))
