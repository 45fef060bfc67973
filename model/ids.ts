// Identifiers: a kind prefix, a dash and a random part.

/** `<prefix>-<uuid>`; a base-36 random text where the platform offers no UUID source. */
export function makeId(prefix: string): string {
  const cryptoSource = (globalThis as { crypto?: { randomUUID?: () => string } }).crypto;
  if (cryptoSource && typeof cryptoSource.randomUUID === "function") {
    return `${prefix}-${cryptoSource.randomUUID()}`;
  }
  return `${prefix}-${Math.random().toString(36).slice(2)}`;
}
