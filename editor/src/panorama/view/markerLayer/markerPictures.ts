// The pictures of the view's drawn elements and the quads that show them. An element is painted
// again only when it changed (what it shows, its hover or focus); the quads are rebuilt only when
// a picture or an anchor changed. While the camera moves, nothing here runs: the shader places
// every quad.
import { BufferAttribute, BufferGeometry, type WebGLRenderer } from "three";
import { directionToVector } from "../../../../../model";
import { snapshotAnchors, type AnchorPicture, type LayerAnimation, type PaintLayer } from "../paint";
import type { AnchorEntry } from "../anchors";
import { MARKER_RADIUS } from "../pointerMaths";
import { ANIMATION } from "./markerMaterial";
import { PictureAtlas, type PaintedSlot } from "./pictureAtlas";
import type { AnimatedQuad } from "./pulseArea";
import { placementMode, referencePoint } from "./quadMaths";

interface Painted {
  picture: AnchorPicture;
  slots: { layer: PaintLayer; slot: PaintedSlot; animation?: LayerAnimation }[];
  /** The element's stacking level among the others (its z-index). */
  level: number;
}

const animationKind = (animation: LayerAnimation | undefined): number =>
  animation?.name === "hotspot-glow" ? ANIMATION.glow : animation?.name === "hotspot-ripple" ? ANIMATION.ripple : animation?.name === "floor-chevron" ? ANIMATION.chevron : ANIMATION.none;

export class MarkerPictures {
  /** The quads; replaced by a new geometry whenever they are rebuilt. */
  geometry = new BufferGeometry();
  private atlas: PictureAtlas;
  private readonly painted = new Map<string, Painted>();
  private readonly dirty = new Set<string>();
  private quadsStale = true;
  /** The animated quads of the last build (the view keeps drawing frames while one is seen). */
  animated: AnimatedQuad[] = [];

  constructor(
    private readonly anchors: () => ReadonlyMap<string, AnchorEntry>,
    private readonly ratio: number,
    private readonly maxSize: number,
  ) {
    this.atlas = new PictureAtlas(Math.min(2048, maxSize), ratio);
  }

  get texture() {
    return this.atlas.texture;
  }

  /** The element of `key` looks different now (or came, or went). */
  markDirty(key: string): void {
    this.dirty.add(key);
  }

  markAllDirty(): void {
    for (const key of this.anchors().keys()) this.dirty.add(key);
    for (const key of this.painted.keys()) this.dirty.add(key);
  }

  /** An anchor moved or changed how it follows the camera. */
  markMoved(): void {
    this.quadsStale = true;
  }

  /** Whether there is painting or building to do before the next frame. */
  get pending(): boolean {
    return this.dirty.size > 0 || this.quadsStale;
  }

  /**
   * Paints what changed and rebuilds the quads, before a frame is drawn. `onImages` is called when
   * pictures waiting for images can be painted again.
   */
  update(renderer: WebGLRenderer, onImages: () => void): void {
    if (this.dirty.size > 0) this.repaint(renderer, onImages);
    if (this.quadsStale) this.build();
  }

  private repaint(renderer: WebGLRenderer, onImages: () => void) {
    const entries = this.anchors();
    const keys = [...this.dirty];
    this.dirty.clear();
    const shown: string[] = [];
    const elements: HTMLElement[] = [];
    for (const key of keys) {
      this.forget(key);
      const element = entries.get(key)?.element;
      if (element?.isConnected) {
        shown.push(key);
        elements.push(element);
      }
    }
    this.quadsStale = true;
    if (elements.length === 0) return;
    const pictures = snapshotAnchors(elements);
    pictures.forEach((picture, index) => {
      const key = shown[index];
      if (picture.pending)
        void picture.pending.then(() => {
          this.dirty.add(key);
          onImages();
        });
      const level = Number.parseInt(getComputedStyle(elements[index]).zIndex, 10);
      const slots: Painted["slots"] = [];
      for (const layer of picture.layers) {
        if (!(layer.width > 0 && layer.height > 0)) continue;
        const slot = this.atlas.paint(layer, renderer);
        if (!slot) {
          // Full: start a larger atlas (or the same size afresh) and paint everything again.
          this.grow();
          this.dirty.add(key);
          onImages();
          return;
        }
        slots.push({ layer, slot, animation: layer.animation });
      }
      this.painted.set(key, { picture, slots, level: Number.isFinite(level) ? level : 0 });
    });
  }

  private grow() {
    const size = Math.min(this.maxSize, this.atlas.size * 2);
    const ratio = size > this.atlas.size ? this.atlas.ratio : this.atlas.ratio * 0.75;
    const old = this.atlas;
    this.atlas = new PictureAtlas(size, ratio);
    old.dispose();
    this.painted.clear();
    this.markAllDirty();
    this.onNewAtlas?.(this.atlas.texture);
  }

  /** Called when the atlas is replaced, for the material to sample the new one. */
  onNewAtlas: ((texture: PictureAtlas["texture"]) => void) | null = null;

  private forget(key: string) {
    const painted = this.painted.get(key);
    if (!painted) return;
    for (const { slot } of painted.slots) this.atlas.release(slot.slot);
    this.painted.delete(key);
  }

  // Every picture's quad, in the order the elements stack: by z-index, then as they come in the page.
  private build() {
    this.quadsStale = false;
    const entries = this.anchors();
    const order = [...this.painted.entries()]
      .map(([key, painted]) => ({ key, painted, entry: entries.get(key) }))
      .filter((item) => item.entry?.element?.isConnected && item.painted.slots.length > 0);
    order.sort((a, b) => {
      if (a.painted.level !== b.painted.level) return a.painted.level - b.painted.level;
      const position = a.entry!.element!.compareDocumentPosition(b.entry!.element!);
      return position & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : position & Node.DOCUMENT_POSITION_PRECEDING ? 1 : 0;
    });
    const quads = order.reduce((count, item) => count + item.painted.slots.length, 0);
    const position = new Float32Array(quads * 12);
    const offset = new Float32Array(quads * 8);
    const uv = new Float32Array(quads * 8);
    const mode = new Float32Array(quads * 4);
    const right = new Float32Array(quads * 12);
    const down = new Float32Array(quads * 12);
    const animation = new Float32Array(quads * 16);
    const origin = new Float32Array(quads * 8);
    const index = new Uint32Array(quads * 6);
    let q = 0;
    const animated: AnimatedQuad[] = [];
    for (const { painted, entry } of order) {
      const { placement, direction, lift } = entry!;
      const [x, y, z] = directionToVector(direction.yaw, direction.pitch);
      const anchor = [x * MARKER_RADIUS, y * MARKER_RADIUS + (lift ?? 0), z * MARKER_RADIUS];
      const [rx, ry] = referencePoint(placement, painted.picture.width, painted.picture.height);
      const kind = placementMode(placement);
      const basis = placement.kind === "plane" ? placement.basis : { right: [0, 0, 0], down: [0, 0, 0] };
      for (const item of painted.slots) {
        const { layer, slot } = item;
        const corners = [
          [layer.x, layer.y, slot.u0, slot.v0],
          [layer.x + layer.width, layer.y, slot.u1, slot.v0],
          [layer.x + layer.width, layer.y + layer.height, slot.u1, slot.v1],
          [layer.x, layer.y + layer.height, slot.u0, slot.v1],
        ];
        const kindOf = animationKind(item.animation);
        if (kindOf !== ANIMATION.none) {
          const a = item.animation!;
          animated.push({
            mode: kind,
            anchor: anchor as unknown as AnimatedQuad["anchor"],
            right: basis.right as unknown as AnimatedQuad["right"],
            down: basis.down as unknown as AnimatedQuad["down"],
            corners: corners.map(([cx, cy]) => [cx - rx, cy - ry] as const),
            origin: [a.originX - rx, a.originY - ry],
            grow: kindOf === ANIMATION.ripple ? Math.max(1, a.rippleScale) : 1,
          });
        }
        corners.forEach(([cx, cy, u, v], corner) => {
          const vertex = q * 4 + corner;
          position.set(anchor, vertex * 3);
          offset.set([cx - rx, cy - ry], vertex * 2);
          uv.set([u, v], vertex * 2);
          mode[vertex] = kind;
          right.set(basis.right, vertex * 3);
          down.set(basis.down, vertex * 3);
          const a = item.animation;
          animation.set([kindOf, a?.duration || 1, a?.delay ?? 0, a?.rippleScale ?? 1], vertex * 4);
          origin.set([(a?.originX ?? 0) - rx, (a?.originY ?? 0) - ry], vertex * 2);
        });
        index.set([q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3], q * 6);
        q += 1;
      }
    }
    this.geometry.dispose();
    const geometry = new BufferGeometry();
    this.geometry = geometry;
    geometry.setAttribute("position", new BufferAttribute(position, 3));
    geometry.setAttribute("offset", new BufferAttribute(offset, 2));
    geometry.setAttribute("uv", new BufferAttribute(uv, 2));
    geometry.setAttribute("mode", new BufferAttribute(mode, 1));
    geometry.setAttribute("right", new BufferAttribute(right, 3));
    geometry.setAttribute("down", new BufferAttribute(down, 3));
    geometry.setAttribute("animation", new BufferAttribute(animation, 4));
    geometry.setAttribute("origin", new BufferAttribute(origin, 2));
    geometry.setIndex(new BufferAttribute(index, 1));
    geometry.setDrawRange(0, q * 6);
    this.animated = animated;
  }

  dispose(): void {
    this.geometry.dispose();
    this.atlas.dispose();
  }
}
