"""Running the Windows programs under wine for the Windows group: the prefix lives in the
Windows build folder, wine says nothing of its own, and no window is ever opened."""
import os
import shutil
import subprocess

SKIP = 77


def wine_command():
    """wine64 where Debian installs it, else wine; None when neither is there."""
    for name in ("wine64", "wine"):
        found = shutil.which(name)
        if found:
            return found
    for path in ("/usr/lib/wine/wine64",):
        if os.access(path, os.X_OK):
            return path
    return None


def wine_environment(windows_dir):
    env = dict(os.environ)
    env["WINEPREFIX"] = os.path.join(windows_dir, "wine-prefix")
    env["WINEDEBUG"] = "-all"
    # Names reach wine, and through it the programs, as UTF-8.
    env["LANG"] = env["LC_ALL"] = "C.UTF-8"
    # No Mono or Gecko installer, no window.
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def prepare_prefix(windows_dir):
    """Makes the prefix once (the first start of wine takes a few seconds); the reason
    the group is skipped, or None."""
    wine = wine_command()
    if wine is None:
        return "wine is not installed"
    env = wine_environment(windows_dir)
    probe = subprocess.run([wine, os.path.join(windows_dir, "cairnmill-build.exe"), "--version"],
                           env=env, capture_output=True, timeout=300)
    if probe.returncode != 0 or b"cairnmill-build" not in probe.stdout:
        return "wine cannot run cairnmill-build.exe: " + probe.stderr.decode(errors="replace")[-300:]
    return None
