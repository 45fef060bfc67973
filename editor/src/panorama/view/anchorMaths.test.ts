import { PerspectiveCamera, Vector3 } from "three";
import { describe, expect, it } from "vitest";
import { directionToVector } from "../../../../model";
import { applyQuadTransform, distanceScale, floorBasis, outsideView, planeCorners, planeUnitsPerPixel, quadTransform, wallBasis, type ScreenPoint, type Vec3 } from "./anchorMaths";

const W = 1200;
const H = 800;

// A camera like the view's, looking at (yaw, pitch).
function camera(yaw: number, pitch: number, fov = 75) {
  const cam = new PerspectiveCamera(fov, W / H, 0.01, 100);
  cam.position.set(0, 0, 0.1);
  const [x, y, z] = directionToVector(yaw, pitch);
  cam.lookAt(x * 0.1, y * 0.1, 0.1 + z * 0.1);
  cam.updateMatrixWorld();
  return cam;
}
function screen(cam: PerspectiveCamera, point: Vec3): ScreenPoint {
  const v = new Vector3(...point).project(cam);
  return [((v.x + 1) / 2) * W, ((1 - v.y) / 2) * H];
}
const at = (yaw: number, pitch: number, r = 4.5): Vec3 => directionToVector(yaw, pitch).map((c) => c * r) as unknown as Vec3;
const quadOf = (cam: PerspectiveCamera, corners: Vec3[]) => corners.map((c) => screen(cam, c)) as [ScreenPoint, ScreenPoint, ScreenPoint, ScreenPoint];

describe("elements laid into the scene", () => {
  it.each([
    [75, 4.5, 1.158],
    [75, 9, 0.579],
    [100, 4.5, 0.746],
    [30, 4.5, 3.317],
  ])("shrink with distance: fov %i at %f scale %f", (fov, distance, scale) => {
    expect(distanceScale(fov, distance)).toBeCloseTo(scale, 2);
  });

  it("a plane facing the camera appears as large as a camera-facing element there", () => {
    const cam = camera(0, 0);
    const width = 200;
    const unit = planeUnitsPerPixel(H);
    const quad = quadOf(cam, planeCorners(at(0, 0), wallBasis(0, 0), width * unit, 50 * unit));
    const shown = quad[1][0] - quad[0][0];
    expect(shown).toBeCloseTo(width * distanceScale(75, 4.6), 0);
  });

  it("the screen transform sends the element's corners onto the projected quad, perspective and all", () => {
    const cam = camera(20, -25);
    const unit = planeUnitsPerPixel(H);
    const quad = quadOf(cam, planeCorners(at(25, -40), floorBasis(25, 30), 80 * unit, 100 * unit));
    const matrix = quadTransform(80, 100, quad)!;
    const corners: [number, number][] = [[0, 0], [80, 0], [80, 100], [0, 100]];
    corners.forEach(([x, y], index) => {
      const [sx, sy] = applyQuadTransform(matrix, x, y);
      expect(sx).toBeCloseTo(quad[index][0], 3);
      expect(sy).toBeCloseTo(quad[index][1], 3);
    });
    // The centre of the element is drawn where the anchor projects (a homography keeps lines).
    const [cx, cy] = applyQuadTransform(matrix, 40, 50);
    const anchor = screen(cam, at(25, -40));
    expect(Math.hypot(cx - anchor[0], cy - anchor[1])).toBeLessThan(0.01);
    expect(quadTransform(10, 10, [[0, 0], [0, 0], [0, 0], [0, 0]])).toBeNull();
  });

  it("a floor shape lies flat: seen from above it is foreshortened, its top (the way ahead) farther up the screen", () => {
    const cam = camera(0, -30);
    const unit = planeUnitsPerPixel(H);
    const quad = quadOf(cam, planeCorners(at(0, -45), floorBasis(0), 100 * unit, 100 * unit));
    const width = quad[1][0] - quad[0][0];
    const height = (quad[3][1] + quad[2][1]) / 2 - (quad[0][1] + quad[1][1]) / 2;
    expect(height).toBeGreaterThan(0);
    expect(height / width).toBeLessThan(0.85);
    // Nearer edge (bottom) wider than the farther edge (top).
    expect(quad[2][0] - quad[3][0]).toBeGreaterThan(width);
    // The floor plane is level: every corner at the same height.
    for (const corner of planeCorners(at(0, -45), floorBasis(10, 45), 1, 1)) expect(corner[1]).toBeCloseTo(at(0, -45)[1], 9);
  });

  it.each([
    [0, 0, [0, 0, -1]],
    [0, 90, [1, 0, 0]],
    [90, 0, [1, 0, 0]],
    [-90, -90, [0, 0, 1]],
  ])("an arrow on the floor at yaw %i turned %i points along %o", (yaw, turn, ahead) => {
    const { down } = floorBasis(yaw, turn);
    // Ahead is the element's up, the opposite of its down.
    expect([-down[0], -down[1], -down[2]].map((v) => Math.round(v * 1e6) / 1e6 + 0)).toEqual(ahead);
  });

  it("wall text faces the centre, and a tilt turns it about its vertical axis toward the viewer", () => {
    const flat = wallBasis(30, 10);
    const [x, y, z] = directionToVector(30, 10);
    const normal = [flat.right[1] * flat.down[2] - flat.right[2] * flat.down[1], flat.right[2] * flat.down[0] - flat.right[0] * flat.down[2], flat.right[0] * flat.down[1] - flat.right[1] * flat.down[0]];
    // right × down points away from the viewer: the plane's face looks at the centre.
    expect(normal[0] * x + normal[1] * y + normal[2] * z).toBeCloseTo(1, 6);
    const tilted = wallBasis(30, 10, 40);
    const toCentre = [-x, -y, -z];
    expect(tilted.down).toEqual(flat.down);
    expect(tilted.right[0] * toCentre[0] + tilted.right[1] * toCentre[1] + tilted.right[2] * toCentre[2]).toBeCloseTo(Math.sin((40 * Math.PI) / 180), 6);
    // Straight overhead the plane still has a sideways direction.
    expect(wallBasis(0, 90).right.every(Number.isFinite)).toBe(true);
  });
});

describe("elements out of the view", () => {
  // A view of 1200 x 800; an element reaching 50 px around its points.
  it.each<[string, ScreenPoint[], boolean]>([
    ["in the middle", [[600, 400]], false],
    ["past the left edge by less than its reach", [[-40, 400]], false],
    ["past the left edge by more than its reach", [[-60, 400]], true],
    ["past the right edge", [[1260, 400]], true],
    ["above", [[600, -51]], true],
    ["below", [[600, 851]], true],
    ["past a corner on both sides", [[-60, -60]], true],
    // A quadrilateral spanning the view with every corner outside it still shows.
    ["a quad around the view", [[-500, -500], [1700, -500], [1700, 1300], [-500, 1300]], false],
    ["a quad wholly to the right", [[1300, 0], [1500, 0], [1500, 200], [1300, 200]], true],
    ["a quad across the left edge", [[-300, 100], [20, 100], [20, 300], [-300, 300]], false],
    ["no points", [], false],
  ])("%s", (_, points, outside) => {
    expect(outsideView(points, 50, W, H)).toBe(outside);
  });
  it("never counts an unknown reach as outside", () => expect(outsideView([[-5000, 0]], Number.NaN, W, H)).toBe(false));
});
