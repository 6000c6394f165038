"""A UTF-8 HTML5 page edited and saved in a project whose files are ANSI: the
bytes on disk must be in the character set the page declares."""
import os
import re
import sys
import time

from quill_e2e import check, run, utf16_ini


def declared_charset(data):
    m = re.search(rb'<meta\s+charset="([^"]+)"', data, re.I)
    return m.group(1).decode("ascii").lower() if m else None


def test_html5_page_keeps_bytes_and_declaration_together(s, args):
    web = os.path.join(s.root, "web")
    projects = os.path.join(s.root, "Quill-Projects")
    os.makedirs(projects)
    page = s.write("web/page.html",
                   '<!DOCTYPE html>\n<html><head><meta charset="utf-8"></head>\n'
                   '<body><p>Grüße</p></body></html>\n'.encode("utf-8"))
    project = os.path.join(projects, "site.prj")
    with open(project, "wb") as f:
        # Encoding 0: the project's files are ANSI (Windows-1252).
        f.write(utf16_ini("[Project]\nName=Site\nPath=%s/\nEncoding=0\nUseBom=0\n" % web))
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\nAutoSave=0\n[Projects]\nCount=1\nActive=0\n"
                          "Name00=%s\n" % (s.root, project)))
    s.start(page)
    caption = "Quill (Version %s)" % args.version
    main = s.wait_window(caption)
    s.focus(main)
    s.key("ctrl+End")
    s.type("x")
    s.key("ctrl+s")
    time.sleep(0.8)
    data = open(page, "rb").read()
    charset = declared_charset(data)
    check(charset is not None, "no declaration left: %r" % data)
    codec = {"utf-8": "utf-8", "windows-1252": "cp1252", "iso-8859-1": "latin-1"}.get(charset)
    check(codec is not None, "unexpected charset %r" % charset)
    text = data.decode(codec)
    check("Grüße" in text, "declared %s, bytes %r" % (charset, data))
    check(text.rstrip().endswith("x"), "the edit is missing: %r" % data)
    s.key("alt+f", "q")
    code = s.wait_exit()
    check(code == 0, "exit code %s:\n%s" % (code, s.output()))


if __name__ == "__main__":
    sys.exit(run([test_html5_page_keeps_bytes_and_declaration_together], sys.argv[1:]))
