import { describe, expect, it, test } from "vitest";
import { newProject, normalizeProject, type Hotspot, type TourProject } from "../../../model";
import * as maps from "./operations";

const nav = (id: string, to: string): Hotspot => ({ id, type: "navigation", label: id, position: { yaw: 0, pitch: 0 }, targetSceneId: to });

function site(): TourProject {
  const doc = newProject("Site");
  return {
    ...doc,
    assets: [
      { id: "asset-p", name: "p.jpg", kind: "panorama", relativePath: "assets/p.jpg" },
      { id: "asset-plan", name: "plan.png", kind: "floorplan", relativePath: "assets/plan.png" },
    ],
    scenes: [
      { id: "a", name: "A", panoramaAssetId: "asset-p", hotspots: [nav("h1", "b"), nav("h2", "b"), nav("h3", "a"), nav("h4", "gone")], initialView: { yaw: 90, pitch: 0, fov: 75 } },
      { id: "b", name: "B", panoramaAssetId: "asset-p", hotspots: [nav("h5", "a"), nav("h6", "c")] },
      { id: "c", name: "C", panoramaAssetId: "asset-p", hotspots: [] },
      { id: "d", name: "D", panoramaAssetId: "asset-p", hotspots: [] },
    ],
    floorplans: [{ id: "floorplan-1", name: "Ground", assetId: "asset-plan", markers: [] }],
  };
}

describe("generated site map", () => {
  it("makes one edge per linked pair and direction, and counts unlinked scenes", () => {
    const edges = maps.navigationEdges(site());
    expect(edges).toEqual([
      { from: "a", to: "b" },
      { from: "b", to: "a" },
      { from: "b", to: "c" },
    ]);
    expect(maps.unlinkedCount(site(), edges)).toBe(1);
    expect(edges.map((edge) => maps.edgeOffset(edges, edge))).toEqual([-7, 7, 0]);
  });

  it("leaves a single link from the middle of the facing edges; a vertical one from bottom to top with a bend of at least 40", () => {
    const left = { left: 0, top: 0, width: 76, height: 60 };
    const right = { left: 200, top: 0, width: 76, height: 60 };
    expect(maps.routeEdge(left, right, 0)).toBe("M 76 30 C 138 30, 138 30, 200 30");
    expect(maps.routeEdge(right, left, 7)).toBe("M 200 37 C 138 37, 138 37, 76 37");
    const below = { left: 0, top: 80, width: 76, height: 60 };
    expect(maps.routeEdge(left, below, 0)).toBe("M 38 60 C 38 100, 38 40, 38 80");
    expect(maps.routeEdge(below, left, -7)).toBe("M 31 80 C 31 40, 31 100, 31 60");
  });
});

describe("floor plans", () => {
  const plan = (doc: TourProject) => doc.floorplans[0];

  it("adds pins clamped to the picture, numbers them 01, 02, 03, and cuts a number to four characters", () => {
    let doc = site();
    doc = maps.addPin(doc, "floorplan-1", "a", 0.5, -0.2)!;
    doc = maps.addPin(doc, "floorplan-1", "b", 1.4, 0.3)!;
    doc = maps.addPin(doc, "floorplan-1", "c", 0.1, 0.9)!;
    expect(plan(doc).markers.map((m) => [m.label, m.x, m.y])).toEqual([["A", 0.5, 0], ["B", 1, 0.3], ["C", 0.1, 0.9]]);
    expect(plan(doc).markers[0].id).toMatch(/^floorplan-marker-/);
    expect([0, 1, 2].map((i) => maps.pinNumber(plan(doc), i))).toEqual(["01", "02", "03"]);
    doc = maps.updatePin(doc, "floorplan-1", plan(doc).markers[1].id, { number: " 12345 " })!;
    expect(plan(doc).markers[1].number).toBe("1234");
    expect("number" in maps.updatePin(doc, "floorplan-1", plan(doc).markers[1].id, { number: "  " })!.floorplans[0].markers[1]).toBe(false);
    expect(maps.unplacedScenes(doc, plan(doc)).map((s) => s.name)).toEqual(["D"]);
    expect(maps.pinConnections(doc, plan(doc), maps.navigationEdges(doc)).map((c) => `${c.from.label}>${c.to.label}`)).toEqual(["A>B", "B>A", "B>C"]);
    expect(normalizeProject(JSON.parse(JSON.stringify(doc))).floorplans).toEqual(doc.floorplans);
  });

  test.each([
    [-90, 270],
    [359.6, 0],
    [725, 5],
  ])("heading %d stores %d", (heading, stored) => {
    let doc = maps.addPin(site(), "floorplan-1", "a", 0.5, 0.5)!;
    doc = maps.updatePin(doc, "floorplan-1", plan(doc).markers[0].id, { heading })!;
    expect(plan(doc).markers[0].heading).toBe(stored);
  });

  it("turns a cone of a scene looking at yaw 90 straight right into heading 0; the compass to the left into north 270", () => {
    const angle = maps.angleTo({ x: 100, y: 100 }, { x: 180, y: 100 });
    expect(maps.wrapHeading(angle - 90)).toBe(0);
    expect(maps.wrapHeading(maps.angleTo({ x: 100, y: 100 }, { x: 20, y: 100 }))).toBe(270);
    let doc = maps.updateMapSettings(site(), "floorplan-1", { north: 270 })!;
    doc = maps.updateMapSettings(doc, "floorplan-1", { north: null })!;
    expect("north" in plan(doc)).toBe(false);
    expect(plan(maps.updateMapSettings(doc, "floorplan-1", { north: 0 })!).north).toBe(0);
  });

  it("keeps the old name for a blank rename, names maps from files, and deletes a map but not its picture", () => {
    expect(maps.renameMap(site(), "floorplan-1", "   ")).toBeNull();
    expect(plan(maps.renameMap(site(), "floorplan-1", " Upper ")!).name).toBe("Upper");
    expect(maps.mapNameFromFile("site.plan.png")).toBe("site.plan");
    expect(maps.mapNameFromFile(".png")).toBe("Floorplan");
    const doc = maps.deleteMap(site(), "floorplan-1")!;
    expect(doc.floorplans).toEqual([]);
    expect(doc.assets.map((a) => a.id)).toContain("asset-plan");
    expect(maps.deleteMapMessage({ ...plan(site()), markers: [{ id: "m", label: "A", sceneId: "a", x: 0, y: 0 }] })).toBe(
      'Delete floorplan "Ground" and its 1 pin? The underlying image asset is kept in the asset library.',
    );
  });
});
