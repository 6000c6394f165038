"""The program starts with files named on the command line, edits and saves
them, quits through its menu and writes its configuration file."""
import glob
import os
import sys
import time

from quill_e2e import check, read_ini, run, utf16_ini


def test_two_files_edit_quit_and_configuration(s, args):
    web = os.path.join(s.root, "web")
    page = s.write("web/page.html", "<html>\n<body>\n</body>\n</html>\n")
    style = s.write("web/style.css", "body { margin: 0 }\n")
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\nAutoSave=7\n\n[Form]\nLeft=20\nTop=30\nWidth=900\n"
                          "Height=640\nState=0\n\n[HTML]\nTabWidth=4\n" % web))
    s.start(page, style)
    caption = "Quill (Version %s)" % args.version
    s.wait_window(caption)
    s.focus()
    # The last file opened is the active one: add a rule and save it (F2).
    s.key("ctrl+End")
    s.type("p{}")
    s.key("F2")
    # F7 goes back to the page; write into it and save with Ctrl+S.
    s.key("F7", "ctrl+Home")
    s.type("<!-- x -->")
    s.key("Return", "ctrl+s")
    # Quit through the menu as a user would.
    s.key("alt+f", "q")
    code = s.wait_exit()
    check(code == 0, "exit code %s:\n%s" % (code, s.output()))

    check(open(style, "rb").read() == b"body { margin: 0 }\np{}", "style.css: %r" % open(style, "rb").read())
    check(open(page, "rb").read() == b"<!-- x -->\n<html>\n<body>\n</body>\n</html>\n",
          "page.html: %r" % open(page, "rb").read())

    sections, raw = read_ini(s.ini)
    check(raw.startswith(b"\xff\xfe"), "configuration is not UTF-16LE with a byte order mark")
    check(sections.get("unicode", {}).get("encoding") == "UTF-16LE", "section Unicode missing")
    config = sections["config"]
    check(config.get("stdpath") == web + "/", "StdPath: %r" % config.get("stdpath"))
    check(config.get("autosave") == "7", "AutoSave not kept: %r" % config.get("autosave"))
    check(sections["html"].get("tabwidth") == "4", "HTML TabWidth not kept")
    check(sections["html"].get("options") == "57409939", "HTML Options: %r" % sections["html"].get("options"))
    form = sections["form"]
    check(form.get("state") == "0", "State: %r" % form.get("state"))
    check(int(form.get("width", 0)) == 900 and int(form.get("height", 0)) == 640,
          "size not kept: %r" % form)
    for section in ("css", "js", "php", "vbs", "pl", "text", "printer", "filesearch", "projects"):
        check(section in sections, "section %s missing" % section)


def test_first_start_cancelled_writes_nothing(s, args):
    # No StdPath: the program asks for the projects root; Escape cancels and
    # the program ends without writing its settings.
    s.start()
    s.wait_window("Root directory for projects")
    s.focus()
    s.key("Escape")
    code = s.wait_exit()
    check(code == 0, "exit code %s" % code)
    if os.path.exists(s.ini):
        sections, _ = read_ini(s.ini)
        check("form" not in sections and "config" not in sections,
              "an aborted start wrote the main window's settings: %r" % sections)


def test_utf8_page_is_saved_as_windows_1252(s, args):
    # Without a project documents are ANSI: a UTF-8 page gets its charset
    # declaration rewritten on opening and is written as Windows-1252.
    web = os.path.join(s.root, "web")
    page = s.write("web/caf\u00e9.html",
                   '<html><head>\n<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">\n'
                   '</head><body>Caf\u00e9 cr\u00e8me</body></html>\n')
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\n" % web))
    s.start(page)
    s.wait_window("Quill (Version %s)" % args.version)
    s.focus()
    s.key("ctrl+s")
    s.key("alt+f", "q")
    code = s.wait_exit()
    check(code == 0, "exit code %s:\n%s" % (code, s.output()))
    data = open(page, "rb").read()
    expected = (b'<html><head>\n<meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-1">\n'
                b'</head><body>Caf\xe9 cr\xe8me</body></html>\n')
    check(data == expected, "saved bytes: %r" % data)


def test_file_with_nul_bytes_is_saved_whole(s, args):
    # Every byte reaches the editor: the NUL and the line after it are saved
    # back with the edit.
    web = os.path.join(s.root, "web")
    original = b"<p>a\x00b</p>\n<p>after</p>\n"
    page = os.path.join(web, "nul.txt")
    os.makedirs(web, exist_ok=True)
    with open(page, "wb") as f:
        f.write(original)
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\n" % web))
    s.start(page)
    s.wait_window("Quill (Version %s)" % args.version)
    s.focus()
    s.key("ctrl+End")
    s.type("<p>new</p>")
    s.key("ctrl+s")
    s.key("alt+f", "q")
    code = s.wait_exit()
    check(code == 0, "exit code %s:\n%s" % (code, s.output()))
    data = open(page, "rb").read()
    check(data == original + b"<p>new</p>", "saved bytes: %r" % data)


def mapped_libraries(pid):
    with open("/proc/%d/maps" % pid) as f:
        return {line.split()[-1] for line in f if "/" in line}


def test_chromium_is_loaded_with_the_first_preview(s, args):
    # The Chromium preview costs nothing at start: neither Chromium nor an
    # OpenGL driver is mapped until the preview is first shown.
    libraries = glob.glob(os.path.join(os.path.dirname(args.quill), "..", "lib*", "**", "quill_chromium.so"),
                          recursive=True)
    if not libraries:
        print("built without Chromium: nothing to look at")
        return
    web = os.path.join(s.root, "web")
    page = s.write("web/page.html", "<html><head><title>Preview page</title></head><body>x</body></html>\n")
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\nEdgeBrowser=1\n" % web))
    s.env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    s.start(page)
    s.wait_window("Quill (Version %s)" % args.version)
    loaded = [m for m in mapped_libraries(s.proc.pid)
              if "WebEngine" in m or "libLLVM" in m or "_dri.so" in m or "quill_chromium" in m]
    check(not loaded, "mapped at start: %s" % loaded)
    s.focus()
    s.key("F12")
    deadline = time.time() + 60
    while time.time() < deadline and not any("libQt6WebEngineCore" in m for m in mapped_libraries(s.proc.pid)):
        time.sleep(0.2)
    check(any("libQt6WebEngineCore" in m for m in mapped_libraries(s.proc.pid)),
          "Chromium not loaded by the preview:\n%s" % s.output())
    s.wait_window("page.html", timeout=60)
    check("Edge browser not available" not in s.visible_windows(), "Chromium failed to load")


if __name__ == "__main__":
    sys.exit(run([test_two_files_edit_quit_and_configuration, test_first_start_cancelled_writes_nothing,
                  test_utf8_page_is_saved_as_windows_1252, test_file_with_nul_bytes_is_saved_whole,
                  test_chromium_is_loaded_with_the_first_preview],
                 sys.argv[1:]))
