import { describe, expect, it } from "vitest";
import { applyFormat, type Edit, type Format } from "./formatting";

// "[" and "]" in the picture mark the selection.
function marked(picture: string): Edit {
  const start = picture.indexOf("[");
  const end = picture.indexOf("]") - 1;
  return { text: picture.replace("[", "").replace("]", ""), start, end };
}

describe("toolbar transforms", () => {
  it.each<[Format, Edit, Edit]>([
    ["bold", { text: "", start: 0, end: 0 }, { text: "**bold text**", start: 2, end: 11 }],
    ["bold", marked("say [hi] now"), { text: "say **hi** now", start: 6, end: 8 }],
    // A backwards selection counts from its smaller end.
    ["bold", { text: "say hi now", start: 6, end: 4 }, { text: "say **hi** now", start: 6, end: 8 }],
    ["italic", marked("a[]b"), { text: "a*italic text*b", start: 2, end: 13 }],
    ["italic", marked("[word]"), { text: "*word*", start: 1, end: 5 }],
    ["link", marked("see [docs]"), { text: "see [docs](https://example.com)", start: 5, end: 9 }],
    ["link", { text: "", start: 0, end: 0 }, { text: "[link text](https://example.com)", start: 1, end: 10 }],
    ["bullets", { text: "a\n- b", start: 0, end: 5 }, { text: "- a\n- b", start: 0, end: 7 }],
    // Every line the selection touches, from the start of the first to the end of the last.
    ["bullets", { text: "intro\none\ntwo\nend", start: 7, end: 11 }, { text: "intro\n- one\n- two\nend", start: 6, end: 17 }],
    ["bullets", { text: "  - kept\nnew", start: 3, end: 3 }, { text: "  - kept\nnew", start: 0, end: 8 }],
    ["bullets", { text: "", start: 0, end: 0 }, { text: "- ", start: 0, end: 2 }],
  ])("%s on %j", (format, edit, expected) => {
    expect(applyFormat(format, edit)).toEqual(expected);
  });

  it("cuts every result to the limit and keeps the selection inside it", () => {
    const full = "x".repeat(10);
    expect(applyFormat("bold", { text: full, start: 10, end: 10 }, 12)).toEqual({ text: `${full}**`, start: 12, end: 12 });
    expect(applyFormat("bullets", { text: "abcdefghij", start: 0, end: 0 }, 10)).toEqual({ text: "- abcdefgh", start: 0, end: 10 });
    expect(applyFormat("link", { text: "", start: 0, end: 0 }, 5).text).toBe("[link");
  });
});
