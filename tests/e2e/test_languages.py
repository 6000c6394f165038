"""The program in German and in Hungarian: the language given on the command
line is used for this run only and is not stored."""
import os
import sys

from quill_e2e import check, read_ini, run, utf16_ini


def start_in(s, args, lang):
    web = os.path.join(s.root, "web")
    page = s.write("web/index.html", "<html>\n<body>\n</body>\n</html>\n")
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\n" % web))
    s.start("/lang:" + lang, page)
    # The main window's caption; the splash screen is named "Quill" too.
    version = {"de": "Version", "hu": "Verzió"}[lang]
    s.wait_window("Quill (%s %s)" % (version, args.version))
    return page


def check_run(s, lang):
    # Screenshots for the documentation when asked for.
    shots = os.environ.get("QUILL_SCREENSHOT_DIR")
    if shots:
        s.screenshot_window(os.path.join(shots, "main-window-%s.png" % lang))
    s.close_window()
    code = s.wait_exit()
    check(code == 0, "exit code %s:\n%s" % (code, s.output()))
    # The language came from the command line: no language file is written.
    check(not os.path.exists(os.path.join(s.appdata, "quill.cfg")), "language stored although given as option")
    sections, _ = read_ini(s.ini)
    check("config" in sections, "settings not written")


def test_german(s, args):
    start_in(s, args, "de")
    check_run(s, "de")


def test_hungarian(s, args):
    start_in(s, args, "hu")
    check_run(s, "hu")


if __name__ == "__main__":
    sys.exit(run([test_german, test_hungarian], sys.argv[1:]))
