#!/usr/bin/python3
"""The README's example outputs are what the program prints, in shape and
words (the figures are the machine's), its options are the program's, the
field tables of docs/outputs.md name exactly the keys of the program's JSON
lines, and the recipes of docs/architecture.md name files that are there,
holding the tables they say. (scripts/check-recipes follows the recipes.)

usage: docs_match_program.py PROGRAM SOURCE_DIR
"""
import json
import re
import shlex
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PROGRAM, SOURCE = str(Path(sys.argv[1]).resolve()), Path(sys.argv[2]).resolve()
del sys.argv[1:3]
README = SOURCE / "README.md"
OUTPUTS = SOURCE / "docs" / "outputs.md"
ARCHITECTURE = SOURCE / "docs" / "architecture.md"
PROMPT = "$ build/tailbench "

NUMBER = r"[-+]?\d+(?:[.,]\d+)*(?:e[-+]?\d+)?"
# Words that change with the figures, each written as one of its forms: the
# program picks the form, the README shows one of them.
SAME_WORDS = [
    # What the runs were made on, which differs from machine to machine.
    (r"^tailbench \S+, started \S+ on host .*", "CONTEXT"),
    (r"^CPU .* × .*; data file .*; options: .*", "CONTEXT"),
    (r"first # µs, then ", ""),
    # A first run far slower than the rest is set apart only in some sessions.
    (r" after the first, set apart", ""),
    (r"no outliers|# outliers? \(# severe\)|# outlier\b", "# outliers"),
    (r"heap # kbyte(?: to # kbyte, not the same)? in every run", "heap # kbyte"),
    (r"; (?:\w+'s heap grew # kbyte (?:more|less) than \w+'s|the heap grew the same in both)",
     "; HEAP"),
    (r"p < #", "p #"),
    # The verdict stands before the interval or after it, by what it says.
    (r"(as long as \w+)(?:: no difference at #% \((CI [^)]*)\)|"
     r" \(#% (CI [^)]*)\): \w+ is faster)", r"\1: VERDICT (\2\3)"),
    (r"# of # \w+ runs(?: and # of # \w+ runs)?", "COUNTS"),
]
# Lines the program prints only when the runs call for them.
OPTIONAL = ("The first run ", "Warning: ", "NEW differs from BASE: ")


def shape(line):
    """A line with its figures taken out and its spacing made one space."""
    line = re.sub(NUMBER, "#", line)
    line = re.sub(r" +", " ", line.strip())
    for pattern, same in SAME_WORDS:
        line = re.sub(pattern, same, line)
    return line


def examples():
    """Each fenced block of the README that shows a command and its output."""
    block = None
    for line in README.read_text().splitlines():
        if line.startswith("```"):
            if block and block[0].startswith(PROMPT):
                yield shlex.split(block[0][len(PROMPT):]), block[1:]
            block = [] if block is None else None
        elif block is not None:
            block.append(line)


def run(args, **kwargs):
    result = subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=300,
                            **kwargs)
    assert result.returncode == 0, (args, result.stderr)
    return result.stdout


def without_optional(lines, others):
    """Lines, less the optional ones that the other side lacks."""
    present = {kind for kind in OPTIONAL for line in others if line.startswith(kind)}
    return [line for line in lines
            if not line.startswith(OPTIONAL) or any(line.startswith(p) for p in present)]


class ReadmeExamples(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.data = str(Path(cls.folder.name) / "tailbench.txt")
        run(["--data-file", cls.data, "make"])

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def output_of(self, args):
        if args[0] == "compare":
            # Two saved sessions under the names the example gives them.
            for name in args[1:]:
                saved = run(["--data-file", self.data, "stream", "record", "--repeat", "20",
                             "--format", "json"])
                Path(self.folder.name, name).write_text(saved)
            return run(args, cwd=self.folder.name)
        return run(["--data-file", self.data, *args])

    def test_every_example_is_what_the_program_prints(self):
        shown = list(examples())
        self.assertGreaterEqual(len(shown), 3, "the README's examples were not found")
        for args, lines in shown:
            with self.subTest(command=" ".join(args)):
                printed = self.output_of(args).splitlines()
                expected = [shape(line) for line in without_optional(lines, printed)]
                actual = [shape(line) for line in without_optional(printed, lines)]
                self.assertEqual(expected, actual)

    def test_the_options_it_names_are_the_programs(self):
        help_text = "".join(run([*command, "--help"]) for command in ([], ["compare"], ["plot"]))
        named = set(re.findall(r"`(--[a-z][a-z-]*)", README.read_text()))
        self.assertTrue(named)
        for option in named:
            self.assertIn(option, help_text)


def table_keys(section):
    """The backticked names in the first column of a section's table."""
    text = OUTPUTS.read_text().split(f"\n### {section}\n", 1)[1].split("\n#", 1)[0]
    keys = []
    for row in re.findall(r"^\| (.*?) \|", text, re.M):
        keys += re.findall(r"`([a-z_0-9]+)`", row)
    return keys


class OutputFields(unittest.TestCase):
    def test_the_tables_name_every_key_of_every_line(self):
        with tempfile.TemporaryDirectory() as folder:
            data = str(Path(folder) / "tailbench.txt")
            printed = run(["--data-file", data, "make", "stream", "record", "--repeat", "6",
                           "--format", "json"])
        lines = [json.loads(line) for line in printed.splitlines()]
        kinds = {"The context": lines[0],
                 "A run": next(line for line in lines if "action" in line),
                 "A summary": next(line for line in lines if "summary" in line),
                 "A comparison": next(line for line in lines if "comparison" in line)}
        for section, line in kinds.items():
            with self.subTest(section=section):
                keys = set(line) - {"summary", "comparison", "context"}
                documented = table_keys(section)
                self.assertEqual(len(documented), len(set(documented)), documented)
                self.assertEqual(set(documented), keys)


def recipe(title):
    text = ARCHITECTURE.read_text()
    return text.split(f"\n## {title}\n", 1)[1].split("\n## ", 1)[0]


class Recipes(unittest.TestCase):
    # Each recipe, and a table it adds a row to with where that table starts.
    RECIPES = {"Adding a read method": ("session/Actions.cpp", "constexpr std::array kActions"),
               "Adding an output format": ("report/Formats.cpp", "constexpr std::array kFormats")}

    def test_the_files_they_name_are_there(self):
        for title in self.RECIPES:
            named = re.findall(r"`([^` ]+/[^` ]+\.\w+)`", recipe(title).replace("\n", " "))
            self.assertTrue(named, title)
            for path in named:
                with self.subTest(recipe=title, path=path):
                    # A new file's name (report/<Name>.cpp) names only its folder.
                    self.assertTrue((SOURCE / re.sub(r"<[^>]*>.*", "", path)).exists())

    def test_the_tables_they_add_to_are_where_they_say(self):
        for title, (path, table) in self.RECIPES.items():
            with self.subTest(recipe=title):
                self.assertIn(f"`{path}`", recipe(title).replace("\n", " "))
                self.assertIn(table, (SOURCE / path).read_text())


if __name__ == "__main__":
    unittest.main(verbosity=2)
