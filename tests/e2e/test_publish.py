"""Publishing from the real program: F9, the transfer dialog's Start, the
password question, and the files arrive on a local FTP server."""
import os
import socket
import subprocess
import sys
import time

from quill_e2e import ROOT_DIR, check, run, utf16_ini


_port_lock = None


def free_port_block():
    """A block of 40 ports below 32768, locked the way the C++ server tests
    lock theirs (/tmp/quill-ftp-ports-N.lock), so parallel tests never share one."""
    global _port_lock
    import fcntl
    blocks = (32000 - 20000) // 40
    first = os.getpid() % blocks
    for i in range(blocks):
        block = (first + i) % blocks
        fd = os.open("/tmp/quill-ftp-ports-%d.lock" % block, os.O_RDWR | os.O_CREAT, 0o666)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            os.close(fd)
            continue
        base = 20000 + block * 40
        free = True
        for port in range(base, base + 40):
            with socket.socket() as sock:
                try:
                    sock.bind(("127.0.0.1", port))
                except OSError:
                    free = False
                    break
        if free:
            _port_lock = fd
            return base
        os.close(fd)
    raise RuntimeError("no free block of ports")


def start_server(s, home, cert=None):
    """pyftpdlib on a free port; FTPS when `cert` names a PEM file."""
    port = free_port_block()
    script = os.path.join(ROOT_DIR, "tests", "ftp", "fixtures", "pyftpd_server.py")
    log = open(os.path.join(s.root, "ftpd.log"), "wb")
    tls = ["--cert", cert] if cert else []
    proc = subprocess.Popen(["/usr/bin/python3", script, "--port", str(port), "--home", home,
                             "--passive", "%d-%d" % (port + 1, port + 39)] + tls,
                            stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    deadline = time.time() + 15
    while time.time() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5) as c:
                if c.recv(3) == b"220":
                    return proc, port
        except OSError:
            time.sleep(0.1)
    proc.kill()
    raise RuntimeError("FTP server did not start")


def write_project(s, site, port, tls):
    """One project "Site" publishing `site` to www on the server, and a configuration that opens it."""
    projects = os.path.join(s.root, "Quill-Projects")
    os.makedirs(projects, exist_ok=True)
    with open(os.path.join(projects, "site.prj"), "wb") as f:
        f.write(utf16_ini("[Project]\nName=Site\nPath=%s/\nTextTypes=htm*,css\nBinTypes=png\n"
                          "TransferMode=2\nHost=127.0.0.1\nPort=%d\nUsername=test\nPassword=\n"
                          "RemotePath=www\nPassive=1\nUseTLS=%d\nEncoding=3\nUseBom=0\n"
                          % (site, port, 2 if tls else 0)))
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\n\n[Projects]\nCount=1\nActive=0\nName00=%s\n"
                          % (s.root, os.path.join(projects, "site.prj"))))


def test_publish_a_project_with_f9(s, args):
    site = os.path.join(s.root, "site")
    served = os.path.join(s.root, "served")
    os.makedirs(os.path.join(served, "www"))
    page = s.write("site/index.html", "<html><body><p>Hello</p></body></html>\n")
    s.write("site/css/style.css", "p { color: red; }\n")
    s.write("site/img/logo.png", b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 40)
    s.write("site/~draft.html", "never sent\n")
    s.write("site/notes.txt", "not a project file type\n")
    proc, port = start_server(s, served)
    try:
        write_project(s, site, port, tls=False)
        s.start(page)
        main = s.wait_window("Quill (Version %s)" % args.version)
        s.focus()
        s.key("F9")
        dialog = s.wait_window("File transfer")
        s.focus(dialog)
        # The selected "Only current file:" has the focus; the arrows move to "All project files".
        s.key("Down", "Down", "Down")
        s.key("Return")  # "Start"
        password = s.wait_window("FTP connection")
        s.focus(password)
        s.type("secret")
        s.key("Return")
        status = s.wait_window("FTP: 127.0.0.1")
        # The status window waits for OK at the end: show it, then close it.
        deadline = time.time() + 30
        while time.time() < deadline and not os.path.exists(os.path.join(served, "www", "img", "logo.png")):
            time.sleep(0.2)
        time.sleep(1.0)
        shots = os.environ.get("QUILL_SCREENSHOT_DIR")
        if shots:
            s.screenshot_window(os.path.join(shots, "transfer-status.png"), status)
        s.focus(status)
        s.key("Return")
        s.window = main
        s.close_window(main)
        check(s.wait_exit() == 0, "exit code:\n" + s.output())
        www = os.path.join(served, "www")
        check(open(os.path.join(www, "index.html"), "rb").read() == open(page, "rb").read(), "index.html differs")
        check(os.path.exists(os.path.join(www, "css", "style.css")), "style.css missing: %r" % list(os.walk(www)))
        check(open(os.path.join(www, "img", "logo.png"), "rb").read().startswith(b"\x89PNG"), "logo.png differs")
        check(not os.path.exists(os.path.join(www, "~draft.html")), "a '~' file was sent")
        check(not os.path.exists(os.path.join(www, "notes.txt")), "a file of another type was sent")
        # The server copy carries the local file's time.
        local = int(os.path.getmtime(page))
        remote = int(os.path.getmtime(os.path.join(www, "index.html")))
        check(abs(local - remote) <= 2, "remote time %d, local %d" % (remote, local))
        log = os.path.join(s.appdata, "quill.log")
        check(os.path.exists(log), "no transfer log")
    finally:
        try:
            os.killpg(proc.pid, 9)
        except OSError:
            pass


def make_certificate(s):
    """A self-signed certificate no trust store knows, with its key, in one PEM file."""
    key = os.path.join(s.root, "server.key")
    crt = os.path.join(s.root, "server.crt")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=localhost", "-keyout", key, "-out", crt],
                   check=True, capture_output=True)
    pem = os.path.join(s.root, "server.pem")
    with open(pem, "wb") as f:
        f.write(open(crt, "rb").read() + open(key, "rb").read())
    return pem


def test_an_unknown_certificate_is_asked_about_and_no_sends_nothing(s, args):
    site = os.path.join(s.root, "site")
    served = os.path.join(s.root, "served")
    os.makedirs(os.path.join(served, "www"))
    page = s.write("site/index.html", "<html><body><p>Hello</p></body></html>\n")
    pem = make_certificate(s)
    proc, port = start_server(s, served, pem)
    try:
        write_project(s, site, port, tls=True)
        s.start(page)
        title = "Quill (Version %s)" % args.version
        main = s.wait_window(title)
        s.focus()
        s.key("F9")
        dialog = s.wait_window("File transfer")
        s.focus(dialog)
        s.key("Down", "Down", "Down")
        s.key("Return")  # "Start"
        password = s.wait_window("FTP connection")
        s.focus(password)
        s.type("secret")
        s.key("Return")
        # The question carries the program's caption, like the main window.
        question = None
        deadline = time.time() + 30
        while time.time() < deadline and question is None:
            r = s.xdotool("search", "--onlyvisible", "--name", "Quill")
            others = [w for w in r.stdout.split() if w.strip() and w != main]
            names = {w: s.xdotool("getwindowname", w).stdout.strip() for w in others}
            question = next((w for w, n in names.items() if n == title), None)
            time.sleep(0.3)
        check(question is not None, "no certificate question:\n" + s.output())
        time.sleep(0.5)
        shots = os.environ.get("QUILL_SCREENSHOT_DIR")
        if shots:
            s.screenshot_window(os.path.join(shots, "certificate-question.png"), question)
        s.focus(question)
        s.key("Return")  # No is the default
        time.sleep(2.0)
        check(os.listdir(os.path.join(served, "www")) == [], "files were sent after No")
        s.window = main
        # Whatever the run left open (the error box, the status window) goes with Escape.
        for _ in range(3):
            s.key("Escape")
        s.close_window(main)
        check(s.wait_exit() == 0, "exit code:\n" + s.output())
        check(os.listdir(os.path.join(served, "www")) == [], "files were sent after No")
    finally:
        try:
            os.killpg(proc.pid, 9)
        except OSError:
            pass


if __name__ == "__main__":
    sys.exit(run([test_publish_a_project_with_f9,
                  test_an_unknown_certificate_is_asked_about_and_no_sends_nothing], sys.argv[1:]))
