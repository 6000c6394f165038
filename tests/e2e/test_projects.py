"""Projects at start-up: the first start makes the default project and asks for
a new one; a later start with files of a project's folder opens that project."""
import os
import sys
import time

from quill_e2e import check, read_ini, run, utf16_ini


def wait_file(path, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline and not os.path.exists(path):
        time.sleep(0.1)
    return os.path.exists(path)


def test_first_start_on_an_empty_home(s, args):
    s.start()
    # The projects root: the documents folder is offered; Enter takes it.
    s.wait_window("Root directory for projects")
    s.focus()
    s.key("Return")
    # The default project exists now; with fewer than two projects a new one is asked for.
    s.wait_window("New project")
    s.focus()
    s.key("ctrl+a")
    s.type("Bakery")
    s.key("Return")
    s.wait_window("Save project to file")
    s.focus()
    s.key("Return")
    caption = "Quill (Version %s)" % args.version
    s.wait_window(caption)
    docs = os.path.join(s.home, "Documents")
    projects = os.path.join(docs, "Quill-Projects")
    check(os.path.isdir(os.path.join(docs, "default")), "no default project folder")
    new_project = os.path.join(projects, "Projekt02.prj")
    check(wait_file(new_project), "new project file missing: %s" % os.listdir(projects))
    s.focus()
    s.key("alt+f", "q")
    check(s.wait_exit() == 0, "exit code")
    # The default project's file is written with the settings at the end.
    check(os.path.exists(os.path.join(projects, "Default.prj")), "no default project file in %s" % projects)
    sections, _ = read_ini(s.ini)
    check(sections["projects"].get("count") == "2", "Projects: %r" % sections.get("projects"))
    check(sections["projects"].get("active") == "1", "active project: %r" % sections.get("projects"))
    project, _ = read_ini(new_project)
    check(project["project"].get("name") == "Bakery", "project name: %r" % project.get("project"))


def test_files_of_a_project_folder_open_that_project(s, args):
    root = os.path.join(s.root, "sites")
    a = os.path.join(root, "a")
    b = os.path.join(root, "b")
    projects = os.path.join(root, "Quill-Projects")
    for d in (a, b, projects):
        os.makedirs(d)
    for name, path in (("a", a), ("b", b)):
        with open(os.path.join(projects, name + ".prj"), "wb") as f:
            f.write(utf16_ini("[Project]\nName=Site %s\nPath=%s/\n" % (name.upper(), path)))
    one = s.write("sites/b/one.html", "<p>one</p>\n")
    two = s.write("sites/b/two.css", "p { }\n")
    with open(s.ini, "wb") as f:
        f.write(utf16_ini("[Config]\nStdPath=%s/\n\n[Projects]\nCount=2\nActive=0\nName00=%s\nName01=%s\n"
                          % (root, os.path.join(projects, "a.prj"), os.path.join(projects, "b.prj"))))
    s.start(one, two)
    caption = "Quill (Version %s)" % args.version
    s.wait_window(caption)
    r = s.xdotool("search", "--onlyvisible", "--name", "Select")
    check(not r.stdout.strip(), "a selection dialog appeared")
    s.focus()
    s.key("alt+f", "q")
    check(s.wait_exit() == 0, "exit code:\n" + s.output())
    sections, _ = read_ini(s.ini)
    check(sections["projects"].get("active") == "1", "active project: %r" % sections["projects"])
    project, _ = read_ini(os.path.join(projects, "b.prj"))
    names = sorted(v.split("|")[0] for k, v in project["project"].items() if k.startswith("name0"))
    check(names == ["one.html", "two.css"], "documents of project B: %r" % project["project"])


if __name__ == "__main__":
    sys.exit(run([test_first_start_on_an_empty_home, test_files_of_a_project_folder_open_that_project],
                 sys.argv[1:]))
