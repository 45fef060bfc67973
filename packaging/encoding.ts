// Text encodings for writing values into the player page. Small and free of the big inline sources,
// so code that only needs these can import them without pulling in the page builder.

/**
 * Compact JSON that can stand inside a script element: nothing in it can close the element, open an
 * HTML comment or end the script line, and it still parses as the same value.
 */
export function jsonForInlineScript(value: unknown): string {
  const json = JSON.stringify(value) ?? "null";
  return json
    .replace(/</g, "\\u003c")
    .replace(/>/g, "\\u003e")
    .replace(/&/g, "\\u0026")
    .replace(/\u2028/g, "\\u2028")
    .replace(/\u2029/g, "\\u2029");
}

// The page's own markup and the runtime share one escape, kept with the player.
export { escapeHtml } from "../player/core/utils";

/** Indents a large inline block by four spaces per non-empty line, with LF line ends. */
export function indent(text: string): string {
  return text
    .replace(/\r\n/g, "\n")
    .replace(/\s+$/, "")
    .split("\n")
    .map((line) => (line.length > 0 ? `    ${line}` : line))
    .join("\n");
}
