// The rich-text toolbar's transforms: the text and its selection in, the new text and selection out.
export interface Edit {
  text: string;
  start: number;
  end: number;
}

export type Format = "bold" | "italic" | "link" | "bullets";

export const DESCRIPTION_LIMIT = 2000;
export const SAMPLE_LINK_ADDRESS = "https://example.com";

const FILLER: Record<Exclude<Format, "bullets">, string> = { bold: "bold text", italic: "italic text", link: "link text" };

function ordered({ text, start, end }: Edit): Edit {
  const a = Math.max(0, Math.min(start, end, text.length));
  const b = Math.max(0, Math.min(Math.max(start, end), text.length));
  return { text, start: a, end: b };
}

// The markers around the words, selecting the words.
function wrap(edit: Edit, before: string, after: string, filler: string): Edit {
  const { text, start, end } = ordered(edit);
  const words = start === end ? filler : text.slice(start, end);
  return { text: text.slice(0, start) + before + words + after + text.slice(end), start: start + before.length, end: start + before.length + words.length };
}

function bullets(edit: Edit): Edit {
  const { text, start, end } = ordered(edit);
  const from = text.lastIndexOf("\n", start - 1) + 1;
  const lineEnd = text.indexOf("\n", end);
  const to = lineEnd < 0 ? text.length : lineEnd;
  const lines = text
    .slice(from, to)
    .split("\n")
    .map((line) => (/^\s*- /.test(line) ? line : `- ${line}`))
    .join("\n");
  return { text: text.slice(0, from) + lines + text.slice(to), start: from, end: from + lines.length };
}

/** Keeps the text within the limit and the selection within the text. */
export function withinLimit(edit: Edit, limit = DESCRIPTION_LIMIT): Edit {
  const text = edit.text.slice(0, limit);
  const start = Math.min(edit.start, text.length);
  return { text, start, end: Math.max(start, Math.min(edit.end, text.length)) };
}

export function applyFormat(format: Format, edit: Edit, limit = DESCRIPTION_LIMIT): Edit {
  switch (format) {
    case "bold":
      return withinLimit(wrap(edit, "**", "**", FILLER.bold), limit);
    case "italic":
      return withinLimit(wrap(edit, "*", "*", FILLER.italic), limit);
    case "link":
      return withinLimit(wrap(edit, "[", `](${SAMPLE_LINK_ADDRESS})`, FILLER.link), limit);
    case "bullets":
      return withinLimit(bullets(edit), limit);
  }
}
