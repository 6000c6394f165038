"""Installs the build into a temporary prefix and checks what a desktop needs:
the program starts from there without a display, the desktop entry and the
AppStream metadata pass their validators, the icon has all its sizes, and the
manual page is well formed and lists the same exit codes as --help."""
import argparse
import configparser
import glob
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

APP_ID = "org.brightfold.Quill"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
MIME_TYPES = ["text/html", "text/css", "application/javascript", "application/x-php",
              "text/vbscript", "application/x-perl", "text/plain"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


def exit_codes(text):
    """The numbers of an exit status list: lines that are a code and a text."""
    return sorted({int(m) for m in re.findall(r"^\s*(\d+)\s+\S", text, re.M)})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    prefix = tempfile.mkdtemp(prefix="quill-install-")
    try:
        r = subprocess.run(["cmake", "--install", args.build, "--prefix", prefix],
                           capture_output=True, text=True)
        check(r.returncode == 0, "cmake --install failed:\n" + r.stdout + r.stderr)
        share = os.path.join(prefix, "share")

        # The program, with no display at all.
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["HOME"] = prefix
        quill = os.path.join(prefix, "bin", "quill")
        r = subprocess.run([quill, "--version"], env=env, capture_output=True, text=True, timeout=60)
        check(r.returncode == 0 and r.stdout.startswith("Quill %s\n" % args.version),
              "installed --version: %d %r %r" % (r.returncode, r.stdout, r.stderr))
        r = subprocess.run([quill, "--help"], env=env, capture_output=True, text=True, timeout=60)
        check(r.returncode == 0, "installed --help: %d" % r.returncode)
        help_codes = exit_codes(r.stdout.split("Exit status:")[-1])
        check(help_codes == list(range(7)), "exit codes in --help: %r" % help_codes)
        # The Chromium view, loaded at the first preview from where the build
        # tree has it below bin/.. (built only with Qt WebEngine).
        for built in glob.glob(os.path.join(args.build, "lib*", "**", "quill_chromium.so"), recursive=True):
            installed = os.path.join(prefix, os.path.relpath(built, args.build))
            check(os.path.isfile(installed), "no %s" % installed)
            with open(installed, "rb") as f:
                check(f.read(4) == b"\x7fELF", "%s is not a library" % installed)
        # Its data and translations, found beside it.
        check(os.path.isfile(os.path.join(share, "quill", "default.html")), "no program data")
        for name in ("html-codes.txt", "html-codes-de.txt", "html-codes-hu.txt"):
            check(os.path.isfile(os.path.join(share, "quill", name)), "no character table " + name)
        for lang in ("de", "hu"):
            check(os.path.isfile(os.path.join(share, "locale", lang, "LC_MESSAGES", "default.mo")),
                  "no %s catalogue" % lang)
        # The help in each language, with the command reference written at build time.
        for folder in ("", "de", "hu"):
            for page in ("index.html", "commands.html"):
                path = os.path.join(share, "quill", "help", folder, page)
                check(os.path.isfile(path), "no help page " + path)
        with open(os.path.join(share, "quill", "help", "de", "commands.html"), encoding="utf-8") as f:
            check('id="ActionPreview"><td>Vorschau</td>' in f.read(), "German command reference")
        r = subprocess.run([quill, "--lang=de", "--frobnicate"], env=env, capture_output=True, text=True,
                           timeout=60)
        check(r.returncode == 2 and "quill --help" in r.stderr, "installed usage error: %r" % r.stderr)

        # The desktop entry.
        desktop = os.path.join(share, "applications", APP_ID + ".desktop")
        r = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
        problems = [l for l in (r.stdout + r.stderr).splitlines() if "error:" in l or "warning:" in l]
        check(r.returncode == 0 and not problems, "desktop-file-validate:\n" + r.stdout + r.stderr)
        entry = configparser.RawConfigParser(strict=True)
        entry.optionxform = str
        entry.read(desktop, encoding="utf-8")
        e = entry["Desktop Entry"]
        check(e["Exec"] == "quill %F", "Exec=%s" % e["Exec"])
        check(e["GenericName"] == "Web Editor", "GenericName=%s" % e["GenericName"])
        check(e["Icon"] == APP_ID, "Icon=%s" % e["Icon"])
        check(e["Categories"] == "Development;WebDevelopment;TextEditor;", "Categories=%s" % e["Categories"])
        mime = e["MimeType"].split(";")
        for m in MIME_TYPES:
            check(m in mime, "MimeType lacks %s" % m)
        for lang in ("de", "hu"):
            for key in ("Name", "GenericName", "Comment"):
                check(e.get("%s[%s]" % (key, lang)), "no %s[%s]" % (key, lang))
            check(e["Comment[%s]" % lang] != e["Comment"], "Comment[%s] is not translated" % lang)

        # The AppStream metadata.
        metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
        r = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
        check(r.returncode == 0, "appstreamcli validate:\n" + r.stdout + r.stderr)
        text = open(metainfo, encoding="utf-8").read()
        check('<release version="%s"' % args.version in text, "the release is not this version")
        check('<launchable type="desktop-id">%s.desktop</launchable>' % APP_ID in text, "no launchable")
        for lang in ("de", "hu"):
            check('xml:lang="%s"' % lang in text, "no %s translation in the metadata" % lang)

        # The icon: scalable and every size.
        hicolor = os.path.join(share, "icons", "hicolor")
        check(os.path.isfile(os.path.join(hicolor, "scalable", "apps", APP_ID + ".svg")), "no SVG icon")
        for size in ICON_SIZES:
            path = os.path.join(hicolor, "%dx%d" % (size, size), "apps", APP_ID + ".png")
            check(os.path.isfile(path), "no %d px icon" % size)
            check(png_size(path) == (size, size), "%s is %r" % (path, png_size(path)))

        # The manual page.
        man = os.path.join(share, "man", "man1", "quill.1.gz")
        source = gzip.open(man, "rt", encoding="utf-8").read()
        r = subprocess.run(["groff", "-man", "-ww", "-z"], input=source, capture_output=True, text=True)
        check(r.returncode == 0 and not r.stderr, "groff warnings:\n" + r.stderr)
        r = subprocess.run(["man", "-l", man], capture_output=True, text=True,
                           env=dict(env, MANWIDTH="80", PAGER="cat"))
        check(r.returncode == 0, "man -l: " + r.stderr)
        page = re.sub(".\b", "", r.stdout)  # no bold or underline by overstriking
        check("EXIT STATUS" in page and "ENVIRONMENT" in page, "manual page sections:\n" + page)
        status = page.split("EXIT STATUS")[1].split("ENVIRONMENT")[0]
        check(exit_codes(status) == help_codes, "exit codes of the manual page: %r" % exit_codes(status))
        for option in ("--publish", "--dry-run", "--new-instance", "QUILL_FTP_PASSWORD"):
            check(option in page.replace("\u2010", "-"), "%s missing from the manual page" % option)
        print("PASS installed into", prefix)
        return 0
    except Failure as e:
        print("FAIL", e)
        return 1
    finally:
        if not os.environ.get("QUILL_KEEP_TEST_HOME"):
            shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
