// Starts the real Orbisk Studio window under WebKitWebDriver with a throw-away home folder,
// and calls host commands through the page's bridge exactly as the editor does.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { newSession, SessionStartTimeout, startDriver, stopDriver, type DriverProcess, type WebDriverClient } from "./webdriver";

export const executable = process.env.ORBISK_EXECUTABLE ?? resolve("build/orbisk-studio");

export type BridgeOutcome<T = unknown> = { ok: true; value: T } | { ok: false; error: unknown; isString: boolean };

export class DesktopApp {
  constructor(
    readonly driver: DriverProcess,
    readonly page: WebDriverClient,
    readonly home: string,
  ) {}

  get documents() {
    return join(this.home, "Documents");
  }

  get projectsRoot() {
    return join(this.documents, "Orbisk Studio", "Projects");
  }

  // Resolves with what the promise of window.__SHELL__.invoke settled to.
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<BridgeOutcome<T>> {
    return this.page.executeAsync<BridgeOutcome<T>>(
      `const [command, args, done] = arguments;
       window.__SHELL__.invoke(command, args ?? undefined).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: typeof error === "string" ? error : String(error), isString: typeof error === "string" }));`,
      [command, args ?? null],
    );
  }

  async invokeOk<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
    const outcome = await this.invoke<T>(command, args);
    if (!outcome.ok) throw new Error(`${command} failed: ${String(outcome.error)}`);
    return outcome.value;
  }

  // The text of the first element matching the selector, or null when there is none.
  text(css: string): Promise<string | null> {
    return this.page.execute<string | null>("return document.querySelector(arguments[0])?.textContent ?? null;", [css]);
  }

  // Clicks the button whose text or accessible name is `label`; fails when there is none.
  async clickButton(label: string): Promise<void> {
    const clicked = await this.page.execute<boolean>(
      `const b = [...document.querySelectorAll('button')].find((e) => e.textContent.trim() === arguments[0] || e.getAttribute('aria-label') === arguments[0]);
       if (b) b.click();
       return !!b;`,
      [label],
    );
    if (!clicked) throw new Error(`no button ${label}`);
  }

  // Waits until the page shows an element matching the selector.
  async waitFor(css: string, timeoutMs = 15_000): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    while (Date.now() < deadline) {
      const found = await this.page.execute<boolean>("return !!document.querySelector(arguments[0]);", [css]);
      if (found) return;
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`timed out waiting for ${css}`);
  }

  async close() {
    try {
      await this.page.command("DELETE", "");
    } catch {
      /* the window may already be gone */
    }
    // The driver and the browser with it, so that the next test's display has only its own window.
    await stopDriver(this.driver);
    // The web process may still be writing its caches for a moment after the session ends;
    // a folder left behind in the temporary directory is harmless, a failed test for it is not.
    try {
      rmSync(this.home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch {
      /* left for the system's temporary-file cleaning */
    }
  }
}

// HOME and the XDG folders pointed into `home`, so that nothing the window does touches the real home.
export function homeEnv(home: string): Record<string, string> {
  return {
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_DATA_HOME: join(home, ".local/share"),
  };
}

// options.env adds to the window's environment; options.binary runs another copy of the executable.
export async function startDesktopApp(options: { env?: Record<string, string>; binary?: string } = {}): Promise<DesktopApp> {
  const home = mkdtempSync(join(tmpdir(), "orbisk-e2e-home-"));
  const env = { ...process.env, ...homeEnv(home), ...options.env };
  const capabilities = { "webkitgtk:browserOptions": { binary: options.binary ?? executable, args: ["--automation"] } };
  // A session whose browser went away while starting gets no answer: that start is tried once more.
  for (let attempt = 1; ; attempt++) {
    const driver = await startDriver("/usr/bin/WebKitWebDriver", env);
    try {
      const page = await newSession(driver, capabilities);
      await page.setTimeouts(60_000);
      const app = new DesktopApp(driver, page, home);
      await app.waitFor(".app-shell");
      return app;
    } catch (error) {
      await stopDriver(driver);
      if (error instanceof SessionStartTimeout && attempt < 2) {
        console.warn(`desktop window did not start, trying again: ${error.message}`);
        continue;
      }
      rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
      throw error;
    }
  }
}
