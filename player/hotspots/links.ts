// Link safety: the only way a hotspot's typed address becomes something the player opens.
import { normalizeWebAddress } from "../../model";

/** A web, e-mail or telephone address, normalised, or null for anything else (scripts, other schemes). */
export function safeLinkUrl(text: unknown): string | null {
  return normalizeWebAddress(text);
}
