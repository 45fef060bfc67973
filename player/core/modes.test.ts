import { describe, expect, it } from "vitest";
import { createModes } from "./modes";

describe("player modes", () => {
  it("tells listeners only what really changed, and input times quietly", () => {
    let clock = 5;
    const modes = createModes(() => clock);
    const heard: string[][] = [];
    const stop = modes.onChange((_state, changed) => heard.push([...changed]));
    modes.set({ guided: "playing", welcomeOpen: false });
    modes.set({ guided: "playing" });
    clock = 9;
    modes.noteInput();
    modes.set({ lastInputAt: 12 });
    modes.set({ vrActive: true, vrStereo: true });
    stop();
    modes.set({ trainingActive: true });
    expect(heard).toEqual([["guided"], ["vrActive", "vrStereo"]]);
    expect(modes.get()).toMatchObject({ guided: "playing", vrActive: true, trainingActive: true, lastInputAt: 12 });
    expect(modes.guidedActive()).toBe(true);
  });
});

describe("service groups", () => {
  it("answer with no-ops for groups and members nobody provided, and see later provides", async () => {
    const { defaultServices, provideService } = await import("./services");
    const services = defaultServices() as unknown as Record<string, Record<string, (...args: unknown[]) => unknown>>;
    expect(services.training.startQuiz()).toBeUndefined();
    expect(services.vr.isDesktopStereo()).toBe(false);
    await expect(services.vr.dipToBlack(10)).resolves.toBeUndefined();
    provideService(defaultServices(), "vr", { isDesktopStereo: () => true });
    const mine = defaultServices();
    provideService(mine, "vr", { isDesktopStereo: () => true });
    expect(mine.vr.isDesktopStereo()).toBe(true);
    expect(mine.vr.isWorldPanelOpen()).toBe(false);
  });
});
