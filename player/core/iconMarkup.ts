// Icon node to markup, shared by the page builder (icon bodies) and the runtime (its few own glyphs).
import type { IconNode } from "lucide";
import { escapeHtml } from "./utils";

/** An icon's element list: each element with its attributes in order (no `key`), with an explicit end tag. */
export function iconBody(node: IconNode): string {
  const children = node[2] ?? [];
  return children
    .map(([tag, attrs]) => {
      const written = Object.entries(attrs)
        .filter(([name]) => name !== "key")
        .map(([name, value]) => ` ${name}="${escapeHtml(String(value))}"`)
        .join("");
      return `<${tag}${written}></${tag}>`;
    })
    .join("");
}

const STROKE_ATTRS =
  'viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"';

/** A 24 x 24 stroke icon around the given body, as the page draws its inline icons. */
export function strokeSvg(body: string): string {
  return `<svg ${STROKE_ATTRS}>${body}</svg>`;
}
