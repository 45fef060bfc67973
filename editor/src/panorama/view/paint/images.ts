// Pictures a marker draws: its inline SVGs turned into images (cached by their text) and <img> icons.

export interface Picture {
  image: HTMLImageElement;
  /** Null once the image can be drawn. */
  ready: Promise<void> | null;
}

const svgImages = new Map<string, Picture>();
const MAX_CACHED = 512;

function settle(image: HTMLImageElement): Promise<void> {
  // decode() rejects for a broken image; either way there is nothing more to wait for.
  return image.decode().then(
    () => undefined,
    () => undefined,
  );
}

/** An image that resolves when it can be drawn (or has failed). */
function waitFor(picture: Picture): Picture {
  if (picture.image.complete && picture.image.naturalWidth > 0) picture.ready = null;
  return picture;
}

/** The text of an SVG image standing for `svg` as laid out: its own colour, size, and only some children. */
export function svgText(svg: SVGSVGElement, color: string, width: number, height: number, keep?: (child: Element, index: number) => boolean): string {
  const clone = svg.cloneNode(false) as SVGSVGElement;
  [...svg.children].forEach((child, index) => {
    if (!keep || keep(child, index)) clone.appendChild(child.cloneNode(true));
  });
  // The page's CSS does not reach inside an image: what it decided is written on the clone.
  clone.removeAttribute("style");
  clone.removeAttribute("class");
  clone.setAttribute("xmlns", "http://www.w3.org/2000/svg");
  clone.setAttribute("width", String(width));
  clone.setAttribute("height", String(height));
  clone.setAttribute("color", color);
  clone.setAttribute("style", `color:${color}`);
  return new XMLSerializer().serializeToString(clone);
}

const byMarkup = new Map<string, string>();

/**
 * The picture of an SVG as laid out (or of some of its children): the element's markup keys the
 * cache, so an unchanged icon costs one native serialization and no clone.
 */
export function svgElementPicture(svg: SVGSVGElement, color: string, width: number, height: number, children: readonly number[] | null): Picture {
  const key = `${svg.outerHTML}|${color}|${width}x${height}|${children?.join(",") ?? "all"}`;
  let text = byMarkup.get(key);
  if (text === undefined) {
    const kept = children ? new Set(children) : null;
    text = svgText(svg, color, width, height, kept ? (_, index) => kept.has(index) : undefined);
    if (byMarkup.size >= MAX_CACHED) byMarkup.delete(byMarkup.keys().next().value as string);
    byMarkup.set(key, text);
  }
  return svgPicture(text);
}

/** The image for an SVG's text, made once. */
export function svgPicture(text: string): Picture {
  const cached = svgImages.get(text);
  if (cached) return waitFor(cached);
  if (svgImages.size >= MAX_CACHED) svgImages.delete(svgImages.keys().next().value as string);
  const image = new Image();
  const picture: Picture = { image, ready: null };
  image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(text)}`;
  picture.ready = settle(image).then(() => {
    picture.ready = null;
  });
  svgImages.set(text, picture);
  return picture;
}

/** An <img> of the marker, waited for while it is still loading. */
export function elementPicture(image: HTMLImageElement): Picture {
  if (image.complete) return { image, ready: null };
  return { image, ready: settle(image) };
}
