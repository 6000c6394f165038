"""Find and replace in the real program: Ctrl+R, a word and its replacement,
"Replace &all" with "&All" at the first question, Ctrl+S; the file keeps its
Windows-1252 encoding and holds the replacement.

The replacement "schöne" is the one kept from the last session: xdotool types
a character outside the keyboard map by remapping a key on the fly, and the
program now and then sees the key before the new map, which loses the "ö"."""
import sys
import time

from quill_e2e import check, run, utf16_ini


def test_replace_all_and_save(s, args):
    web = s.root + "/web"
    page = s.write("web/page.html", b"<p>Alte Stra\xdfe, alte Wege</p>\r\n<p>alte Zeit</p>\r\n")
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\nAutoSave=0\nReplaceText=schöne\n" % web))
    s.start(page)
    main = s.wait_window("Quill (Version %s)" % args.version)
    s.focus()
    s.key("ctrl+r")
    dialog = s.wait_window("Replace text")
    s.focus(dialog)
    s.key("ctrl+a")
    s.type("alte")
    s.key("Tab")  # "Replace by" holds the kept "schöne"
    s.key("alt+a")  # "Replace &all"
    confirm = s.wait_window("Confirm replacement")
    s.focus(confirm)
    s.key("alt+a")  # "&All": this one and the rest without asking
    time.sleep(0.5)
    s.focus(main)
    s.key("ctrl+s")
    time.sleep(0.7)
    text = open(page, "rb").read()
    expected = b"<p>sch\xf6ne Stra\xdfe, sch\xf6ne Wege</p>\r\n<p>sch\xf6ne Zeit</p>\r\n"
    check(text == expected, "page.html: %r, expected %r" % (text, expected))
    s.key("alt+f", "q")
    code = s.wait_exit()
    check(code == 0, "exit code %s:\n%s" % (code, s.output()))


if __name__ == "__main__":
    sys.exit(run([test_replace_all_and_save], sys.argv[1:]))
