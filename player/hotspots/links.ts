// Link safety: the only way a hotspot's typed address becomes something the player opens.
import { normalizeWebAddress } from "../../model";

// "example.com:8080/x" reads as the scheme "example.com:"; a dotted name followed by a port is a host.
const HOST_WITH_PORT = /^[a-z0-9-]+(\.[a-z0-9-]+)+:\d+([/?#]|$)/i;

/** A web, e-mail or telephone address, normalised, or null for anything else (scripts, other schemes). */
export function safeLinkUrl(text: unknown): string | null {
  if (typeof text !== "string") return null;
  const trimmed = text.trim();
  return normalizeWebAddress(HOST_WITH_PORT.test(trimmed) ? `https://${trimmed}` : trimmed);
}
