"""Running the Windows programs under wine for the Windows group: the prefix lives in the
Windows build folder, wine says nothing of its own, and no window is ever opened."""
import contextlib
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


def wineserver_command():
    """The wineserver beside wine; None when there is none."""
    for path in (shutil.which("wineserver"), "/usr/lib/wine/wineserver64",
                 "/usr/lib/wine/wineserver"):
        if path and os.access(path, os.X_OK):
            return path
    return None


@contextlib.contextmanager
def one_server(windows_dir):
    """One wineserver for the prefix while the cases run, stopped when they are done. Left to
    itself the server goes a few seconds after its last program and the next program boots
    the prefix's services anew; a program started as the server went, on a loaded machine,
    found wine's own complaints on its standard error ("wine client error", a page fault
    in a service) though it wrote the same bytes."""
    server = wineserver_command()
    env = wine_environment(windows_dir)
    if server:
        # The server is named by its prefix's folder, which wine fills on its first start.
        os.makedirs(env["WINEPREFIX"], exist_ok=True)
        # A server still going from the group's last program is waited for, then one is
        # started that stays.
        subprocess.run([server, "-w"], env=env, timeout=300)
        subprocess.run([server, "-p"], env=env, timeout=300)
        # The services the prefix's first program starts live as long as the server: they
        # are started here, holding no pipe a case reads to its end.
        subprocess.run([wine_command(), "wineboot"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    try:
        yield
    finally:
        if server:
            subprocess.run([server, "-k"], env=env, timeout=300)
            subprocess.run([server, "-w"], env=env, timeout=300)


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
