"""What the Windows tests share: running a program in the test run's Wine
prefix through wine-run.sh, the Windows path of a Linux file, and the
start of a test program, which skips every case when Wine cannot start.
"""
import pathlib
import subprocess
import sys
import unittest

SKIPPED = 77  # ctest's SKIP_RETURN_CODE, and wine-run.sh's when Wine cannot start


class WineCannotStart(Exception):
    pass


def windows_path(path):
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


def run_in(wine_run, prefix, *arguments, timeout=300, **options):
    """Arguments run in the prefix; raises WineCannotStart when Wine did not."""
    done = subprocess.run([wine_run, prefix, *arguments], capture_output=True, timeout=timeout,
                          **options)
    if done.returncode == SKIPPED:
        raise WineCannotStart(done.stderr.decode(errors="replace").strip())
    return done


def main(name, first_step):
    """Runs the test cases once First step has started Wine: Wine either
    starts for all of the cases or for none."""
    try:
        first_step()
    except WineCannotStart as reason:
        print(f"{name}: {reason}", file=sys.stderr)
        sys.exit(SKIPPED)
    unittest.main(argv=sys.argv[:1], verbosity=2)
