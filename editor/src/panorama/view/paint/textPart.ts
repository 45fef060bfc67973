// A text node as laid out: each line drawn where the browser put it, in the element's font.
import { px } from "./cssValues";
import type { Extent, Part } from "./part";

interface Line {
  text: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const ascents = new Map<string, number>();
const hasLetterSpacing = typeof CanvasRenderingContext2D !== "undefined" && "letterSpacing" in CanvasRenderingContext2D.prototype;

/** The canvas font for a computed style. */
export function canvasFont(style: CSSStyleDeclaration): string {
  const variant = style.fontVariantCaps === "small-caps" ? "small-caps " : "";
  return `${style.fontStyle} ${variant}${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
}

// Where the font's baseline sits below the top of the box a Range reports for its text, measured
// once per font on a probe outside the markers: a zero-height inline block sits on the baseline.
function ascent(font: string, style: CSSStyleDeclaration): number {
  const known = ascents.get(font);
  if (known !== undefined) return known;
  const probe = document.createElement("div");
  probe.setAttribute("aria-hidden", "true");
  probe.style.cssText = `position:fixed;left:0;top:0;visibility:hidden;white-space:nowrap;line-height:normal;font-style:${style.fontStyle};font-weight:${style.fontWeight};font-size:${style.fontSize};font-family:${style.fontFamily}`;
  const text = document.createTextNode("Hg");
  const mark = document.createElement("span");
  mark.style.cssText = "display:inline-block;width:0;height:0;vertical-align:baseline";
  probe.append(text, mark);
  document.body.appendChild(probe);
  const range = document.createRange();
  range.selectNodeContents(text);
  const value = mark.getBoundingClientRect().top - range.getBoundingClientRect().top;
  probe.remove();
  ascents.set(font, value);
  return value;
}

function transformed(text: string, how: string): string {
  if (how === "uppercase") return text.toUpperCase();
  if (how === "lowercase") return text.toLowerCase();
  if (how === "capitalize") return text.replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase());
  return text;
}

// One rect per line box the text spans; a wrapped text is split at the characters that move down.
function lines(node: Text, range: Range, originX: number, originY: number, collapse: boolean): Line[] {
  range.selectNodeContents(node);
  const rects = range.getClientRects();
  const data = node.data;
  const clean = (text: string) => (collapse ? text.replace(/\s+/g, " ").trim() : text);
  const toLine = (text: string, rect: DOMRect | { left: number; top: number; right: number; bottom: number }): Line => ({
    text: clean(text),
    left: rect.left - originX,
    top: rect.top - originY,
    right: rect.right - originX,
    bottom: rect.bottom - originY,
  });
  if (rects.length <= 1) return rects.length ? [toLine(data, rects[0])] : [];
  const found: Line[] = [];
  let current: { text: string; left: number; top: number; right: number; bottom: number } | null = null;
  for (let i = 0; i < data.length; i++) {
    range.setStart(node, i);
    range.setEnd(node, i + 1);
    const rect = range.getBoundingClientRect();
    const blank = /\s/.test(data[i]);
    if (rect.width === 0 && rect.height === 0) continue;
    // A letter whose box starts below the middle of the line so far has moved to the next line.
    if (!current || (!blank && rect.top > (current.top + current.bottom) / 2)) {
      if (blank && !current) continue;
      if (current) found.push(toLine(current.text, current));
      current = { text: data[i], left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
    } else {
      current.text += data[i];
      if (!blank) current.right = Math.max(current.right, rect.right);
    }
  }
  if (current) found.push(toLine(current.text, current));
  return found;
}

let sharedRange: Range | null = null;

/** The part drawing a text node in its parent's style, or null when it shows no letters. */
export function textPart(node: Text, style: CSSStyleDeclaration, opacity: number, originX: number, originY: number): Part | null {
  if (!node.data.trim()) return null;
  sharedRange ??= document.createRange();
  const collapse = !/^pre/.test(style.whiteSpace) && style.whiteSpaceCollapse !== "preserve";
  const found = lines(node, sharedRange, originX, originY, collapse).filter((line) => line.text !== "");
  if (!found.length) return null;
  const font = canvasFont(style);
  const top = ascent(font, style);
  const how = style.textTransform;
  const color = style.color;
  const spacing = style.letterSpacing === "normal" ? "0px" : style.letterSpacing;
  // Glyphs may reach a little past their advance (italics, overhangs).
  const spill = Math.ceil(px(style.fontSize) / 4) + 1;
  const extent: Extent = [
    Math.min(...found.map((line) => line.left)) - spill,
    Math.min(...found.map((line) => line.top)) - spill,
    Math.max(...found.map((line) => line.right)) + spill,
    Math.max(...found.map((line) => line.bottom)) + spill,
  ];
  const texts = found.map((line) => transformed(line.text, how));
  return {
    extent,
    draw: (ctx) => {
      ctx.save();
      ctx.globalAlpha *= opacity;
      ctx.font = font;
      ctx.fillStyle = color;
      ctx.textAlign = "left";
      ctx.textBaseline = "alphabetic";
      if (hasLetterSpacing) ctx.letterSpacing = spacing;
      // Glyphs sit on a whole device pixel row in the page; so they do here when the target is not turned.
      const t = ctx.getTransform();
      const upright = t.b === 0 && t.c === 0 && t.d !== 0;
      found.forEach((line, i) => {
        // The page paints a line of text from its top snapped to a whole px, then the whole ascent.
        const baseline = Math.round(line.top) + top;
        ctx.fillText(texts[i], line.left, upright ? (Math.round(t.d * baseline + t.f) - t.f) / t.d : baseline);
      });
      ctx.restore();
    },
  };
}
