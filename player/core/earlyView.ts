// The first scene's preview drawn on a plain 2D canvas while three.js and the WebGL renderer are still
// starting: the view shows the scene within moments of the page opening instead of a loading screen.
// It is the same perspective view the renderer draws (yaw, pitch, vertical fov), projected on the CPU
// from the tiny preview, and it goes away once the renderer shows the panorama.

export interface EarlyViewState {
  yaw: number;
  pitch: number;
  fov: number;
}

const RAD = Math.PI / 180;

/**
 * Fills `out` (RGBA, width x height) with the perspective view of an equirectangular picture
 * (RGBA, sourceWidth x sourceHeight): yaw 0 looks three quarters across the picture, positive yaw turns
 * right, positive pitch looks up, fov is the vertical field of view.
 */
export function projectEquirectangular(
  source: Uint8ClampedArray,
  sourceWidth: number,
  sourceHeight: number,
  out: Uint8ClampedArray,
  width: number,
  height: number,
  view: EarlyViewState,
): void {
  const src = new Uint32Array(source.buffer, source.byteOffset, sourceWidth * sourceHeight);
  const dst = new Uint32Array(out.buffer, out.byteOffset, width * height);
  const yaw = view.yaw * RAD;
  const pitch = view.pitch * RAD;
  const tanHalf = Math.tan((view.fov * RAD) / 2);
  const aspect = width / Math.max(1, height);
  // Camera basis: forward, right and up in the viewer's right-handed, y-up frame.
  const fx = Math.sin(yaw) * Math.cos(pitch);
  const fy = Math.sin(pitch);
  const fz = -Math.cos(yaw) * Math.cos(pitch);
  const rx = Math.cos(yaw);
  const rz = Math.sin(yaw);
  const ux = -Math.sin(yaw) * Math.sin(pitch);
  const uy = Math.cos(pitch);
  const uz = Math.cos(yaw) * Math.sin(pitch);
  const toU = sourceWidth / (2 * Math.PI);
  const toV = sourceHeight / Math.PI;
  for (let y = 0; y < height; y += 1) {
    const sy = (1 - ((y + 0.5) / height) * 2) * tanHalf;
    const bx = fx + ux * sy;
    const by = fy + uy * sy;
    const bz = fz + uz * sy;
    const row = y * width;
    for (let x = 0; x < width; x += 1) {
      const sx = (((x + 0.5) / width) * 2 - 1) * tanHalf * aspect;
      const dx = bx + rx * sx;
      const dz = bz + rz * sx;
      const heading = Math.atan2(dx, -dz);
      const elevation = Math.atan2(by, Math.sqrt(dx * dx + dz * dz));
      // Column frac((yaw - 90) / 360) of the width, row (0.5 - pitch / 180) of the height.
      let u = (heading - Math.PI / 2) * toU;
      u %= sourceWidth;
      if (u < 0) u += sourceWidth;
      let v = (Math.PI / 2 - elevation) * toV;
      if (v >= sourceHeight) v = sourceHeight - 1;
      dst[row + x] = src[(v | 0) * sourceWidth + ((u | 0) % sourceWidth)];
    }
  }
}

export interface EarlyView {
  /** Draws the preview for the scene; false when the picture's pixels cannot be read here. */
  show(sceneId: string, picture: TexImageSource): boolean;
  showsScene(sceneId: string): boolean;
  /** Draws again for the current view (after the visitor turned it before the renderer was up). */
  redraw(): void;
  remove(): void;
}

export function createEarlyView(stage: HTMLElement, view: EarlyViewState): EarlyView {
  let canvas: HTMLCanvasElement | null = null;
  let pixels: ImageData | null = null;
  let sceneShown: string | null = null;
  let redrawQueued = false;
  let drawnFor = "";

  function draw(): void {
    if (!canvas || !pixels) return;
    // The camera is updated every frame; the picture is only projected again when the view changed.
    const key = `${view.yaw},${view.pitch},${view.fov},${stage.clientWidth},${stage.clientHeight}`;
    if (key === drawnFor) return;
    drawnFor = key;
    // A third of the view's size holds all the detail a preview has (and projects in a few milliseconds).
    const width = Math.max(1, Math.min(640, Math.floor(stage.clientWidth / 3)));
    const height = Math.max(1, Math.round((width * Math.max(1, stage.clientHeight)) / Math.max(1, stage.clientWidth)));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const context = canvas.getContext("2d");
    if (!context) return;
    const frame = context.createImageData(width, height);
    projectEquirectangular(pixels.data, pixels.width, pixels.height, frame.data, width, height, view);
    context.putImageData(frame, 0, 0);
  }

  return {
    show(sceneId, picture) {
      const source = picture as { width: number; height: number };
      if (!(source.width > 0 && source.height > 0)) return false;
      try {
        const reader = document.createElement("canvas");
        reader.width = source.width;
        reader.height = source.height;
        const context = reader.getContext("2d", { willReadFrequently: true });
        if (!context) return false;
        context.drawImage(picture as CanvasImageSource, 0, 0);
        pixels = context.getImageData(0, 0, source.width, source.height);
      } catch {
        // pictures a file: page may not read
        return false;
      }
      canvas = document.createElement("canvas");
      canvas.className = "early-view";
      canvas.setAttribute("aria-hidden", "true");
      stage.appendChild(canvas);
      sceneShown = sceneId;
      drawnFor = "";
      draw();
      return true;
    },
    showsScene: (sceneId) => sceneShown === sceneId && canvas !== null,
    redraw() {
      if (!canvas || redrawQueued) return;
      const key = `${view.yaw},${view.pitch},${view.fov},${stage.clientWidth},${stage.clientHeight}`;
      if (key === drawnFor) return;
      redrawQueued = true;
      window.requestAnimationFrame(() => {
        redrawQueued = false;
        draw();
      });
    },
    remove() {
      canvas?.remove();
      canvas = null;
      pixels = null;
      sceneShown = null;
    },
  };
}
