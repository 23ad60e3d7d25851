#!/usr/bin/python3
"""The command line on Windows: the real tailbench.com under Wine, its
outputs read back by Python's own json and csv modules.

    cli_e2e.py WINE_RUN PREFIX TAILBENCH_COM CTRLC_DRIVER

Exits 77 (skipped) when Wine cannot start, as wine-run.sh says.
"""
import csv
import io
import json
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

from wine import main, run_in, windows_path

WINE_RUN, PREFIX, PROGRAM, CTRLC_DRIVER = sys.argv[1:5]
MIB = 1 << 20
LINE = b"*" * 1021 + b"#\r\n"


def run(*arguments, timeout=300):
    return run_in(WINE_RUN, PREFIX, *arguments, timeout=timeout)


def tailbench(*arguments):
    return run(windows_path(PROGRAM), *arguments)


class CommandLine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(dir=pathlib.Path(PREFIX).parent)
        cls.data = pathlib.Path(cls.folder.name) / "data file.txt"
        cls.dataFile = windows_path(cls.data)
        made = tailbench("--data-file", cls.dataFile, "make", "--format", "json")
        assert made.returncode == 0, made.stderr
        cls.context, cls.makeLine = [json.loads(line) for line in made.stdout.splitlines()]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_make_writes_the_data_file(self):
        content = self.data.read_bytes()
        self.assertEqual(len(content), 50 * MIB)
        self.assertEqual(content, LINE * (50 * 1024))
        self.assertEqual(self.makeLine["action"], "make")
        self.assertTrue(self.makeLine["ok"])
        self.assertEqual(self.makeLine["data_file"], self.dataFile)
        self.assertEqual(self.makeLine["file_size"], 50 * MIB)

    def test_every_output_begins_with_what_it_ran_on(self):
        context = self.context
        self.assertTrue(context["context"])
        self.assertEqual(context["system"], "Windows")
        self.assertRegex(context["kernel"], r"^\d+\.\d+\.\d+$")
        self.assertEqual(context["architecture"], "x86_64")
        self.assertGreater(context["cpus"], 0)
        self.assertEqual(context["page_size"], 4096)
        self.assertGreater(context["memory_bytes"], 0)
        self.assertTrue(context["host"])
        self.assertEqual(context["data_file"], self.dataFile)
        self.assertTrue(context["fs_device"].endswith("\\"), context["fs_device"])
        self.assertTrue(context["fs_type"])
        # Quoted as cmd.exe and a Windows program read the line back: a path
        # without blanks bare, backslashes as typed.
        dataFile = self.dataFile
        if any(c in dataFile for c in ' \t"&|<>^'):
            dataFile = '"' + dataFile + '"'
        self.assertEqual(context["options"], "--data-file " + dataFile + " make --format json")
        self.assertRegex(context["started"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        done = tailbench("--data-file", self.dataFile, "stream")
        self.assertEqual(done.returncode, 0, done.stderr)
        first = done.stdout.decode("utf-8").splitlines()[0]
        self.assertTrue(first.startswith("tailbench "), first)
        self.assertIn(f"on host {context['host']} (Windows {context['kernel']}, x86_64)", first)

    def test_json_reads_back_as_runs_summaries_and_a_comparison(self):
        done = tailbench("--data-file", self.dataFile, "stream", "record", "--repeat", "3",
                         "--format", "json")
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
        runs = [line for line in lines if "action" in line and not line.get("summary")
                and not line.get("comparison")]
        self.assertEqual([(r["action"], r["round"]) for r in runs],
                         [("stream", 1), ("record", 1), ("record", 2), ("stream", 2),
                          ("stream", 3), ("record", 3)])
        for r in runs:
            self.assertTrue(r["ok"], r)
            self.assertRegex(r["time_text"], r"^\d+ msec$")
            self.assertRegex(r["heap_text"], r"^[\d,]+ kbyte$")
            self.assertGreater(r["elapsed_us"], 0)
            self.assertEqual(r["file_size"], 50 * MIB)
            self.assertEqual(r["data_file"], self.dataFile)
            self.assertIsNone(r["error"])
        # The record method still holds its one-mebibyte buffer.
        for r in runs:
            self.assertGreaterEqual(r["heap_growth_bytes"],
                                    (2 if r["action"] == "record" else 1) * MIB)
        summaries = [line for line in lines if line.get("summary")]
        self.assertEqual([(s["action"], s["runs"]) for s in summaries],
                         [("stream", 3), ("record", 3)])
        comparison = [line for line in lines if line.get("comparison")]
        self.assertEqual(len(comparison), 1)
        self.assertEqual((comparison[0]["a"], comparison[0]["b"]), ("stream", "record"))
        self.assertEqual(comparison[0]["method"], "paired")
        self.assertEqual(comparison[0]["reason"], "too_few_runs")

    def test_csv_reads_back_with_warmups_and_grouped_runs(self):
        done = tailbench("--data-file", self.dataFile, "stream", "record", "--repeat", "4",
                         "--warmup", "1", "--order", "grouped", "--format", "csv")
        self.assertEqual(done.returncode, 0, done.stderr)
        # CSV's own CR LF, as on Linux, and no other line ending added to it.
        self.assertNotIn(b"\r\r", done.stdout)
        rows = list(csv.DictReader(io.StringIO(done.stdout.decode("utf-8"))))
        kinds = [row["kind"] for row in rows]
        self.assertEqual(kinds, ["context"] + ["run"] * 10 + ["summary"] * 2 + ["comparison"])
        self.assertEqual([row["action"] for row in rows[1:11]], ["stream"] * 5 + ["record"] * 5)
        self.assertEqual([row["warmup"] for row in rows[1:11]].count("true"), 2)
        self.assertEqual(rows[-1]["method"], "unpaired")

    def test_text_is_utf8_with_summaries_and_the_comparison(self):
        done = tailbench("--data-file", self.dataFile, "stream", "record", "--repeat", "6",
                         "--summary-only")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn(b"\r", done.stdout)
        text = done.stdout.decode("utf-8")
        lines = text.splitlines()[2:]  # after the two lines of context
        self.assertTrue(lines[0].startswith("stream  6 runs"), text)
        self.assertTrue(lines[1].startswith("record  6 runs"), text)
        self.assertIn("µs", lines[0])
        self.assertIn("× as long as stream", lines[2])

    def test_a_duration_runs_until_it_is_spent(self):
        done = tailbench("--data-file", self.dataFile, "stream", "--duration", "1",
                         "--format", "json")
        self.assertEqual(done.returncode, 0, done.stderr)
        runs = [json.loads(line) for line in done.stdout.splitlines()]
        runs = [r for r in runs if not r.get("summary") and not r.get("context")]
        self.assertGreaterEqual(len(runs), 1)
        self.assertTrue(all(r["runs"] is None for r in runs))

    def test_a_missing_data_file_is_one_failed_row(self):
        missing = windows_path(pathlib.Path(self.folder.name) / "none.txt")
        done = tailbench("--data-file", missing, "stream", "--format", "json")
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"stream: no data file at " + missing.encode(), done.stderr)
        context, row = [json.loads(line) for line in done.stdout.splitlines()]
        self.assertTrue(context["context"])
        self.assertFalse(row["ok"])
        self.assertEqual(row["error"], "No data file.")

    def test_usage_errors_and_what_runs_on_linux_only_say_so_in_one_line(self):
        before = self.data.stat().st_mtime_ns
        data = ["--data-file", self.dataFile]
        cases = [
            (data + ["--cold", "make", "stream"], "--cold runs on Linux only"),
            (["plot", "a.json", "-o", "a.svg"], "plot: runs on Linux only"),
            (data + ["--repeat", "0", "stream"], "--repeat"),
            (data + ["stream", "sideways"], "Unknown action 'sideways'"),
        ]
        for arguments, said in cases:
            with self.subTest(arguments=arguments):
                done = tailbench(*arguments)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, b"")
                self.assertIn(said, done.stderr.decode("utf-8"))
        self.assertEqual(self.data.stat().st_mtime_ns, before, "a usage error touched the file")

    def test_clean_removes_the_data_file_and_says_so(self):
        victim = pathlib.Path(self.folder.name) / "to clean.txt"
        victim.write_bytes(LINE * 4)
        named = windows_path(victim)
        done = tailbench("clean", "--data-file", named)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.decode("utf-8"), f"Removed the data file {named}\n")
        self.assertFalse(victim.exists())
        again = tailbench("clean", "--data-file", named)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(again.stdout.decode("utf-8"),
                         f"No data file at {named}: nothing to remove.\n")

    def test_clean_that_cannot_remove_says_why_and_keeps_the_file(self):
        victim = pathlib.Path(self.folder.name) / "read-only.txt"
        victim.write_bytes(LINE)
        victim.chmod(0o444)  # Wine's read-only attribute
        try:
            done = tailbench("clean", "--data-file", windows_path(victim))
        finally:
            victim.chmod(0o644)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, b"")
        self.assertIn("cannot remove the data file", done.stderr.decode("utf-8"))
        self.assertIn("File access denied", done.stderr.decode("utf-8"))
        self.assertTrue(victim.exists())

    def test_help_and_version(self):
        helped = tailbench("--help")
        self.assertEqual(helped.returncode, 0)
        self.assertIn(b"Options:", helped.stdout)
        self.assertIn(b"--cold and plot run on Linux only", helped.stdout)
        self.assertIn(b"Data file: ", helped.stdout)
        cleaning = tailbench("clean", "--help")
        self.assertEqual(cleaning.returncode, 0)
        self.assertIn(b"Data file: ", cleaning.stdout)
        version = tailbench("--version")
        self.assertEqual(version.returncode, 0)
        self.assertTrue(version.stdout.startswith(b"tailbench "))

    def test_a_console_shows_utf8_and_the_progress_line(self):
        # On a terminal, Wine gives the program a console that draws on it.
        command = shlex.join([WINE_RUN, PREFIX, windows_path(PROGRAM), "--data-file",
                              self.dataFile, "stream", "record", "--duration", "2",
                              "--summary-only"])
        done = subprocess.run(["script", "-qec", command, "/dev/null"], capture_output=True,
                              timeout=300)
        self.assertEqual(done.returncode, 0, done.stdout)
        shown = re.sub(r"\x1b\[[?0-9;]*[A-Za-z]", "", done.stdout.decode("utf-8"))
        self.assertNotIn("\ufffd", shown)
        self.assertIn(" µs", shown)
        self.assertIn("× as long as stream", shown)
        self.assertRegex(shown, r"\d+ runs  \d+ s spent, \d+ s left  median  stream [\d,]+ µs")

    def test_ctrl_c_ends_the_runs_and_sums_them_up(self):
        out = pathlib.Path(self.folder.name) / "out.json"
        err = pathlib.Path(self.folder.name) / "err.txt"
        done = run(windows_path(CTRLC_DRIVER), windows_path(PROGRAM), windows_path(out),
                   windows_path(err), "--data-file", self.dataFile, "stream", "--repeat",
                   "1000000", "--format", "json")
        self.assertEqual(done.returncode, 130, err.read_bytes() + done.stderr)
        self.assertEqual(err.read_text().splitlines()[-1], "tailbench: interrupted")
        lines = [json.loads(line) for line in out.read_text("utf-8").splitlines()]
        runs = [line for line in lines if not line.get("summary") and not line.get("context")]
        summary = lines[-1]
        self.assertTrue(summary.get("summary"), lines[-1])
        self.assertGreater(len(runs), 1)
        self.assertLess(len(runs), 1000000)
        self.assertEqual(summary["runs"], len(runs))


if __name__ == "__main__":
    main("cli_e2e", lambda: tailbench("--version"))
