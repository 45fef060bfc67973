"""Times the editor window's start-up: fresh profile and warm, several runs each, medians printed
against the goals (1 s warm, 2 s fresh) as ratios. Runs inside an X display of its own (startup.sh)."""
import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

EXECUTABLE = os.path.abspath("build/orbisk-studio")
RUNS = int(os.environ.get("RUNS", "5"))
TIMEOUT_S = 30.0
GOALS_MS = {"warm": 1000.0, "fresh": 2000.0}
PRODUCT = "Orbisk Studio"


def window_names():
    """Names of the windows whose title ends in the product name (none while the window is not mapped)."""
    found = subprocess.run(["xdotool", "search", "--name", f"(^| - ){PRODUCT}$", "getwindowname", "%@"],
                           capture_output=True, text=True)
    return found.stdout.splitlines() if found.returncode == 0 else []


def close_window():
    """Sends WM_DELETE_WINDOW, as a window manager's close button would (Xvfb has none)."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
    x.XSetErrorHandler(ignore)
    ids = subprocess.run(["xdotool", "search", "--name", f"(^| - ){PRODUCT}$"], capture_output=True, text=True).stdout.split()
    display = x.XOpenDisplay(None)
    for window in ids:
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    x.XSync(display, 0)


def profile_env(home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_CACHE_HOME=f"{home}/.cache",
               XDG_DATA_HOME=f"{home}/.local/share", XDG_STATE_HOME=f"{home}/.local/state")
    env.pop("XDG_DOCUMENTS_DIR", None)
    return env


def start_once(home):
    """Milliseconds from launch to the window being mapped and to the editor's first screen."""
    started = time.monotonic()
    process = subprocess.Popen([EXECUTABLE], env=profile_env(home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = ready = None
    try:
        while ready is None:
            if process.poll() is not None:
                raise RuntimeError(f"orbisk-studio exited with {process.returncode} before its first screen")
            elapsed = time.monotonic() - started
            if elapsed > TIMEOUT_S:
                raise RuntimeError("no first screen within 30 s")
            names = window_names()
            if names and mapped is None:
                mapped = elapsed
            # The editor names the window after the project it shows ("<name> - Orbisk Studio").
            if any(name.endswith(f" - {PRODUCT}") for name in names):
                ready = elapsed
            else:
                time.sleep(0.01)
    finally:
        # Closed as a visitor would close it, so the profile's caches are written for the warm start.
        close_window()
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            process.send_signal(signal.SIGKILL)
            process.wait()
    return mapped * 1000, ready * 1000


def main():
    results = {"fresh": [], "warm": [], "fresh-mapped": [], "warm-mapped": []}
    for _ in range(RUNS):
        home = tempfile.mkdtemp(prefix="orbisk-startup-")
        try:
            for kind in ("fresh", "warm"):
                mapped, ready = start_once(home)
                results[kind].append(ready)
                results[f"{kind}-mapped"].append(mapped)
        finally:
            shutil.rmtree(home, ignore_errors=True)
    load = os.getloadavg()[0]
    print(f"Editor start-up to its first screen, median of {RUNS} runs each (Xvfb, {EXECUTABLE}; "
          f"load average {load:.1f} on {os.cpu_count()} CPUs):")
    failed = False
    for kind in ("warm", "fresh"):
        median = statistics.median(results[kind])
        goal = GOALS_MS[kind]
        runs = ", ".join(f"{value:.0f}" for value in results[kind])
        print(f"  {kind:5}: {median:6.0f} ms   goal {goal:.0f} ms   ratio {median / goal:.2f}   "
              f"(window shown at {statistics.median(results[kind + '-mapped']):.0f} ms; runs {runs})")
        failed |= median > goal
    print("  within the goals" if not failed else "  OVER a goal")


if __name__ == "__main__":
    try:
        main()
    except RuntimeError as error:
        print(f"startup benchmark failed: {error}")
        sys.exit(1)
