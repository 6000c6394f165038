#!/usr/bin/env python3
"""Fails when a text extracted from the sources lacks a German or Hungarian
translation, or when a translation drops or changes a placeholder (%s, %d,
%u), a caption separator "|" or the accelerator "&" of its source text."""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LANGUAGES = ["de", "hu"]
PLACEHOLDER = re.compile(r"%[sdu%]")


def unquote(s):
    s = s.strip()
    assert s.startswith('"') and s.endswith('"'), s
    return bytes(s[1:-1], "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def parse(path):
    """Returns {msgid: (msgstr, fuzzy)} for the active entries of a .po/.pot file."""
    entries = {}
    for block in open(path, encoding="utf-8").read().split("\n\n"):
        msgid = msgstr = None
        context = ""
        field = None
        fuzzy = False
        for line in block.splitlines():
            if line.startswith("#~"):
                msgid = None
                break
            if line.startswith("#,") and "fuzzy" in line:
                fuzzy = True
            elif line.startswith("msgctxt "):
                context, field = unquote(line[8:]), "ctxt"
            elif line.startswith("msgid "):
                msgid, field = unquote(line[6:]), "id"
            elif line.startswith("msgstr "):
                msgstr, field = unquote(line[7:]), "str"
            elif line.startswith('"') and field == "id":
                msgid += unquote(line)
            elif line.startswith('"') and field == "str":
                msgstr += unquote(line)
        if msgid:
            # A text with a context is another entry than the same text without.
            entries[(context + "\x04" + msgid) if context else msgid] = (msgstr or "", fuzzy)
    return entries


def main():
    with tempfile.TemporaryDirectory() as tmp:
        pot = os.path.join(tmp, "quill.pot")
        out = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "update-po"), "--extract-to", pot],
                             capture_output=True, text=True)
        if out.returncode != 0:
            print(out.stdout, out.stderr)
            return 1
        sources = parse(pot)
    problems = []
    for lang in LANGUAGES:
        catalogue = parse(os.path.join(ROOT, "po", lang + ".po"))
        for msgid in sources:
            if msgid not in catalogue:
                problems.append("%s: missing %r" % (lang, msgid))
                continue
            msgstr, fuzzy = catalogue[msgid]
            if not msgstr:
                problems.append("%s: untranslated %r" % (lang, msgid))
            elif fuzzy:
                problems.append("%s: fuzzy %r" % (lang, msgid))
            elif PLACEHOLDER.findall(msgid) != PLACEHOLDER.findall(msgstr):
                problems.append("%s: placeholders differ in %r -> %r" % (lang, msgid, msgstr))
            elif msgid.count("|") != msgstr.count("|"):
                problems.append("%s: caption separator differs in %r -> %r" % (lang, msgid, msgstr))
            elif "&" in msgid.replace("&&", "") and "&" not in msgstr.replace("&&", ""):
                problems.append("%s: accelerator lost in %r -> %r" % (lang, msgid, msgstr))
    for p in problems[:60]:
        print(p)
    if len(problems) > 60:
        print("... and %d more" % (len(problems) - 60))
    print("%d texts, %d problems" % (len(sources), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
