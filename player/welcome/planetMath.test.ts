import * as THREE from "three";
import { describe, expect, it } from "vitest";
import { sphericalPosition } from "../core/utils";
import {
  directionToScreen,
  directionToTexture,
  scaleForFov,
  screenToDirection,
  unfoldFrameAt,
  unfoldGoalYaw,
  UNFOLD_MS,
  type PlanetFrame,
  type Vec3,
} from "./planetMath";

const close = (a: Vec3, b: Vec3, digits = 9) => a.forEach((value, i) => expect(value).toBeCloseTo(b[i], digits));

// A small deterministic generator, so a failure names the same case every run.
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1664525 + 1013904223) % 4294967296;
    return state / 4294967296;
  };
}

describe("the planet projection", () => {
  it("projects a direction to the planet image and back, for planet, halfway and normal views", () => {
    const next = random(7);
    let checked = 0;
    for (let i = 0; i < 400; i += 1) {
      const frame: PlanetFrame = {
        yaw: next() * 720 - 360,
        pitch: [-90, -40, 0, 35][i % 4],
        scale: [2.4, 1.25, 0.6, 0.3][(i >> 2) % 4],
        projection: [1, 0.5, 0.1, 0][(i >> 4) % 4],
      };
      const aspect = [1, 16 / 9, 375 / 812][i % 3];
      const direction = sphericalPosition(next() * 360, next() * 170 - 85, 1) as Vec3;
      const screen = directionToScreen(direction, aspect, frame);
      if (screen === null) continue;
      close(screenToDirection(screen[0], screen[1], aspect, frame), direction, 6);
      checked += 1;
    }
    expect(checked).toBeGreaterThan(250);
  });

  it("looks straight down at the planet's centre, and is stereographic there", () => {
    const frame: PlanetFrame = { yaw: 57, pitch: -90, scale: 2.4, projection: 1 };
    close(screenToDirection(0, 0, 1.6, frame), [0, -1, 0]);
    expect(directionToTexture([0, -1, 0]).v).toBeCloseTo(0, 9);
    // A direction t away from straight down lies 2 tan(t / 2) out, over the zoom.
    for (const t of [10, 45, 90, 150]) {
      const rad = (t * Math.PI) / 180;
      const [, sy] = screenToDirectionInverse(frame, rad);
      expect(sy).toBeCloseTo((2 * Math.tan(rad / 2)) / frame.scale, 9);
    }
    // The top of the screen shows the horizon toward the yaw the planet is turned to.
    const topward = screenToDirection(0, 1, 1, { ...frame, scale: 2 });
    expect(Math.atan2(topward[0], -topward[2]) * (180 / Math.PI)).toBeCloseTo(57, 9);
  });

  it("ends, rectilinear at the fov's zoom, on exactly the rays of the viewer's camera", () => {
    const aspect = 1280 / 720;
    for (const [yaw, pitch, fov] of [[0, 0, 75], [123.4, -20, 60], [-250, 70, 38], [30, 10, 95]]) {
      const camera = new THREE.PerspectiveCamera(fov, aspect, 0.01, 100);
      camera.position.set(0, 0, 0.1);
      const [x, y, z] = sphericalPosition(yaw, pitch, 1);
      camera.lookAt(x * 0.1, y * 0.1, 0.1 + z * 0.1);
      camera.updateMatrixWorld();
      for (const [sx, sy] of [[0, 0], [0.9, -0.7], [-1, 1], [0.3, 0.95]]) {
        const ray = new THREE.Vector3(sx, sy, 0.5).unproject(camera).sub(camera.position).normalize();
        close(screenToDirection(sx, sy, aspect, { yaw, pitch, scale: scaleForFov(fov), projection: 0 }), [ray.x, ray.y, ray.z], 9);
      }
    }
  });

  it("reads the panorama where the sphere does: yaw 0 three quarters across, the top at v = 1", () => {
    for (const [yaw, pitch] of [[0, 0], [90, 0], [-45, 30], [170, -60], [260, 5]]) {
      const { u, v } = directionToTexture(sphericalPosition(yaw, pitch, 1) as Vec3);
      const expected = (yaw - 90) / 360 - Math.floor((yaw - 90) / 360);
      expect(Math.min(Math.abs(u - expected), 1 - Math.abs(u - expected))).toBeCloseTo(0, 9);
      expect(v).toBeCloseTo(0.5 + pitch / 180, 9);
    }
  });
});

/** Where straight-down-plus-t lands on the screen's vertical axis of a planet frame. */
function screenToDirectionInverse(frame: PlanetFrame, t: number): [number, number] {
  const yaw = (frame.yaw * Math.PI) / 180;
  // Tilted from straight down toward the yaw's horizon (the screen's up).
  const direction: Vec3 = [Math.sin(yaw) * Math.sin(t), -Math.cos(t), -Math.cos(yaw) * Math.sin(t)];
  return directionToScreen(direction, 1, frame)!;
}

describe("the unrolling", () => {
  it.each([
    [0, 0],
    [0, 30],
    [200, 30],
    [725, -170],
    [-40, 49.9],
    [10, 100.5],
    [359, -1],
  ])("from yaw %s ends on a yaw that shows the starting yaw %s, with a spin of its own", (current, start) => {
    const goal = unfoldGoalYaw(current, start);
    const whole = (goal - start) / 360;
    expect(Math.abs(whole - Math.round(whole))).toBeLessThan(1e-9);
    expect(goal - current).toBeGreaterThanOrEqual(-90);
    expect(goal - current).toBeLessThan(270);
  });

  it("starts on the planet as drawn, zooms evenly and hands over on the starting view with no jump", () => {
    const start = { yaw: 30, pitch: 10, fov: 60 };
    const current = 200;
    const unfold = {
      from: { yaw: current, pitch: -90, scale: 2.4 },
      to: { yaw: unfoldGoalYaw(current, start.yaw), pitch: start.pitch, scale: scaleForFov(start.fov) },
      startedAt: 1000,
      durationMs: UNFOLD_MS,
    };
    expect(unfoldFrameAt(unfold, 1000)).toEqual({ frame: { yaw: current, pitch: -90, scale: 2.4, projection: 1 }, done: false });
    const middle = unfoldFrameAt(unfold, 1000 + UNFOLD_MS / 2).frame;
    expect(middle.scale).toBeCloseTo(Math.sqrt(2.4 * scaleForFov(60)), 9);
    expect(middle.projection).toBeCloseTo(0.5, 9);

    const last = unfoldFrameAt(unfold, 1000 + UNFOLD_MS);
    expect(last.done).toBe(true);
    const normal: PlanetFrame = { yaw: start.yaw, pitch: start.pitch, scale: scaleForFov(start.fov), projection: 0 };
    for (const [sx, sy] of [[0, 0], [1, 1], [-0.6, 0.2], [0.95, -1]]) {
      close(screenToDirection(sx, sy, 16 / 9, last.frame), screenToDirection(sx, sy, 16 / 9, normal), 9);
    }
    // Frames just before the end differ from the normal view by a sliver only.
    const nearly = unfoldFrameAt(unfold, 1000 + UNFOLD_MS - 16).frame;
    const a = screenToDirection(0.8, 0.6, 16 / 9, nearly);
    const b = screenToDirection(0.8, 0.6, 16 / 9, normal);
    expect(Math.acos(Math.min(1, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]))).toBeLessThan(0.001);
  });
});
