#!/usr/bin/python3
"""The manual page and the bash, zsh and fish completions the build writes
offer exactly the options, actions and formats the program itself knows,
those of its commands too, and work in their shells; the desktop entry and
AppStream metadata pass their validators.

usage: docs_match_help.py PROGRAM SOURCE_DIR BUILT_PACKAGE_DIR
"""
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PROGRAM, SOURCE, BUILT = sys.argv[1], Path(sys.argv[2]).resolve(), Path(sys.argv[3]).resolve()
del sys.argv[1:4]
PACKAGE = SOURCE / "package"
MANUAL = BUILT / "tailbench.1"
COMPLETIONS = BUILT / "completions"
APP_ID = "org.tailbench.TailBench"
COMMANDS = ("compare", "plot", "clean")


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, **kwargs)


def help_options(*command):
    result = run(PROGRAM, *command, "--help")
    assert result.returncode == 0, result.stderr
    out = result.stdout
    section = out.split("\nOptions:\n", 1)[1].split("\n\n", 1)[0]
    options = set()
    for line in section.splitlines():
        # An option's line starts two spaces in; its help's lines further.
        match = re.match(r"  ((?:-[\w-]+, )*-[\w-]+)", line)
        if match:
            options.update(match.group(1).split(", "))
    return options


def choices(kind):
    """The choices the program's own usage error lists: 'choose a, b or c.'"""
    args = ["no-such-thing"] if kind == "action" else [f"--{kind}", "no-such-thing", "stream"]
    err = run(PROGRAM, *args).stderr
    listed = re.search(r"choose (.*)\.", err).group(1)
    return set(re.split(r", | or ", listed))


def compare_formats():
    """As compare's usage error lists them: 'choose a or b.'"""
    err = run(PROGRAM, "compare", "--format", "no-such-thing", "a.json", "b.json").stderr
    return set(re.split(r", | or ", re.search(r"choose (.*)\.", err).group(1)))


def tagged(section):
    lines = man_sections()[section]
    return [lines[i + 1] for i, line in enumerate(lines) if line == ".TP"]


def man_sections():
    text = MANUAL.read_text()
    sections, name = {}, None
    for line in text.splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip('"')
            sections[name] = []
        elif name:
            sections[name].append(line.replace("\\-", "-"))
    return sections


def options_in(text):
    return set(re.findall(r"(?<![\w-])(--?[a-zA-Z][\w-]*)", text))


class ManualPage(unittest.TestCase):
    def test_lists_the_options_of_help(self):
        self.assertEqual(options_in("\n".join(tagged("OPTIONS"))), help_options())
        for command in COMMANDS:
            self.assertEqual(options_in("\n".join(tagged(command.upper()))), help_options(command))

    def test_lists_the_actions(self):
        self.assertEqual({line.split()[1] for line in tagged("ACTIONS")}, choices("action"))

    def test_names_every_format_and_order(self):
        text = "\n".join(man_sections()["OPTIONS"])
        for choice in choices("format") | choices("order"):
            self.assertIn(f"\\fB{choice}\\fR", text)
        compare = "\n".join(man_sections()["COMPARE"])
        for choice in compare_formats():
            self.assertIn(f"\\fB{choice}\\fR", compare)

    def test_renders_without_warnings(self):
        result = run("man", "--warnings", "-E", "UTF-8", "-l", str(MANUAL),
                     env={"MANWIDTH": "80", "LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")


class BashCompletion(unittest.TestCase):
    def complete(self, *words, cwd=None):
        script = f"""
            source {COMPLETIONS / 'tailbench.bash'}
            COMP_WORDS=(tailbench {' '.join(repr(w) for w in words)})
            COMP_CWORD={len(words)}
            _tailbench
            printf '%s\\n' "${{COMPREPLY[@]}}"
        """
        result = run("bash", "-c", script, cwd=cwd)
        self.assertEqual(result.stderr, "")
        return set(result.stdout.split())

    def test_offers_the_options_actions_and_formats(self):
        self.assertEqual(self.complete("-"), help_options())
        self.assertEqual(self.complete(""), choices("action") | set(COMMANDS))
        self.assertEqual(self.complete("make", ""), choices("action"))
        self.assertEqual(self.complete("--format", ""), choices("format"))
        self.assertEqual(self.complete("--format", "j"), {"json"})
        self.assertEqual(self.complete("--order", ""), choices("order"))
        self.assertEqual(self.complete("--repeat", ""), set())

    def test_offers_the_options_of_compare_and_plot_and_saved_runs(self):
        for command in COMMANDS:
            self.assertEqual(self.complete(command, "-"), help_options(command))
            self.assertEqual(self.complete(command, "--repeat", "-"), help_options(command))
        self.assertEqual(self.complete("compare", "--format", ""), compare_formats())
        with tempfile.TemporaryDirectory() as folder:
            for name in ("a.json", "b.txt", "sub/c.json"):
                (Path(folder) / name).parent.mkdir(exist_ok=True)
                (Path(folder) / name).touch()
            self.assertEqual(self.complete("compare", "a.json", "", cwd=folder), {"a.json", "sub"})
            self.assertEqual(self.complete("plot", "-o", "", cwd=folder), {"a.json", "b.txt", "sub"})

    def test_offers_files_for_the_data_file(self):
        self.assertIn(str(PACKAGE / "tailbench.1.in"), self.complete("--data-file", f"{PACKAGE}/tail"))


class FishCompletion(unittest.TestCase):
    def complete(self, line):
        script = f"source {COMPLETIONS / 'tailbench.fish'}; complete -C {line!r}"
        result = run("fish", "--no-config", "-c", script)
        self.assertEqual(result.stderr, "")
        return {entry.split("\t")[0] for entry in result.stdout.splitlines()}

    def test_offers_the_options_actions_and_formats(self):
        self.assertEqual(self.complete("tailbench -"), help_options())
        self.assertEqual(self.complete("tailbench "), choices("action") | set(COMMANDS))
        self.assertEqual(self.complete("tailbench make "), choices("action"))
        self.assertEqual(self.complete("tailbench --format "), choices("format"))
        self.assertEqual(self.complete("tailbench --order "), choices("order"))
        for command in COMMANDS:
            self.assertEqual(self.complete(f"tailbench {command} -"), help_options(command))
        self.assertEqual(self.complete("tailbench compare --format "), compare_formats())


class ZshCompletion(unittest.TestCase):
    text = (COMPLETIONS / "_tailbench").read_text()

    def test_parses(self):
        result = run("zsh", "-n", str(COMPLETIONS / "_tailbench"))
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def function(self, name):
        return re.search(rf"^{name}\(\) {{\n(.*?)^}}", self.text, re.M | re.S).group(1)

    def options(self, name):
        # A zsh option entry: an optional '(exclusions)', the names, then '[description]'.
        specs = [re.sub(r"^\s*'?\([^)]*\)'?", "", line).split("[", 1)[0]
                 for line in self.function(name).splitlines() if "[" in line]
        return options_in(" ".join(specs))

    def test_lists_the_options_actions_and_formats(self):
        self.assertEqual(self.options("_tailbench_run"), help_options())
        run_spec = self.function("_tailbench_run")
        first = re.search(r"'1:action:\(\((.*)\)\)'", run_spec).group(1)
        self.assertEqual(set(re.findall(r"(\w+)\\:", first)), choices("action") | set(COMMANDS))
        actions = re.search(r"\*:action:\(\((.*)\)\)", run_spec).group(1)
        self.assertEqual(set(re.findall(r"(\w+)\\:", actions)), choices("action"))
        formats = re.search(r"--format=.*:\((.*)\)'", run_spec).group(1)
        self.assertEqual(set(formats.split()), choices("format"))
        orders = re.search(r"--order=.*:\((.*)\)'", run_spec).group(1)
        self.assertEqual(set(orders.split()), choices("order"))

    def test_lists_the_options_of_compare_and_plot(self):
        for command in COMMANDS:
            self.assertEqual(self.options(f"_tailbench_{command}"), help_options(command))
        formats = re.search(r"--format=.*:\((.*)\)'", self.function("_tailbench_compare")).group(1)
        self.assertEqual(set(formats.split()), compare_formats())


class DesktopFiles(unittest.TestCase):
    def test_the_desktop_entry_is_valid_and_opens_the_program(self):
        entry = PACKAGE / f"{APP_ID}.desktop"
        result = run("desktop-file-validate", str(entry))
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        fields = dict(line.split("=", 1) for line in entry.read_text().splitlines() if "=" in line)
        self.assertEqual(fields["Exec"], "tailbench")
        self.assertEqual(fields["Icon"], APP_ID)
        self.assertIn("System", fields["Categories"].split(";"))

    def test_the_metainfo_is_valid_and_names_the_entry_and_screenshot(self):
        metainfo = BUILT / f"{APP_ID}.metainfo.xml"
        result = run("appstreamcli", "validate", "--no-net", "--no-color", str(metainfo))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        text = metainfo.read_text()
        self.assertIn(f'<launchable type="desktop-id">{APP_ID}.desktop</launchable>', text)
        screenshot = re.search(r"<image>.*/(docs/window\.png)</image>", text)
        self.assertTrue(screenshot and (SOURCE / screenshot.group(1)).is_file())
        self.assertIn('<release version="', text)

    def test_every_icon_size_is_rendered(self):
        for size in (16, 24, 32, 48, 64, 128, 256):
            png = BUILT / "icon" / f"{size}x{size}" / f"{APP_ID}.png"
            header = png.read_bytes()[:24]
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n", png)
            width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
            self.assertEqual((width, height), (size, size))


if __name__ == "__main__":
    unittest.main(verbosity=2)
