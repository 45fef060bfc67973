// Where tours are published: the hosting service's base address (scheme and host), fixed when the
// editor is built (VITE_ORBISK_PUBLISH_SERVICE), for example a local service while testing.
const DEFAULT_SERVICE = "https://tours.orbisk.app";

function builtSetting(): string | undefined {
  const env = (import.meta as unknown as { env?: Record<string, string | undefined> }).env;
  return env?.VITE_ORBISK_PUBLISH_SERVICE;
}

/** The base address without a trailing slash; a setting that is not an http(s) address is ignored. */
export function serviceAddress(setting: string | undefined = builtSetting()): string {
  const text = (setting ?? "").trim();
  try {
    const url = new URL(text);
    if ((url.protocol === "https:" || url.protocol === "http:") && !url.username && !url.password) return url.origin;
  } catch {
    // The default below.
  }
  return DEFAULT_SERVICE;
}

const LOOPBACK = new Set(["127.0.0.1", "localhost", "[::1]"]);

/** Whether credentials may travel to this address: https, or plain http only on this machine. */
export function carriesKeysSafely(address: string): boolean {
  try {
    const url = new URL(address);
    return url.protocol === "https:" || (url.protocol === "http:" && LOOPBACK.has(url.hostname));
  } catch {
    return false;
  }
}
