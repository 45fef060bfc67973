import { describe, expect, it } from "vitest";
import { savePathProblem } from "./pathRule";

describe("save path rule", () => {
  it.each([
    ["/home/a/Tour/project.json", null],
    ["  /home/a/Tour/PROJECT.JSON ", null],
    ["", "Enter the path of the project file"],
    ["   ", "Enter the path of the project file"],
    ["/home/a/Tour/project.txt", "The project file must be a .json file"],
    ["/home/a/Tour/.json", "The project file must be a .json file"],
    ["/home/a/Tour.json/", "The project file must be a .json file"],
  ])("%j", (path, problem) => {
    expect(savePathProblem(path)).toBe(problem);
  });
});
