// A small W3C WebDriver client over HTTP, enough to drive the real desktop window through
// WebKitWebDriver: sessions, scripts, elements, screenshots.
import { spawn, type ChildProcess } from "node:child_process";
import { createServer } from "node:net";

export async function freePort(): Promise<number> {
  return await new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

export class WebDriverError extends Error {}

// Longer than the session's script timeout (60 s), so a slow script still reports its own error;
// a command the driver never answers fails here, naming itself, well before the test's timeout.
const COMMAND_TIMEOUT_MS = 75_000;

export class WebDriverTimeout extends WebDriverError {}

async function request<T>(
  label: string,
  url: string,
  init: RequestInit,
  timeoutMs = COMMAND_TIMEOUT_MS,
): Promise<{ ok: boolean; payload: T }> {
  try {
    // The body too: the signal covers reading it.
    const response = await fetch(url, { ...init, signal: AbortSignal.timeout(timeoutMs) });
    return { ok: response.ok, payload: (await response.json()) as T };
  } catch (error) {
    if (error instanceof DOMException && error.name === "TimeoutError") {
      throw new WebDriverTimeout(`${label}: no answer from WebDriver within ${timeoutMs / 1000} s`);
    }
    throw new WebDriverError(`${label}: ${error instanceof Error ? error.message : String(error)}`);
  }
}

// The start of a script or selector, so that a failing command says which one it was.
function describeBody(body: unknown): string {
  if (!body || typeof body !== "object") return "";
  const { script, value } = body as { script?: unknown; value?: unknown };
  const text = typeof script === "string" ? script : typeof value === "string" ? value : "";
  const line = text.replace(/\s+/g, " ").trim();
  return line ? ` (${line.length > 80 ? `${line.slice(0, 80)}...` : line})` : "";
}

export class WebDriverClient {
  constructor(readonly base: string, readonly sessionId: string) {}

  async command<T = unknown>(method: "GET" | "POST" | "DELETE", path: string, body?: unknown): Promise<T> {
    const label = `${method} ${path}${describeBody(body)}`;
    const { ok, payload } = await request<{ value: T & { error?: string; message?: string } }>(
      label,
      `${this.base}/session/${this.sessionId}${path}`,
      {
        method,
        headers: { "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      },
    );
    if (!ok) {
      throw new WebDriverError(`${label}: ${payload.value?.error} ${payload.value?.message ?? ""}`);
    }
    return payload.value;
  }

  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.command<T>("POST", "/execute/sync", { script, args });
  }

  // The script's last argument is the callback that finishes it.
  executeAsync<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.command<T>("POST", "/execute/async", { script, args });
  }

  async findElement(css: string): Promise<string> {
    const found = await this.command<Record<string, string>>("POST", "/element", { using: "css selector", value: css });
    return Object.values(found)[0];
  }

  click(elementId: string) {
    return this.command("POST", `/element/${elementId}/click`, {});
  }

  sendKeys(elementId: string, text: string) {
    return this.command("POST", `/element/${elementId}/value`, { text });
  }

  async screenshotPng(): Promise<Buffer> {
    return Buffer.from(await this.command<string>("GET", "/screenshot"), "base64");
  }

  setTimeouts(script: number) {
    return this.command("POST", "/timeouts", { script });
  }
}

export interface DriverProcess {
  process: ChildProcess;
  base: string;
  // What the driver and the browser it started have printed so far.
  output(): string;
}

// The driver runs in its own process group, with the browser it starts in it: ending the group
// ends the window too, so no window of an earlier test is left on the display.
export async function startDriver(binary: string, env: NodeJS.ProcessEnv): Promise<DriverProcess> {
  const port = await freePort();
  const child = spawn(binary, [`--port=${port}`], { env, stdio: ["ignore", "pipe", "pipe"], detached: true });
  let output = "";
  child.stdout?.on("data", (d) => (output += d));
  child.stderr?.on("data", (d) => (output += d));
  const base = `http://127.0.0.1:${port}`;
  const driver: DriverProcess = { process: child, base, output: () => output };
  const deadline = Date.now() + 20_000;
  while (Date.now() < deadline) {
    try {
      const status = await fetch(`${base}/status`, { signal: AbortSignal.timeout(5_000) });
      if (status.ok) return driver;
    } catch {
      /* not listening yet */
    }
    if (child.exitCode !== null) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  await stopDriver(driver);
  throw new WebDriverError(`WebDriver did not start: ${output}`);
}

// Kills the driver's process group and waits (a while) until all of it has gone.
export async function stopDriver(driver: DriverProcess): Promise<void> {
  const group = driver.process.pid;
  if (group === undefined) return;
  try {
    process.kill(-group, "SIGKILL");
  } catch {
    return; // already gone
  }
  const deadline = Date.now() + 10_000;
  while (Date.now() < deadline) {
    try {
      process.kill(-group, 0);
    } catch {
      return;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

export class SessionStartTimeout extends WebDriverError {}

// WebKitWebDriver never answers a new session whose browser went away before it connected, so
// the wait is bounded here.
export async function newSession(
  driver: DriverProcess,
  capabilities: Record<string, unknown>,
  timeoutMs = 45_000,
): Promise<WebDriverClient> {
  let answer: { ok: boolean; payload: { value: { sessionId?: string; error?: string; message?: string } } };
  try {
    answer = await request(
      "POST /session",
      `${driver.base}/session`,
      {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ capabilities: { alwaysMatch: capabilities } }),
      },
      timeoutMs,
    );
  } catch (error) {
    if (error instanceof WebDriverTimeout) throw new SessionStartTimeout(`${error.message}; driver output:\n${driver.output()}`);
    throw error;
  }
  const { ok, payload } = answer;
  if (!ok || !payload.value.sessionId) {
    throw new WebDriverError(
      `could not start a session: ${payload.value.error} ${payload.value.message ?? ""}; driver output:\n${driver.output()}`,
    );
  }
  return new WebDriverClient(driver.base, payload.value.sessionId);
}
