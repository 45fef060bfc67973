// The X display of the desktop tests: finding the main window and asking it to close.
import { execFileSync, spawn, spawnSync, type ChildProcess } from "node:child_process";
import { resolve } from "node:path";

// The main windows: titled after the product, or "<project> - Orbisk Studio" once a project is open. xdotool gives up with an X error when some other window
// goes away while it searches (a closing window's helpers, say): the search is then asked again.
export function mainWindows(): string[] {
  for (let attempt = 1; ; attempt++) {
    const search = spawnSync("xdotool", ["search", "--name", "(^| - )Orbisk Studio$"], { encoding: "utf8" });
    if (search.status === 0) return search.stdout.trim().split("\n");
    if (!search.stderr.includes("X Error")) return []; // none found
    if (attempt === 5) throw new Error(`xdotool search failed: ${search.stderr}`);
  }
}

// The window manager's close button: WM_DELETE_WINDOW sent to the given windows (Xvfb has no
// window manager to do it).
export function sendCloseRequest(...ids: string[]) {
  const script = `
import ctypes, sys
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
# Windows of the same name that take no such message (or are gone) are skipped, not fatal.
ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x.XSetErrorHandler(ignore)
d = x.XOpenDisplay(None)
for w in sys.argv[1:]:
    e = Event()
    e.xclient.type = 33
    e.xclient.window = int(w)
    e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    e.xclient.format = 32
    e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(d, int(w), 0, 0, ctypes.byref(e))
x.XSync(d, 0)
`;
  execFileSync("python3", ["-c", script, ...ids], { stdio: ["ignore", "pipe", "pipe"] });
}

// The close button of the main window.
export function requestWindowClose() {
  const ids = mainWindows();
  if (ids.length === 0) throw new Error("no window to close");
  sendCloseRequest(...ids);
}

export function windowOpen(): boolean {
  return mainWindows().length > 0;
}


/** The first visible window whose name matches, or "". */
export function findWindow(name: string): string {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", name], { encoding: "utf8" }).trim().split("\n")[0];
  } catch {
    return "";
  }
}

export function windowOrigin(id: string): { x: number; y: number } {
  const shown = execFileSync("xdotool", ["getwindowgeometry", "--shell", id], { encoding: "utf8" });
  const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)`, "m").exec(shown)?.[1] ?? 0);
  return { x: value("X"), y: value("Y") };
}

const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

/**
 * A drag with the mouse: presses at `from`, moves to `to` in small steps (as a hand does, so both
 * sides see the drag begin, enter and move) and lets go there.
 */
export async function dragWithMouse(from: { x: number; y: number }, to: { x: number; y: number }) {
  execFileSync("xdotool", ["mousemove", "--sync", String(from.x), String(from.y)]);
  await pause(200);
  execFileSync("xdotool", ["mousedown", "1"]);
  const steps = 24;
  for (let i = 1; i <= steps; i++) {
    const x = Math.round(from.x + ((to.x - from.x) * i) / steps);
    const y = Math.round(from.y + ((to.y - from.y) * i) / steps);
    execFileSync("xdotool", ["mousemove", String(x), String(y)]);
    await pause(40);
  }
  await pause(400);
  execFileSync("xdotool", ["mousemove", String(to.x + 2), String(to.y + 2)]);
  await pause(400);
  execFileSync("xdotool", ["mouseup", "1"]);
}

/**
 * Another application's window to drag files from (as from a file manager): shown at the screen's
 * top right, away from the studio's window. Returns the process and the middle of its face.
 */
export async function startDragSource(files: string[]): Promise<{ process: ChildProcess; grip: { x: number; y: number } }> {
  const process = spawn(resolve("build/host/orbisk_drag_source"), ["1720", "40", ...files], { stdio: "ignore" });
  const deadline = Date.now() + 15_000;
  let id = "";
  while (!(id = findWindow("^Orbisk drag source$"))) {
    if (Date.now() > deadline) {
      process.kill();
      throw new Error("the drag source window did not show");
    }
    await pause(100);
  }
  await pause(500);
  const origin = windowOrigin(id);
  return { process, grip: { x: origin.x + 80, y: origin.y + 80 } };
}
