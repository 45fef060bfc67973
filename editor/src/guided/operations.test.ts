import { describe, expect, it, test } from "vitest";
import { newProject, normalizeProject, validateProject, type Scene, type TourProject } from "../../../model";
import { addViewStop, durationText, moveStop, oneStopPerScene, removeStop, setTourOptions, stopSeconds, stopsSummary, updateStop } from "./operations";

const scene = (id: string, areaId: string, description?: string): Scene => ({
  id,
  name: id,
  areaId,
  panoramaAssetId: "asset-p",
  hotspots: [],
  ...(description !== undefined ? { description } : {}),
});

function tour(): TourProject {
  return {
    ...newProject("Stops"),
    areas: [
      { id: "area-b", name: "B" },
      { id: "area-a", name: "A" },
    ],
    assets: [{ id: "asset-p", name: "p.jpg", kind: "panorama", relativePath: "assets/p.jpg" }],
    scenes: [scene("a1", "area-a", " Lobby desk "), scene("b1", "area-b"), scene("a2", "area-a", "  "), scene("b2", "area-b", "Hall")],
  };
}

const withStops = (seconds: number[]) => {
  let doc = tour();
  for (const _ of seconds) doc = addViewStop(doc, "a1", { yaw: 10.4, pitch: -3.6, fov: 74.5 }).project;
  doc.guidedTour!.stops.forEach((stop, index) => (stop.durationSeconds = seconds[index]));
  return doc;
};

describe("guided tour stops", () => {
  test.each([
    [[8, 8, 45], "3 stops · about 1 min 1 s"],
    [[60], "1 stop · about 1 min"],
    [[], "No stops yet"],
    [[30, 29], "2 stops · about 59 s"],
  ])("%j reads %j", (seconds, text) => {
    expect(stopsSummary(withStops(seconds).guidedTour!)).toBe(text);
  });

  test.each([
    [2, 3],
    [90, 60],
    [12.6, 13],
    ["17", 17],
    ["", null],
    ["abc", null],
    [Number.NaN, null],
  ] as const)("seconds %j store %j", (typed, stored) => {
    expect(stopSeconds(typed)).toBe(stored);
  });

  it("never stores a length that is no number", () => {
    const doc = withStops([8]);
    const id = doc.guidedTour!.stops[0].id;
    expect(updateStop(doc, id, { durationSeconds: Number.POSITIVE_INFINITY })!.guidedTour!.stops[0].durationSeconds).toBe(8);
    expect(updateStop(doc, id, { durationSeconds: Number.NaN })!.guidedTour!.stops[0].durationSeconds).toBe(8);
    expect(updateStop(doc, id, { durationSeconds: 2 })!.guidedTour!.stops[0].durationSeconds).toBe(3);
  });

  it("adds a view stop rounded to whole degrees and switches the tour on", () => {
    const { project, count } = addViewStop(tour(), "b1", { yaw: 10.4, pitch: -3.6, fov: 74.5 });
    expect(count).toBe(1);
    expect(project.guidedTour!.enabled).toBe(true);
    expect(project.guidedTour!.stops[0]).toMatchObject({ sceneId: "b1", view: { yaw: 10, pitch: -4, fov: 75 }, durationSeconds: 8 });
    expect(project.guidedTour!.stops[0].id).toMatch(/^stop-/);
  });

  it("makes one stop per scene area by area, with trimmed descriptions as captions", () => {
    const stops = oneStopPerScene(withStops([8, 8])).guidedTour!.stops;
    expect(stops.map((stop) => stop.sceneId)).toEqual(["b1", "b2", "a1", "a2"]);
    expect(stops.map((stop) => stop.caption)).toEqual([undefined, "Hall", "Lobby desk", undefined]);
    expect(stops.every((stop) => stop.view === undefined && stop.durationSeconds === 8)).toBe(true);
  });

  it("drops the view when the scene changes, and removes an emptied caption", () => {
    const doc = withStops([8]);
    const id = doc.guidedTour!.stops[0].id;
    const moved = updateStop(doc, id, { sceneId: "b2", caption: "Here" })!;
    expect(moved.guidedTour!.stops[0]).toMatchObject({ sceneId: "b2", caption: "Here" });
    expect(moved.guidedTour!.stops[0].view).toBeUndefined();
    expect("caption" in updateStop(moved, id, { caption: "" })!.guidedTour!.stops[0]).toBe(false);
  });

  it("moves between neighbours, does nothing at the ends, and removes", () => {
    const doc = withStops([3, 4, 5]);
    const [first, , last] = doc.guidedTour!.stops;
    expect(moveStop(doc, first.id, -1)).toBeNull();
    expect(moveStop(doc, last.id, 1)).toBeNull();
    expect(moveStop(doc, first.id, 1)!.guidedTour!.stops.map((s) => s.durationSeconds)).toEqual([4, 3, 5]);
    expect(removeStop(doc, last.id)!.guidedTour!.stops.map((s) => s.durationSeconds)).toEqual([3, 4]);
    expect(removeStop(doc, "stop-none")).toBeNull();
  });

  it("rounds the kiosk restart and keeps it not negative; the result loads and validates", () => {
    expect(setTourOptions(tour(), { idleRestartSeconds: -5 }).guidedTour!.idleRestartSeconds).toBe(0);
    const doc = setTourOptions(oneStopPerScene(tour()), { idleRestartSeconds: 119.6, loop: true, autoStart: true });
    expect(doc.guidedTour).toMatchObject({ idleRestartSeconds: 120, loop: true, autoStart: true, enabled: true });
    const loaded = normalizeProject(JSON.parse(JSON.stringify(doc)));
    expect(loaded.guidedTour).toEqual(doc.guidedTour);
    expect(validateProject(loaded)).toEqual([]);
  });

  test.each([
    [59, "59 s"],
    [60, "1 min"],
    [61, "1 min 1 s"],
    [185, "3 min 5 s"],
  ])("%i seconds read %j", (seconds, text) => {
    expect(durationText(seconds)).toBe(text);
  });
});
