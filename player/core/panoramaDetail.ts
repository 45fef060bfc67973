// How much of a panorama's detail the view can show: the texels across the full turn that the window's
// pixels sample at the current field of view. A picture narrower than that looks soft; a wider one is
// decoded, uploaded and kept in memory for nothing.

/** The width the export gives a panorama's light version. */
export const LIGHT_PANORAMA_WIDTH = 4096;
/** The light version still serves a view that would use up to this much more (the difference is not seen). */
const LIGHT_PANORAMA_SLACK = 1.1;

const RAD = Math.PI / 180;

/**
 * Texels across 360 degrees the view samples: the drawn width over the horizontal field of view.
 * `fov` is the vertical field of view in degrees, as the camera takes it.
 */
export function texelsAcrossView(width: number, height: number, fov: number, pixelRatio: number): number {
  const aspect = Math.max(1, width) / Math.max(1, height);
  const horizontal = Math.min(179, (2 * Math.atan(Math.tan((fov * RAD) / 2) * aspect)) / RAD);
  return (Math.max(1, width) * Math.max(0.5, pixelRatio) * 360) / Math.max(1, horizontal);
}

/** Whether the light version gives the view all the detail it can show. */
export function lightVersionSuffices(texelsNeeded: number): boolean {
  return texelsNeeded <= LIGHT_PANORAMA_WIDTH * LIGHT_PANORAMA_SLACK;
}
