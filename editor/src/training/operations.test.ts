import { describe, expect, it } from "vitest";
import { newProject, normalizeProject, validateProject, type Hotspot, type QuizQuestionType, type TourProject } from "../../../model";
import * as quiz from "./operations";

const hotspot = (id: string): Hotspot => ({ id, type: "info", label: `Label ${id}`, position: { yaw: 0, pitch: 0 } });

function room(): TourProject {
  return {
    ...newProject("Training"),
    assets: [{ id: "asset-p", name: "p.jpg", kind: "panorama", relativePath: "assets/p.jpg" }],
    scenes: [{ id: "scene-a", name: "Plant", panoramaAssetId: "asset-p", hotspots: [hotspot("h1"), hotspot("h2"), hotspot("h3")] }],
  };
}

type Step = (project: TourProject) => TourProject | null;
function apply(project: TourProject, ...steps: Step[]): TourProject {
  return steps.reduce((doc, step) => {
    const next = step(doc);
    expect(next).not.toBeNull();
    return next!;
  }, project);
}

const S = "scene-a";
const questions = (doc: TourProject) => doc.scenes[0].quiz!.questions;

// One finished question of each type, built only through the operations.
function quizOfEveryType(): TourProject {
  return apply(
    room(),
    (p) => quiz.addQuestion(p, S, "multiple-choice"),
    (p) => quiz.setQuestionText(p, S, 0, "prompt", "Which gear is required?"),
    (p) => quiz.setOptionText(p, S, 0, 0, "Gloves"),
    (p) => quiz.setOptionText(p, S, 0, 1, "Sandals"),
    (p) => quiz.addOption(p, S, 0),
    (p) => quiz.setOptionText(p, S, 0, 2, "Helmet"),
    (p) => quiz.setCorrectOption(p, S, 0, 2),
    (p) => quiz.addQuestion(p, S, "sequence"),
    (p) => quiz.setQuestionText(p, S, 1, "prompt", "Start the machine"),
    (p) => quiz.addSequenceHotspot(p, S, 1, "h2"),
    (p) => quiz.addSequenceHotspot(p, S, 1, "h1"),
    (p) => quiz.moveSequenceHotspot(p, S, 1, 1, -1),
    (p) => quiz.addQuestion(p, S, "find-correct"),
    (p) => quiz.setQuestionText(p, S, 2, "prompt", "Find the exit"),
    (p) => quiz.setHotspotRole(p, S, 2, "h3", "correct"),
    (p) => quiz.setHotspotRole(p, S, 2, "h2", "decoy"),
    (p) => quiz.addQuestion(p, S, "read-confirm"),
    (p) => quiz.setQuestionText(p, S, 3, "prompt", "Read the sign"),
    (p) => quiz.setReadHotspot(p, S, 3, "h1"),
    (p) => quiz.setQuestionPoints(p, S, 3, "5"),
    (p) => quiz.setQuestionText(p, S, 3, "feedbackCorrect", "Well read"),
    (p) => quiz.setQuestionText(p, S, 3, "feedbackIncorrect", "Open it first"),
    (p) => quiz.setPassThreshold(p, S, "80"),
  );
}

describe("scene quiz operations", () => {
  it("writes each question type in the shape the player reads, which loads unchanged and validates", () => {
    const doc = quizOfEveryType();
    expect(doc.scenes[0].quiz).toEqual({
      enabled: true,
      passThreshold: 80,
      questions: [
        {
          type: "multiple-choice",
          prompt: "Which gear is required?",
          points: 10,
          options: [
            { text: "Gloves", isCorrect: false },
            { text: "Sandals", isCorrect: false },
            { text: "Helmet", isCorrect: true },
          ],
        },
        { type: "sequence", prompt: "Start the machine", points: 10, sequenceHotspotIds: ["h1", "h2"] },
        { type: "find-correct", prompt: "Find the exit", points: 10, correctHotspotIds: ["h3"], decoyHotspotIds: ["h2"] },
        { type: "read-confirm", prompt: "Read the sign", points: 5, hotspotId: "h1", feedbackCorrect: "Well read", feedbackIncorrect: "Open it first" },
      ],
    });
    const loaded = normalizeProject(JSON.parse(JSON.stringify(doc)));
    expect(loaded.scenes[0].quiz).toEqual(doc.scenes[0].quiz);
    expect(validateProject(loaded)).toEqual([]);
    expect(quiz.quizProblems(doc, S)).toEqual([]);
    expect(questions(doc).flatMap(quiz.questionGaps)).toEqual([]);
    expect(quiz.totalPoints(doc.scenes[0].quiz!)).toBe(35);
  });

  it.each(quiz.QUESTION_TYPES.map((entry) => entry.type))("a new %s question loads unchanged", (type: QuizQuestionType) => {
    const doc = quiz.addQuestion(room(), S, type)!;
    expect(normalizeProject(JSON.parse(JSON.stringify(doc))).scenes[0].quiz).toEqual(doc.scenes[0].quiz);
    expect(doc.scenes[0].quiz!.enabled).toBe(true);
  });

  it("keeps exactly one correct answer when options are marked and removed", () => {
    let doc = quizOfEveryType();
    doc = quiz.setCorrectOption(doc, S, 0, 0)!;
    expect(questions(doc)[0].options!.map((o) => o.isCorrect)).toEqual([true, false, false]);
    doc = quiz.removeOption(doc, S, 0, 0)!;
    expect(questions(doc)[0].options!.map((o) => [o.text, o.isCorrect])).toEqual([["Sandals", true], ["Helmet", false]]);
    expect(quiz.questionProblems(doc, S, 0)).toEqual([]);
  });

  it("shows validation's own words for a question that names a missing hotspot or has no correct answer", () => {
    let doc = quizOfEveryType();
    doc = { ...doc, scenes: [{ ...doc.scenes[0], hotspots: doc.scenes[0].hotspots.filter((h) => h.id !== "h2") }] };
    expect(quiz.questionProblems(doc, S, 1)).toEqual(['Quiz question "Start the machine" in scene "Plant" references a missing hotspot.']);
    expect(quiz.questionProblems(doc, S, 2)).toEqual(['Quiz question "Find the exit" in scene "Plant" references a missing hotspot.']);
    doc = apply(doc, (p) => quiz.removeOption(p, S, 0, 2), (p) => quiz.removeOption(p, S, 0, 1), (p) => quiz.removeOption(p, S, 0, 0));
    expect(quiz.questionProblems(doc, S, 0)).toEqual(['Quiz question "Which gear is required?" in scene "Plant" must have exactly one correct option.']);
    expect(quiz.quizProblems(doc, S)).toHaveLength(3);
  });

  it("a hotspot is a correct answer or a decoy, never both", () => {
    let doc = quizOfEveryType();
    doc = quiz.setHotspotRole(doc, S, 2, "h2", "correct")!;
    expect(questions(doc)[2]).toMatchObject({ correctHotspotIds: ["h3", "h2"], decoyHotspotIds: [] });
    doc = quiz.setHotspotRole(doc, S, 2, "h3", "none")!;
    expect(questions(doc)[2]).toMatchObject({ correctHotspotIds: ["h2"], decoyHotspotIds: [] });
  });

  it("clamps the pass mark and points, empties return to the defaults, and moves and removes questions", () => {
    let doc = quizOfEveryType();
    expect(quiz.setPassThreshold(doc, S, "150")!.scenes[0].quiz!.passThreshold).toBe(100);
    expect(quiz.setPassThreshold(doc, S, "abc")).toBeNull();
    expect("passThreshold" in quiz.setPassThreshold(doc, S, "")!.scenes[0].quiz!).toBe(false);
    expect(quiz.setQuestionPoints(doc, S, 0, "-4")!.scenes[0].quiz!.questions[0].points).toBe(0);
    expect("points" in questions(quiz.setQuestionPoints(doc, S, 0, "")!)[0]).toBe(false);
    expect("feedbackCorrect" in questions(quiz.setQuestionText(doc, S, 3, "feedbackCorrect", "")!)[3]).toBe(false);
    expect(quiz.moveQuestion(doc, S, 0, -1)).toBeNull();
    doc = quiz.moveQuestion(doc, S, 3, -1)!;
    expect(questions(doc).map((q) => q.type)).toEqual(["multiple-choice", "sequence", "read-confirm", "find-correct"]);
    doc = quiz.removeQuestion(doc, S, 0)!;
    expect(questions(doc)).toHaveLength(3);
    expect(quiz.setQuizEnabled(doc, S, false)!.scenes[0].quiz!.enabled).toBe(false);
  });

  it("tells what keeps a question from ever being finished", () => {
    const doc = apply(room(), (p) => quiz.addQuestion(p, S, "sequence"), (p) => quiz.addQuestion(p, S, "find-correct"));
    expect(questions(doc).map(quiz.questionGaps)).toEqual([
      ["Write the question.", "Add the hotspots to click, in order."],
      ["Write the question.", "Mark at least one hotspot as correct."],
    ]);
  });
});
