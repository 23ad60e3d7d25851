#!/usr/bin/python3
"""The installer under Wine: installed per user with msiexec, its
Start-menu shortcut started, upgraded by a later version, and removed,
leaving nothing of the program behind.

    msi_e2e.py WINE_RUN PREFIX TAILBENCH.msi TAILBENCH-NEXT.msi FORM_DRIVER

Exits 77 (skipped) when Wine cannot start, as wine-run.sh says.
"""
import json
import pathlib
import subprocess
import sys
import unittest

from wine import main, run_in, windows_path

WINE_RUN, PREFIX, MSI, NEXT_MSI, DRIVER = sys.argv[1:6]
MIB = 1 << 20
WINESERVER = "/usr/lib/wine/wineserver"


def run(*arguments, timeout=300):
    return run_in(WINE_RUN, PREFIX, *arguments, timeout=timeout)


def msiexec(*arguments):
    done = run("msiexec", *arguments, "/qn")
    # The installer leaves Wine's session running, made without a display:
    # a window started in it would never reach the screen. The next program
    # starts a session of its own once this one has ended.
    subprocess.run([WINESERVER, "-w"], env={"WINEPREFIX": PREFIX}, capture_output=True,
                   timeout=120)
    return done


def user_folder():
    """The prefix's user profile: drive_c/users/NAME, NAME being who runs Wine."""
    users = [p for p in (pathlib.Path(PREFIX) / "drive_c" / "users").iterdir()
             if p.name != "Public" and (p / "AppData").is_dir()]
    assert len(users) == 1, users
    return users[0]


def installed_programs():
    return run("uninstaller", "--list").stdout.decode("utf-8", "replace")


def registry_has(key):
    return run("reg", "query", key).returncode == 0


class Installer(unittest.TestCase):
    def setUp(self):
        self.profile = user_folder()
        self.local = self.profile / "AppData" / "Local"
        self.programs = self.local / "Programs" / "tailbench"
        self.data = self.local / "tailbench" / "tailbench.txt"
        self.windows_data = "C:\\users\\" + self.profile.name + \
            "\\AppData\\Local\\tailbench\\tailbench.txt"
        self.shortcut = (self.profile / "AppData" / "Roaming" / "Microsoft" / "Windows" /
                         "Start Menu" / "Programs" / "tailbench.lnk")

    def tearDown(self):
        # What a failure left goes, so that the prefix's next user starts clean.
        if "tailbench" in installed_programs():
            for package in (NEXT_MSI, MSI):
                msiexec("/x", windows_path(package))
        if self.data.exists():
            self.data.unlink()

    def installed_com(self, *arguments):
        return run(windows_path(self.programs / "tailbench.com"), *arguments)

    def check_nothing_left(self):
        self.assertFalse(self.programs.exists(), list(self.programs.glob("*")))
        self.assertFalse(self.data.parent.exists())
        self.assertFalse(self.shortcut.exists())
        self.assertFalse(registry_has("HKCU\\Software\\tailbench"))
        self.assertNotIn("tailbench", installed_programs())

    def test_install_run_upgrade_and_remove(self):
        done = msiexec("/i", windows_path(MSI))
        self.assertEqual(done.returncode, 0, done.stderr)
        for name in ("tailbench.exe", "tailbench.com", "README.txt"):
            self.assertTrue((self.programs / name).is_file(), name)
        self.assertTrue((self.programs / "README.txt").read_bytes().startswith(b"\xef\xbb\xbf"))
        self.assertTrue(self.shortcut.is_file())
        self.assertIn("tailbench", installed_programs())

        # Started from the Start menu, the installed copy keeps its data
        # file in the user's local application data, and says so.
        started = subprocess.run(
            ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24 -nolisten tcp", WINE_RUN, PREFIX,
             windows_path(DRIVER), "--shortcut", windows_path(self.shortcut),
             self.windows_data], capture_output=True, timeout=300)
        subprocess.run([WINESERVER, "-k"], env={"WINEPREFIX": PREFIX}, capture_output=True)
        self.assertEqual(started.returncode, 0, started.stdout.decode("utf-8", "replace"))
        self.assertEqual(self.data.stat().st_size, 50 * MIB)
        self.assertFalse((self.programs / "tailbench.txt").exists())
        helped = self.installed_com("--help")
        self.assertIn(("Data file: " + self.windows_data).encode(), helped.stdout)
        made = self.installed_com("make", "--format", "json")
        self.assertEqual(made.returncode, 0, made.stderr)
        context, run = [json.loads(line) for line in made.stdout.splitlines()]
        self.assertEqual(context["data_file"], self.windows_data)
        self.assertEqual(run["data_file"], self.windows_data)

        # A later version replaces this one. (Windows also keeps the data
        # file then, the removal of the older version being told so by
        # UPGRADINGPRODUCTCODE, which Wine's msiexec does not set.)
        upgraded = msiexec("/i", windows_path(NEXT_MSI))
        self.assertEqual(upgraded.returncode, 0, upgraded.stderr)
        self.assertEqual(installed_programs().count("tailbench"), 1, installed_programs())
        self.assertTrue((self.programs / "tailbench.exe").is_file())

        # Told to, the uninstaller keeps the data file; else it removes it
        # with the rest, through the installed tailbench clean.
        self.assertEqual(self.installed_com("make").returncode, 0)
        kept = msiexec("/x", windows_path(NEXT_MSI), "KEEPDATA=1")
        self.assertEqual(kept.returncode, 0, kept.stderr)
        self.assertFalse(self.programs.exists())
        self.assertNotIn("tailbench", installed_programs())
        self.assertTrue(self.data.is_file())
        self.assertEqual(msiexec("/i", windows_path(MSI)).returncode, 0)
        removed = msiexec("/x", windows_path(MSI))
        self.assertEqual(removed.returncode, 0, removed.stderr)
        self.check_nothing_left()


if __name__ == "__main__":
    main("msi_e2e", lambda: run("cmd", "/c", "ver"))
