// Rounded rectangles as paths, elliptical corners included (not every canvas has roundRect).
import type { Radii } from "./cssValues";

/** What a rounded rectangle needs of a path: a canvas context or a Path2D. */
export interface PathSink {
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  bezierCurveTo(c1x: number, c1y: number, c2x: number, c2y: number, x: number, y: number): void;
  closePath(): void;
}

// How far along the tangent a cubic's control points sit to follow a quarter ellipse.
const KAPPA = 0.5522847498;

/** Adds a closed rounded rectangle to the path (radii already fitted to the box). */
export function roundedRect(path: PathSink, x: number, y: number, width: number, height: number, radii: Radii): void {
  const [[tlx, tly], [trx, try_], [brx, bry], [blx, bly]] = radii;
  const right = x + width;
  const bottom = y + height;
  path.moveTo(x + tlx, y);
  path.lineTo(right - trx, y);
  if (trx > 0 && try_ > 0) path.bezierCurveTo(right - trx + trx * KAPPA, y, right, y + try_ - try_ * KAPPA, right, y + try_);
  path.lineTo(right, bottom - bry);
  if (brx > 0 && bry > 0) path.bezierCurveTo(right, bottom - bry + bry * KAPPA, right - brx + brx * KAPPA, bottom, right - brx, bottom);
  path.lineTo(x + blx, bottom);
  if (blx > 0 && bly > 0) path.bezierCurveTo(x + blx - blx * KAPPA, bottom, x, bottom - bly + bly * KAPPA, x, bottom - bly);
  path.lineTo(x, y + tly);
  if (tlx > 0 && tly > 0) path.bezierCurveTo(x, y + tly - tly * KAPPA, x + tlx - tlx * KAPPA, y, x + tlx, y);
  path.closePath();
}
