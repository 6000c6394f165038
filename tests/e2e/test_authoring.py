"""Authoring commands from the keyboard in the real program: the default keys
of a table cell and of the current year, and a frameset through the menu
"&Insert" > "&Codes" > "&Frames" and its dialog."""
import os
import sys
import time

from quill_e2e import check, run, utf16_ini


def test_keys_and_menu_write_markup(s, args):
    web = os.path.join(s.root, "web")
    page = s.write("web/page.html", "")
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\nAutoSave=0\n" % web))
    s.start(page)
    caption = "Quill (Version %s)" % args.version
    main = s.wait_window(caption)
    s.focus()
    # "Tables": Ctrl+Shift+F writes a data cell with the caret inside.
    s.key("ctrl+shift+f", "End", "Return")
    # "Other": Ctrl+Alt+Y writes the year.
    s.key("ctrl+alt+y", "Return")
    # "&Font" and "&Frames" share their letter, so the arrows lead there:
    # "&Codes", its fifth entry "&Frames", and that one's first entry.
    s.key("alt+i", "Right", "Down", "Down", "Down", "Down", "Right", "Return")
    s.wait_window("Vertical frame")
    s.key("ctrl+a")
    s.type("25%,*")
    s.key("Return")
    time.sleep(0.3)
    s.focus(main)
    s.key("ctrl+s")
    time.sleep(0.5)
    year = time.strftime("%Y").encode()
    text = open(page, "rb").read()
    expected = b'<td></td>\r\n' + year + b'\r\n<frameset cols="25%,*">\r\n\r\n</frameset>'
    check(text == expected, "page.html: %r, expected %r" % (text, expected))
    s.key("alt+f", "q")
    code = s.wait_exit()
    check(code == 0, "exit code %s:\n%s" % (code, s.output()))


if __name__ == "__main__":
    sys.exit(run([test_keys_and_menu_write_markup], sys.argv[1:]))
