// Desktop stereo: the view drawn twice side by side with one camera, and clicks mapped into their half.

/** What the stereo draw asks of the renderer (three's WebGLRenderer, or a recording stand-in in tests). */
export interface StereoRenderer {
  setScissorTest(on: boolean): void;
  setScissor(x: number, y: number, width: number, height: number): void;
  setViewport(x: number, y: number, width: number, height: number): void;
  clear(): void;
  render(scene: unknown, camera: unknown): void;
}

export interface StereoCamera {
  aspect: number;
  updateProjectionMatrix(): void;
}

/** The halves of a stage `width` wide: [x, width] of the left and of the right eye. */
export function eyeHalves(width: number): { eye: number; left: [number, number]; right: [number, number]; width: number } {
  const w = Math.max(1, Math.floor(width));
  const eye = Math.max(1, Math.floor(w / 2));
  return { eye, width: w, left: [0, eye], right: [eye, Math.max(0, w - eye)] };
}

export function drawDesktopStereo(renderer: StereoRenderer, scene: unknown, camera: StereoCamera, width: number, height: number): void {
  const h = Math.max(1, Math.floor(height));
  const halves = eyeHalves(width);
  renderer.setScissorTest(true);
  renderer.clear();
  camera.aspect = halves.eye / h;
  camera.updateProjectionMatrix();
  renderer.setViewport(halves.left[0], 0, halves.left[1], h);
  renderer.setScissor(halves.left[0], 0, halves.left[1], h);
  renderer.render(scene, camera);
  renderer.setViewport(halves.right[0], 0, halves.right[1], h);
  renderer.setScissor(halves.right[0], 0, halves.right[1], h);
  renderer.render(scene, camera);
  renderer.setScissorTest(false);
  renderer.setViewport(0, 0, halves.width, h);
}

/**
 * A click on the stage as a point of its eye's view, both axes in −1..1: x within the half it fell in
 * (as a fraction of that half's width), y over the full height.
 */
export function clickInEye(
  clientX: number, clientY: number, rect: { left: number; top: number; width: number; height: number },
): { x: number; y: number; eye: "left" | "right" } {
  const halves = eyeHalves(rect.width);
  const localX = clientX - rect.left;
  const right = localX >= halves.eye;
  const [start, span] = right ? halves.right : halves.left;
  const fx = span > 0 ? (localX - start) / span : 0.5;
  const fy = rect.height > 0 ? (clientY - rect.top) / rect.height : 0.5;
  return { x: fx * 2 - 1, y: -(fy * 2 - 1), eye: right ? "right" : "left" };
}
