// The player page's head parts that act before the body and its large script arrive: the page's
// colour in its theme, so the first paint is never white nor the other theme, and the page's icon.

// A small globe, drawn inline so the page stays one file.
export const PAGE_FAVICON =
  "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 32 32'%3E%3Cdefs%3E%3CradialGradient id='g' cx='40%25' cy='38%25' r='65%25'%3E%3Cstop offset='0' stop-color='%23a9c4ff'/%3E%3Cstop offset='.55' stop-color='%235b8cff'/%3E%3Cstop offset='1' stop-color='%231a347e'/%3E%3C/radialGradient%3E%3C/defs%3E%3Ccircle cx='16' cy='16' r='15' fill='url(%23g)'/%3E%3C/svg%3E";

// Put before the style sheet's own rules: the root is painted in the theme's colour from the start.
export const PAGE_ROOT_STYLE = "html { background: var(--bg); }";

// The <html> element's opening tag: the author's default theme is set before anything runs (the
// runtime applies a visitor's own stored choice once it starts).
export function playerHtmlOpenTag(defaultTheme: unknown): string {
  return `<html lang="en" data-theme="${defaultTheme === "light" ? "light" : "dark"}">`;
}

export function playerHeadMarkup(): string[] {
  return ['<meta name="color-scheme" content="dark light">', `<link rel="icon" href="${PAGE_FAVICON}">`];
}
