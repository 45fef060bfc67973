import { describe, expect, it } from "vitest";
import type { Scene } from "../../model";
import { createEvents } from "./events";

const scene = { id: "scene-a", name: "A", hotspots: [] } as unknown as Scene;

describe("player events", () => {
  it("calls listeners in the order added, with the payload, until each is removed", () => {
    const events = createEvents();
    const heard: string[] = [];
    const offFirst = events.on("panoramaShown", ({ scene: shown }) => heard.push(`first ${shown.id}`));
    events.on("panoramaShown", ({ scene: shown }) => heard.push(`second ${shown.id}`));
    events.on("sceneOpened", () => heard.push("other event"));
    events.emit("panoramaShown", { scene });
    offFirst();
    events.emit("panoramaShown", { scene });
    expect(heard).toEqual(["first scene-a", "second scene-a", "second scene-a"]);
  });

  it("finishes a round over the listeners it started with, and passes a listener's failure to the emitter", () => {
    const events = createEvents();
    const heard: string[] = [];
    const offSelf = events.on("contentCleared", () => {
      heard.push("once");
      offSelf();
      events.on("contentCleared", () => heard.push("added later"));
    });
    events.on("contentCleared", () => heard.push("always"));
    events.emit("contentCleared", { scene });
    events.emit("contentCleared", { scene });
    expect(heard).toEqual(["once", "always", "always", "added later"]);

    events.on("sceneLeaving", () => {
      throw new Error("broken unit");
    });
    expect(() => events.emit("sceneLeaving", { from: null, to: scene })).toThrow("broken unit");
  });
});
