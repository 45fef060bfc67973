// The sharing texts of a published tour. An address the service gives is used only when it lies
// under the service's own tour host, so a bad answer can never be opened, encoded or embedded.

/** The tour's address when it is an https/http address on the service's origin, else null. */
export function tourAddress(url: string | undefined, service: string): string | null {
  if (!url) return null;
  try {
    const parsed = new URL(url);
    const base = new URL(service);
    if (parsed.origin !== base.origin || parsed.username || parsed.password) return null;
    if (parsed.pathname === "/" || parsed.pathname === "") return null;
    return parsed.href;
  } catch {
    return null;
  }
}

/** As people read it: no scheme, no trailing slash. */
export function displayAddress(address: string): string {
  return address.replace(/^[a-z][a-z0-9+.-]*:\/\//i, "").replace(/\/+$/, "");
}

export function shareText(projectName: string, address: string): string {
  return `${projectName.trim() || "Virtual tour"} - take the virtual tour: ${address}`;
}

export function whatsAppAddress(projectName: string, address: string): string {
  return `https://wa.me/?text=${encodeURIComponent(shareText(projectName, address))}`;
}

const escapeAttribute = (text: string) =>
  text.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/'/g, "&#39;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

export function embedCode(address: string): string {
  return `<iframe src="${escapeAttribute(address)}" width="100%" height="600" style="border:0;border-radius:12px" allow="fullscreen; xr-spatial-tracking; gyroscope; accelerometer" allowfullscreen></iframe>`;
}

export function qrFileName(slug: string | undefined): string {
  const safe = (slug ?? "").replace(/[^a-z0-9-]/gi, "");
  return `${safe || "tour"}-qr-code.png`;
}
