import { PerspectiveCamera, Vector3 } from "three";
import { describe, expect, it } from "vitest";
import { directionToVector } from "../../../../../model";
import { applyQuadTransform, distanceScale, floorBasis, planeCorners, planeUnitsPerPixel, quadTransform, wallBasis, type ScreenPoint, type Vec3 } from "../anchorMaths";
import { MODE, projectCorner, referencePoint, type CameraView } from "./quadMaths";

const size = { width: 1200, height: 700 };

function cameraLooking(yaw: number, pitch: number, fov: number): { camera: PerspectiveCamera; view: CameraView } {
  const camera = new PerspectiveCamera(fov, size.width / size.height, 0.01, 100);
  camera.position.set(0, 0, 0.1);
  const [x, y, z] = directionToVector(yaw, pitch);
  camera.lookAt(x * 0.1, y * 0.1, 0.1 + z * 0.1);
  camera.updateMatrixWorld();
  camera.updateProjectionMatrix();
  return { camera, view: { view: camera.matrixWorldInverse.elements, projection: camera.projectionMatrix.elements, fov, ...size } };
}

// Where the view's CSS puts a world point on the screen.
const screenOf = (camera: PerspectiveCamera, point: Vec3): ScreenPoint => {
  const v = new Vector3(...point).project(camera);
  return [((v.x + 1) / 2) * size.width, ((1 - v.y) / 2) * size.height];
};

const anchorAt = (yaw: number, pitch: number): Vec3 => directionToVector(yaw, pitch).map((c) => c * 4.5) as unknown as Vec3;
const none: Vec3 = [0, 0, 0];

describe("marker quads follow the camera as the elements' CSS transforms do", () => {
  it.each([
    ["ahead", 0, 0, 10, 5, 75],
    ["off to the side and up", 30, 20, 5, 25, 60],
    ["looking down at the floor", 200, -50, 190, -70, 90],
  ])("a plane element's points land where its matrix3d draws them (%s)", (_, yaw, pitch, atYaw, atPitch, fov) => {
    const { camera, view } = cameraLooking(yaw, pitch, fov);
    const anchor = anchorAt(atYaw, atPitch);
    for (const basis of [wallBasis(atYaw, atPitch, 20), floorBasis(atYaw, 35)]) {
      const [width, height] = [180, 64];
      const unit = planeUnitsPerPixel(size.height);
      const corners = planeCorners(anchor, basis, width * unit, height * unit).map((point) => screenOf(camera, point)) as [ScreenPoint, ScreenPoint, ScreenPoint, ScreenPoint];
      const matrix = quadTransform(width, height, corners)!;
      const [rx, ry] = referencePoint({ kind: "plane", basis }, width, height);
      // Points of the element, inside its box and beyond it (a shadow or outline reaches out).
      for (const [px, py] of [[0, 0], [width, 0], [width, height], [37, 51], [-12, -20], [width + 15, height + 9]]) {
        const expected = applyQuadTransform(matrix, px, py);
        const got = projectCorner(view, MODE.plane, anchor, [px - rx, py - ry], basis.right, basis.down)!;
        expect(got[0]).toBeCloseTo(expected[0], 3);
        expect(got[1]).toBeCloseTo(expected[1], 3);
      }
    }
  });

  it("a camera-facing element is scaled about its centre by its distance", () => {
    const { camera, view } = cameraLooking(10, 0, 75);
    const anchor = anchorAt(20, 8);
    const at = screenOf(camera, anchor);
    const scale = distanceScale(75, new Vector3(...anchor).distanceTo(camera.position));
    const [width, height] = [44, 70];
    const [rx, ry] = referencePoint({ kind: "sprite" }, width, height);
    // translate(at) translate(-50%, -50%) scale(s), about the element's centre.
    const got = projectCorner(view, MODE.sprite, anchor, [0 - rx, 0 - ry], none, none)!;
    expect(got[0]).toBeCloseTo(at[0] - (width / 2) * scale, 3);
    expect(got[1]).toBeCloseTo(at[1] - (height / 2) * scale, 3);
  });

  it("a standing element's foot sits five pixels into its anchor, at its own size", () => {
    const { camera, view } = cameraLooking(0, 0, 75);
    const anchor = anchorAt(-15, -10);
    const at = screenOf(camera, anchor);
    const [width, height] = [120, 160];
    const [rx, ry] = referencePoint({ kind: "screen", align: "bottom" }, width, height);
    // translate(at) translate(-50%, calc(-100% + 5px)): the top left corner.
    const got = projectCorner(view, MODE.screen, anchor, [-rx, -ry], none, none)!;
    expect(got[0]).toBeCloseTo(at[0] - width / 2, 3);
    expect(got[1]).toBeCloseTo(at[1] - height + 5, 3);
  });

  it("an element anchored behind the camera is not drawn", () => {
    const { view } = cameraLooking(0, 0, 75);
    expect(projectCorner(view, MODE.sprite, anchorAt(180, 0), [0, 0], none, none)).toBeNull();
    expect(projectCorner(view, MODE.screen, anchorAt(170, 10), [0, 0], none, none)).toBeNull();
  });
});
