import * as THREE from "three";
import { describe, expect, it } from "vitest";
import {
  angleFromGaze, aspectOf, canvasTexture, firstShownHit, headPose, isShownInTree, planeForCanvas, overlayMaterial,
  regionAtUv, regionFromPixels, regionOfHit, setRegions, shortenToWidth, shownTargets, yawPitchOfVector,
} from "./index";

const monospace = { measureText: (text: string) => ({ width: Array.from(text).length * 10 }) as TextMetrics };

describe("regions", () => {
  const regions = [regionFromPixels("close", 900, 30, 69, 69, 1240, 400), regionFromPixels("zoomIn", 0, 300, 100, 100, 1240, 400)];
  it.each<[number, number, string | null]>([
    [(900 + 30) / 1240, 1 - 60 / 400, "close"],
    [50 / 1240, 1 - 350 / 400, "zoomIn"],
    [0.5, 0.5, null],
    [Number.NaN, 0.5, null],
  ])("u %f v %f → %s", (u, v, name) => expect(regionAtUv(regions, u, v)).toBe(name));

  it("walks from a hit child up to the mesh that holds regions, reading the region only on that mesh", () => {
    const card = new THREE.Mesh(new THREE.PlaneGeometry(1, 1));
    setRegions(card, [{ name: "close", x0: 0.9, y0: 0, x1: 1, y1: 0.1 }]);
    const child = new THREE.Mesh(new THREE.PlaneGeometry(0.1, 0.1));
    card.add(child);
    expect(regionOfHit({ object: card, uv: new THREE.Vector2(0.95, 0.95) })).toEqual({ owner: card, region: "close" });
    expect(regionOfHit({ object: child, uv: new THREE.Vector2(0.95, 0.95) })).toEqual({ owner: card, region: null });
    expect(regionOfHit({ object: new THREE.Mesh(), uv: undefined })).toBeNull();
  });
});

describe("ray targets", () => {
  function wall(z: number): THREE.Mesh {
    const mesh = new THREE.Mesh(new THREE.PlaneGeometry(2, 2), new THREE.MeshBasicMaterial({ side: THREE.DoubleSide }));
    mesh.position.z = z;
    mesh.updateMatrixWorld();
    return mesh;
  }
  it("leaves out objects hidden themselves or through an ancestor, which the Raycaster alone would hit", () => {
    const near = wall(-1);
    const group = new THREE.Group();
    const far = wall(-2);
    group.add(near);
    const raycaster = new THREE.Raycaster(new THREE.Vector3(0, 0, 0), new THREE.Vector3(0, 0, -1));
    group.visible = false;
    expect(raycaster.intersectObject(near, false).length).toBeGreaterThan(0);
    expect(isShownInTree(near)).toBe(false);
    expect(shownTargets([near, far])).toEqual([far]);
    expect(firstShownHit(raycaster, [near, far], true)?.object).toBe(far);
    group.visible = true;
    expect(firstShownHit(raycaster, [far, near], true)?.object).toBe(near);
  });
  it("skips a hidden part inside a shown target", () => {
    const holder = new THREE.Group();
    const hiddenPart = wall(-1);
    const shownPart = wall(-3);
    hiddenPart.visible = false;
    holder.add(hiddenPart, shownPart);
    holder.updateMatrixWorld(true);
    const raycaster = new THREE.Raycaster(new THREE.Vector3(), new THREE.Vector3(0, 0, -1));
    expect(firstShownHit(raycaster, [holder], true)?.object).toBe(shownPart);
  });
});

describe("text and pictures", () => {
  it.each<[string, number, string]>([
    ["Lobby", 100, "Lobby"],
    ["Grand Entrance Hall", 100, "Grand Ent…"],
    ["Ab", 5, "…"],
  ])("%s in %i → %s", (text, width, out) => expect(shortenToWidth(monospace, text, width)).toBe(out));

  it("makes planes of the canvas's aspect and sRGB trilinear textures", () => {
    const canvas = { width: 400, height: 100 } as HTMLCanvasElement;
    const plane = planeForCanvas(THREE, canvas, 2, overlayMaterial(THREE), 996);
    plane.geometry.computeBoundingBox();
    const size = plane.geometry.boundingBox!.getSize(new THREE.Vector3());
    expect([size.x, size.y, plane.renderOrder, plane.material.depthTest]).toEqual([2, 0.5, 996, false]);
    expect(aspectOf({ width: 0, height: 5 })).toBe(1);
    const texture = canvasTexture(THREE, canvas);
    expect([texture.colorSpace, texture.minFilter, texture.generateMipmaps]).toEqual([THREE.SRGBColorSpace, THREE.LinearMipmapLinearFilter, true]);
  });
});

describe("pose", () => {
  it("reads the head's yaw and pitch in the tour's directions", () => {
    expect(yawPitchOfVector(0, 0, -1)).toEqual({ yaw: 0, pitch: 0 });
    expect(yawPitchOfVector(1, 0, 0).yaw).toBeCloseTo(90);
    const camera = new THREE.PerspectiveCamera();
    camera.rotation.set(0, -Math.PI / 2, 0);
    const head = headPose(THREE, camera);
    expect(head.yaw).toBeCloseTo(90);
    expect(angleFromGaze(head, 90, 0)).toBeCloseTo(0);
    expect(angleFromGaze(head, 0, 0)).toBeCloseTo(Math.PI / 2);
  });
});
