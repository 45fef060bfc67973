// The link name an author types, as the service will take it: plain lower-case letters and digits
// in dash-separated groups, short enough for the code the service adds after it.

const FULL_LENGTH = 48;
// The service adds a dash and a five-character code.
const NAME_LENGTH = FULL_LENGTH - 6;

export const RESERVED_LINK_NAMES: ReadonlySet<string> = new Set([
  "api", "admin", "report", "_report", "assets", "static", "www", "mail", "help", "support", "about", "login", "signin",
  "signup", "account", "accounts", "billing", "pay", "payment", "orbisk", "orbiskstudio", "orbisk-studio", "official",
  "security", "status", "terms", "privacy", "favicon-ico", "robots-txt",
]);

const trimDashes = (text: string) => text.replace(/^-+|-+$/g, "");
const trimTrailing = (text: string) => text.replace(/-+$/, "");

export function normaliseLinkName(typed: string): string {
  let name = typed
    .normalize("NFKD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-");
  name = trimDashes(name);
  name = trimTrailing(name.slice(0, FULL_LENGTH));
  return trimTrailing(name.slice(0, NAME_LENGTH));
}

export function initialLinkName(projectName: string | undefined): string {
  return normaliseLinkName(projectName ?? "") || "my-tour";
}

/** Why a normalised name cannot be used, or null. */
export function linkNameProblem(name: string): string | null {
  if (name.length < 3) return "Use at least 3 letters or numbers.";
  if (name.length > FULL_LENGTH) return "Use at most 48 characters.";
  if (!/^[a-z0-9]+(-[a-z0-9]+)*$/.test(name)) return "Use only letters, numbers and dashes.";
  if (RESERVED_LINK_NAMES.has(name)) return "That name is reserved. Try another.";
  return null;
}
