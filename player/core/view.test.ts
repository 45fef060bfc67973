import { describe, expect, it } from "vitest";
import { VIEW_LIMITS } from "../../model";
import { createControls } from "./controls";
import { createView } from "./view";

describe("view", () => {
  it("keeps pitch and fov within the model's limits and takes only finite parts", () => {
    const view = createView();
    let updates = 0;
    view.onChange(() => (updates += 1));
    expect(view.limits).toEqual({ pitch: { min: -75, max: 75 }, fov: { min: 38, max: 95 } });
    expect(view.limits).toBe(VIEW_LIMITS);
    view.set({ yaw: 400, pitch: -100, fov: 10 });
    expect(view.snapshot()).toEqual({ yaw: 400, pitch: -75, fov: 38 });
    view.set({ yaw: Number.NaN, pitch: 80, fov: Number.POSITIVE_INFINITY });
    expect(view.snapshot()).toEqual({ yaw: 400, pitch: 75, fov: 38 });
    view.set({ fov: 120 });
    expect(view.fov).toBe(95);
    // Turned directly (a drag, the keys), pitch comes back within its limits on update.
    view.pitch = 90;
    view.update();
    expect(view.pitch).toBe(75);
    expect(updates).toBe(4);
  });
});

describe("input methods", () => {
  it("switch on and off by id, telling the method only on a change", () => {
    const controls = createControls();
    const calls: string[] = [];
    const remove = controls.add("motion", { enable: () => calls.push("on"), disable: () => calls.push("off") }, { enabled: false });
    controls.add("keys");
    expect([controls.isEnabled("motion"), controls.isEnabled("keys"), controls.isEnabled("missing")]).toEqual([false, true, false]);
    controls.enable("motion");
    controls.enable("motion");
    controls.disable("motion");
    controls.disable("missing");
    expect(calls).toEqual(["on", "off"]);
    expect(() => controls.add("keys")).toThrow(/already added/);
    remove();
    expect(controls.isEnabled("motion")).toBe(false);
    expect(() => controls.add("motion")).not.toThrow();
  });
});
