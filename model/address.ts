// The web address rule and the contact link rules: the only ways typed text becomes a link.
import type { Contact } from "./types";

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
// "example.com:8080/x" would read as the scheme "example.com:"; a dotted name followed by a port
// (and nothing or a path, query or fragment) is a host, so it gets "https://" like any bare host.
const HOST_WITH_PORT = /^[a-z0-9-]+(\.[a-z0-9-]+)+:\d+([/?#]|$)/i;

function parse(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

function normalize(text: unknown, allowMailAndPhone: boolean): string | null {
  if (typeof text !== "string") return null;
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const url = parse(SCHEME.test(trimmed) && !HOST_WITH_PORT.test(trimmed) ? trimmed : `https://${trimmed}`);
  if (!url) return null;
  if (url.protocol === "http:" || url.protocol === "https:") {
    return url.hostname.includes(".") ? url.href : null;
  }
  if (allowMailAndPhone && (url.protocol === "mailto:" || url.protocol === "tel:")) {
    // A bare "mailto:" or "tel:" names nobody; it is not an address.
    return url.pathname.trim() !== "" ? url.href : null;
  }
  return null;
}

/**
 * The normalised address of a typed web, e-mail or phone address, or null when it makes no link.
 * Text without a scheme gets "https://" in front; only http/https with a dot in the host, mailto
 * and tel pass, so no script or other scheme can reach a link.
 */
export function normalizeWebAddress(text: unknown): string | null {
  return normalize(text, true);
}

/** The web address rule without mailto and tel: only http or https with a dot in the host. */
export function normalizeHttpAddress(text: unknown): string | null {
  return normalize(text, false);
}

export type ContactChannel = "phone" | "whatsapp" | "email" | "location" | "website";
export const CONTACT_CHANNELS: readonly ContactChannel[] = ["phone", "whatsapp", "email", "location", "website"];

export const WHATSAPP_CHAT_BASE = "https://wa.me/";
export const MAPS_SEARCH_BASE = "https://www.google.com/maps/search/?api=1&query=";

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
// Google Maps links written without a scheme: a Google host with its maps path, or a short map-link host.
const MAPS_LINK = /^(?:(?:www\.)?google\.[a-z.]{2,10}\/maps(?:[/?#]|$)|maps\.google\.[a-z.]{2,10}(?:[/?#]|$)|(?:maps\.app\.goo\.gl|goo\.gl\/maps)(?:[/?#]|$))/i;

function digitsOf(text: string): string {
  return text.replace(/\D/g, "");
}

/** The link one contact channel makes, or null when its value is unset or makes none. */
export function contactLinkFor(contact: Partial<Contact> | null | undefined, channel: ContactChannel): string | null {
  const raw = contact?.[channel];
  if (typeof raw !== "string") return null;
  const value = raw.trim();
  if (value === "") return null;
  switch (channel) {
    case "phone": {
      // "+44 (0) 20 ..." writes the trunk prefix a caller dials only from inside the country;
      // after a country code it must not reach the link, or the number does not connect.
      const digits = digitsOf(value.startsWith("+") ? value.replace(/\(\s*0\s*\)/g, "") : value);
      return digits.length >= 3 ? `tel:${value.startsWith("+") ? "+" : ""}${digits}` : null;
    }
    case "whatsapp": {
      const digits = digitsOf(value);
      if (digits.length < 6) return null;
      const message = typeof contact?.whatsappMessage === "string" ? contact.whatsappMessage.trim() : "";
      return `${WHATSAPP_CHAT_BASE}${digits}${message ? `?text=${encodeURIComponent(message)}` : ""}`;
    }
    case "email":
      return EMAIL.test(value) ? `mailto:${value}` : null;
    case "location":
      if (/^https?:\/\//i.test(value) || MAPS_LINK.test(value)) return normalizeHttpAddress(value);
      return `${MAPS_SEARCH_BASE}${encodeURIComponent(value)}`;
    case "website":
      return normalizeHttpAddress(value);
  }
}

/** Every contact channel that makes a link, with its link; channels that make none are left out. */
export function contactLinks(contact: Partial<Contact> | null | undefined): Partial<Record<ContactChannel, string>> {
  const links: Partial<Record<ContactChannel, string>> = {};
  for (const channel of CONTACT_CHANNELS) {
    const link = contactLinkFor(contact, channel);
    if (link !== null) links[channel] = link;
  }
  return links;
}
