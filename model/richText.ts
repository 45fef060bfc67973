// The small markup of descriptions: **bold**, *italic*, [label](address), "- " list lines and
// blank-line paragraphs. All document text is escaped; the only tags are the markup's own.
import { normalizeWebAddress } from "./address";

const LINK = /\[([^\]]+)\]\(([^)\s]+)\)/g;
const BOLD = /\*\*([^*]+)\*\*/g;
const ITALIC = /(^|[^*])\*([^*\s][^*]*)\*/g;
const LIST_LINE = /^\s*[-\u2022]\s+/;
// Link stand-ins while emphasis is applied; "<" never survives escaping, so they cannot be typed.
const LINK_SLOT = /<(\d+)>/g;

/** Escapes &, <, > and " for element content and double-quoted attributes. */
export function escapeRichText(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

function emphasis(escaped: string): string {
  return escaped.replace(BOLD, "<strong>$1</strong>").replace(ITALIC, "$1<em>$2</em>");
}

/**
 * One line of markup as HTML. A link is kept whole while emphasis is applied around it, so a `*`
 * in its address never turns into markup inside the link, and emphasis cannot cross its edges.
 */
export function richInline(line: string): string {
  const links: string[] = [];
  let out = "";
  let last = 0;
  for (const match of line.matchAll(LINK)) {
    const [whole, label, address] = match;
    const start = match.index ?? 0;
    out += escapeRichText(line.slice(last, start));
    last = start + whole.length;
    const safe = normalizeWebAddress(address);
    if (safe === null) {
      out += escapeRichText(label);
      continue;
    }
    out += `<${links.length}>`;
    links.push(
      `<a href="${escapeRichText(safe)}" target="_blank" rel="noopener">${emphasis(escapeRichText(label))}</a>`,
    );
  }
  out += escapeRichText(line.slice(last));
  return emphasis(out).replace(LINK_SLOT, (_slot, index: string) => links[Number(index)]);
}

function blocksOf(text: string): string[][] {
  return text
    .replace(/\r\n/g, "\n")
    .split(/\n{2,}/)
    .map((block) => block.split("\n").filter((line) => line.trim() !== ""))
    .filter((lines) => lines.length > 0);
}

/** The whole markup as HTML: paragraphs (lines joined by <br>) and bullet lists. */
export function richTextToHtml(text: string | null | undefined): string {
  if (typeof text !== "string" || text === "") return "";
  return blocksOf(text)
    .map((lines) => {
      if (lines.every((line) => LIST_LINE.test(line))) {
        return `<ul>${lines.map((line) => `<li>${richInline(line.replace(LIST_LINE, ""))}</li>`).join("")}</ul>`;
      }
      return `<p>${lines.map(richInline).join("<br>")}</p>`;
    })
    .join("");
}

/** The markup as plain text (VR canvas text): links become their label, markers go, list lines get a bullet. */
export function richTextToPlain(text: string | null | undefined): string {
  if (typeof text !== "string" || text === "") return "";
  return text
    .replace(/\r\n/g, "\n")
    .replace(LINK, "$1")
    .replace(BOLD, "$1")
    .replace(/\*([^*\s][^*]*)\*/g, "$1")
    .replace(/^[ \t]*-[ \t]+/gm, "\u2022 ");
}
