#!/usr/bin/python3
"""compare on Windows: the real tailbench.com under Wine reads saved outputs
from files, from standard input and from pipes, and says what the Linux
program says of the same files, word for word, with the same status.

    compare_e2e.py WINE_RUN PREFIX TAILBENCH_COM LINUX_TAILBENCH

The saved outputs are made by tailbench.com itself, as a Windows user's
would be. Exits 77 (skipped) when Wine cannot start, as wine-run.sh says.
"""
import contextlib
import json
import math
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

from wine import main, run_in, windows_path

WINE_RUN, PREFIX, PROGRAM, LINUX_PROGRAM = sys.argv[1:5]
# The same separators on both sides: Wine takes its user's locale from LANG.
ENVIRONMENT = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")


def on_windows(*arguments, cwd, stdin=None):
    return run_in(WINE_RUN, PREFIX, windows_path(PROGRAM), *arguments, cwd=cwd, stdin=stdin,
                  env=ENVIRONMENT)


def on_linux(*arguments, cwd, stdin=None):
    return subprocess.run([LINUX_PROGRAM, *arguments], cwd=cwd, stdin=stdin,
                          capture_output=True, timeout=300,
                          env={k: v for k, v in ENVIRONMENT.items()
                               if k not in ("DISPLAY", "WAYLAND_DISPLAY")})


class CompareOnWindows(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(dir=pathlib.Path(PREFIX).parent)
        cls.cwd = cls.folder.name
        data = windows_path(pathlib.Path(cls.cwd) / "data.txt")
        made = on_windows("--data-file", data, "make", cwd=cls.cwd)
        assert made.returncode == 0, made.stderr
        for name in ("base.json", "new.json"):
            done = on_windows("--data-file", data, "stream", "record", "--repeat", "8",
                              "--format", "json", cwd=cls.cwd)
            assert done.returncode == 0, done.stderr
            (pathlib.Path(cls.cwd) / name).write_bytes(done.stdout)
        (pathlib.Path(cls.cwd) / "data.txt").unlink()
        (pathlib.Path(cls.cwd) / "not json.json").write_text("{ not json\n")
        (pathlib.Path(cls.cwd) / "a folder").mkdir()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def assertSameAsLinux(self, arguments, stdin_file=None):
        def stdin():
            if not stdin_file:
                return contextlib.nullcontext()
            return open(pathlib.Path(self.cwd) / stdin_file, "rb")
        with stdin() as given:
            windows = on_windows(*arguments, cwd=self.cwd, stdin=given)
        with stdin() as given:
            linux = on_linux(*arguments, cwd=self.cwd, stdin=given)
        self.assertEqual(windows.returncode, linux.returncode,
                         (windows.stderr, linux.stderr))
        self.assertEqual(windows.stdout.decode("utf-8"), linux.stdout.decode("utf-8"))
        self.assertEqual(windows.stderr.decode("utf-8"), linux.stderr.decode("utf-8"))
        return windows

    def test_files_give_the_same_words_and_json(self):
        text = self.assertSameAsLinux(["compare", "base.json", "new.json"])
        self.assertEqual(text.returncode, 0)
        self.assertIn("as long as BASE", text.stdout.decode("utf-8"))
        # The JSON's keys, words and counts are the same; a figure computed
        # through the C library's math functions may differ in its last bit,
        # and so in its last printed digit.
        arguments = ["compare", "--format", "json", "base.json", "new.json"]
        windows = on_windows(*arguments, cwd=self.cwd)
        linux = on_linux(*arguments, cwd=self.cwd)
        self.assertEqual((windows.returncode, windows.stderr), (linux.returncode, linux.stderr))
        lines = [json.loads(line) for line in windows.stdout.splitlines()]
        self.assertEqual(len(lines), len(linux.stdout.splitlines()))
        for mine, theirs in zip(lines, map(json.loads, linux.stdout.splitlines())):
            self.assertEqual(mine.keys(), theirs.keys())
            for key, value in mine.items():
                if isinstance(value, float) and isinstance(theirs[key], float):
                    self.assertTrue(math.isclose(value, theirs[key], rel_tol=1e-12), key)
                else:
                    self.assertEqual(value, theirs[key], key)
        self.assertEqual(sorted(line["action"] for line in lines), ["record", "stream"])

    def test_standard_input_and_a_pipe_read_as_files(self):
        # Labelled as the file is, so that the names line is the same too.
        done = self.assertSameAsLinux(["compare", "--label", "base.json", "-", "new.json"],
                                      stdin_file="base.json")
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout, on_windows("compare", "base.json", "new.json",
                                                 cwd=self.cwd).stdout)
        command = (f"cat base.json | {WINE_RUN} {PREFIX} '{windows_path(PROGRAM)}' "
                   "compare --label base.json - new.json")
        piped = subprocess.run(command, shell=True, cwd=self.cwd, capture_output=True,
                               timeout=300, env=ENVIRONMENT)
        # Wine itself once ended such a run with status 1 and not a word, in
        # the session the test before had left ending; the program says why
        # whenever it fails, so a silent 1 is tried once more.
        if piped.returncode == 1 and not piped.stderr:
            piped = subprocess.run(command, shell=True, cwd=self.cwd, capture_output=True,
                                   timeout=300, env=ENVIRONMENT)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(piped.stdout, done.stdout)

    def test_inputs_that_cannot_be_compared_fail_alike(self):
        for arguments in (["compare", "base.json", "not json.json"],
                          ["compare", "a folder", "new.json"],
                          ["compare", "-", "-"],
                          ["compare", "base.json"]):
            with self.subTest(arguments=arguments):
                done = self.assertSameAsLinux(arguments)
                self.assertEqual(done.returncode, 2)

    def test_a_missing_file_fails_alike_but_in_the_systems_words(self):
        windows = on_windows("compare", "missing.json", "new.json", cwd=self.cwd)
        linux = on_linux("compare", "missing.json", "new.json", cwd=self.cwd)
        self.assertEqual((windows.returncode, linux.returncode), (2, 2))
        said = b"tailbench compare: missing.json: cannot open it: I/O error 2 ("
        self.assertTrue(windows.stderr.startswith(said), windows.stderr)
        self.assertTrue(linux.stderr.startswith(said), linux.stderr)


if __name__ == "__main__":
    if not os.access(LINUX_PROGRAM, os.X_OK):
        print(f"compare_e2e: no Linux program at {LINUX_PROGRAM} to compare with: build it first",
              file=sys.stderr)
        sys.exit(1)
    main("compare_e2e", lambda: on_windows("--version", cwd="."))
