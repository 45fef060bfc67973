// Headless Chromium against the built editor (build/web) served in browser mode on 127.0.0.1.
import { spawn, type ChildProcess } from "node:child_process";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { freePort } from "./webdriver";

export const webRoot = resolve(process.env.ORBISK_WEB_ROOT ?? "build/web");

export interface WebServer {
  url: string;
  close(): void;
}

// The same server `make run` uses without a display.
export async function serveWeb(root = webRoot): Promise<WebServer> {
  const port = await freePort();
  const child: ChildProcess = spawn(process.execPath, [resolve("scripts/serve-web.mjs"), root], {
    env: { ...process.env, PORT: String(port) },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const url = `http://127.0.0.1:${port}/`;
  const deadline = Date.now() + 15_000;
  while (Date.now() < deadline) {
    try {
      if ((await fetch(url)).ok) return { url, close: () => child.kill() };
    } catch {
      /* not listening yet */
    }
    if (child.exitCode !== null) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  child.kill();
  throw new Error(`the web server did not start on ${url}`);
}

export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
  });
}

export interface EditorPage {
  context: BrowserContext;
  page: Page;
  errors: string[];
}

// A fresh browser profile (empty local storage) showing the editor.
export async function openEditor(
  browser: Browser,
  url: string,
  options: { colorScheme?: "light" | "dark"; viewport?: { width: number; height: number }; acceptDownloads?: boolean } = {},
): Promise<EditorPage> {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 1440, height: 900 },
    colorScheme: options.colorScheme ?? "dark",
    acceptDownloads: options.acceptDownloads ?? true,
  });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.goto(url);
  await page.waitForSelector(".app-shell");
  return { context, page, errors };
}

export interface EditorBrowser {
  server: WebServer;
  browser: Browser;
}

// The built editor served and a browser started before a file's tests, both ended after them.
export function editorBrowser(): EditorBrowser {
  const editor = {} as EditorBrowser;
  beforeAll(async () => {
    editor.server = await serveWeb();
    editor.browser = await launchChromium();
  });
  afterAll(async () => {
    await editor.browser?.close();
    editor.server?.close();
  });
  return editor;
}

// A fresh editor with one workspace opened from the sidebar, once `ready` shows.
export async function openWorkspace(
  editor: EditorBrowser,
  workspace: string,
  ready: string,
  options: Parameters<typeof openEditor>[2] = {},
): Promise<EditorPage> {
  const opened = await openEditor(editor.browser, editor.server.url, options);
  await opened.page.click(`.sidebar .nav-item:has-text("${workspace}")`);
  await opened.page.waitForSelector(ready);
  return opened;
}

// The messages the toasts show, in order.
export const toasts = (page: Page) => page.locator(".toast .toast-message").allInnerTexts();

// Saves with Ctrl+S as a browser without a save picker does, and reads the document it downloads.
export async function savedDocument(page: Page) {
  await page.evaluate(() => {
    const w = window as { showSaveFilePicker?: unknown };
    delete w.showSaveFilePicker;
    w.showSaveFilePicker = undefined;
  });
  const download = page.waitForEvent("download");
  await page.keyboard.press("Control+s");
  return JSON.parse(readFileSync((await (await download).path())!, "utf8"));
}

// A 64 x 32 grey PNG: a floor plan picture for the Maps workspace.
export const GREY_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAEAAAAAgCAIAAAAt/+nTAAAATklEQVR4nO3PsQkAIBDAwN9/Mmtrh3EIi0MIZIDLrH2+brigAS1oQAsa0IIGtKABLWhACxrQgga0oAEtaEALGtCCBrSgAS1oQAsa0ILHLmMYsR5ZW2TMAAAAAElFTkSuQmCC",
  "base64",
);
