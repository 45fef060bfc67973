import { describe, expect, it } from "vitest";
import { createSampleProject, normalizeProject, validateProject, type Hotspot, type TourProject } from "../../../model";
import { applyQuizPick, pickHotspot, pickMarks, pickMessage, type QuizPick } from "./quizPick";

function project(): TourProject {
  const base = createSampleProject();
  const h = (id: string, yaw: number): Hotspot => ({ id, type: "info", label: id, position: { yaw, pitch: 0 } });
  return {
    ...base,
    scenes: [
      {
        ...base.scenes[0],
        id: "a",
        hotspots: [h("h1", 0), h("h2", 20), h("h3", 40)],
        quiz: {
          enabled: true,
          questions: [
            { type: "sequence", prompt: "In order", sequenceHotspotIds: ["h3"] },
            { type: "find-correct", prompt: "Find", correctHotspotIds: ["h1"], decoyHotspotIds: [] },
            { type: "read-confirm", prompt: "Read" },
          ],
        },
      },
    ],
  };
}
const start = (at: number, role: QuizPick["role"]): QuizPick => ({ sceneId: "a", at, role, picked: [] });
const clicks = (pick: QuizPick, ids: string[]) => ids.reduce(pickHotspot, pick);

describe("picking quiz hotspots in the view", () => {
  it.each([
    // A second click on the last step takes it back; a hotspot may come again later.
    [start(0, "sequence"), ["h1", "h2", "h2", "h3", "h1"], { sequenceHotspotIds: ["h3", "h1", "h3", "h1"] }, "Added 3 steps to question 1"],
    [start(1, "correct"), ["h2", "h3", "h3"], { correctHotspotIds: ["h1", "h2"] }, "Marked 1 hotspot as correct in question 2"],
    [start(1, "decoy"), ["h1", "h3"], { correctHotspotIds: [], decoyHotspotIds: ["h1", "h3"] }, "Marked 2 hotspots as decoys in question 2"],
    [start(2, "read"), ["h1", "h2"], { hotspotId: "h2" }, "Set the hotspot to read for question 3"],
  ])("%o clicking %o writes %o", (pick, ids, fields, message) => {
    const picked = clicks(pick, ids);
    const written = applyQuizPick(project(), picked)!;
    const question = written.scenes[0].quiz!.questions[pick.at];
    expect(question).toMatchObject(fields);
    expect(pickMessage(picked)).toBe(message);
    // What the pick writes is what the model keeps and validation accepts.
    expect(normalizeProject(written).scenes[0].quiz!.questions[pick.at]).toMatchObject(fields);
    expect(validateProject(written).filter((m) => m.startsWith("Quiz"))).toEqual([]);
  });

  it("writes nothing when nothing was picked, the question changed kind, or a hotspot went away", () => {
    expect(applyQuizPick(project(), start(0, "sequence"))).toBeNull();
    expect(applyQuizPick(project(), clicks(start(0, "correct"), ["h1"]))).toBeNull();
    expect(applyQuizPick(project(), clicks(start(5, "sequence"), ["h1"]))).toBeNull();
    expect(applyQuizPick(project(), clicks(start(0, "sequence"), ["gone"]))).toBeNull();
  });

  it("marks steps after the existing ones", () => {
    expect([...pickMarks(clicks(start(0, "sequence"), ["h1", "h2"]), 1)]).toEqual([["h1", "2"], ["h2", "3"]]);
    expect([...pickMarks(clicks(start(1, "decoy"), ["h2"]))]).toEqual([["h2", "✗"]]);
  });
});
