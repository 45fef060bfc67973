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

export class WebDriverClient {
  constructor(readonly base: string, readonly sessionId: string) {}

  async command<T = unknown>(method: "GET" | "POST" | "DELETE", path: string, body?: unknown): Promise<T> {
    const response = await fetch(`${this.base}/session/${this.sessionId}${path}`, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const payload = (await response.json()) as { value: T & { error?: string; message?: string } };
    if (!response.ok) {
      throw new WebDriverError(`${method} ${path}: ${payload.value?.error} ${payload.value?.message ?? ""}`);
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
}

export async function startDriver(binary: string, env: NodeJS.ProcessEnv): Promise<DriverProcess> {
  const port = await freePort();
  const child = spawn(binary, [`--port=${port}`], { env, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout?.on("data", (d) => (output += d));
  child.stderr?.on("data", (d) => (output += d));
  const base = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 20_000;
  while (Date.now() < deadline) {
    try {
      const status = await fetch(`${base}/status`);
      if (status.ok) return { process: child, base };
    } catch {
      /* not listening yet */
    }
    if (child.exitCode !== null) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  child.kill();
  throw new WebDriverError(`WebDriver did not start: ${output}`);
}

export async function newSession(base: string, capabilities: Record<string, unknown>): Promise<WebDriverClient> {
  const response = await fetch(`${base}/session`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ capabilities: { alwaysMatch: capabilities } }),
  });
  const payload = (await response.json()) as { value: { sessionId?: string; error?: string; message?: string } };
  if (!response.ok || !payload.value.sessionId) {
    throw new WebDriverError(`could not start a session: ${payload.value.error} ${payload.value.message ?? ""}`);
  }
  return new WebDriverClient(base, payload.value.sessionId);
}
