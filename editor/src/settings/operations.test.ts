import { describe, expect, it, test } from "vitest";
import { createSampleProject, normalizeProject, type TourProject } from "../../../model";
import {
  addressFieldState,
  contactFieldState,
  previewButtonDots,
  setSettingsKey,
  toggledGallery,
  visitorContactButtons,
  visitorsSeeText,
  welcomePreviewValues,
  withContactKey,
} from "./operations";
import { TOP_BAR_BUTTONS, sectionFromStorage, welcomeStyle } from "./tables";

function project(changes: Partial<TourProject> = {}): TourProject {
  return { ...normalizeProject(createSampleProject()), ...changes };
}

describe("top bar buttons and the look preview's dots", () => {
  it("lists the eight buttons in order with their labels", () => {
    expect(TOP_BAR_BUTTONS.map((b) => `${b.key}:${b.label}`)).toEqual([
      "vr:Enter VR", "restart:Start over", "map:Tour map", "theme:Light/dark switch",
      "fullscreen:Fullscreen", "motion:Phone motion", "snapshot:Snapshot", "help:Help",
    ]);
  });
  test.each([
    ["all eight and share", {}, true, 7],
    ["two off, share on", { vr: false, help: false }, true, 7],
    ["three off, share off", { vr: false, help: false, map: false }, false, 5],
  ])("%s shows %#", (_name, off, share, dots) => {
    const base = project();
    const doc = project({ viewer: { ...base.viewer, shareButton: share, buttons: { ...base.viewer.buttons, ...off } } });
    expect(previewButtonDots(doc)).toBe(dots);
  });
});

describe("settings keys", () => {
  it("sets one key, removes it with undefined, and answers null when nothing changes", () => {
    const doc = project();
    const set = setSettingsKey(doc, "viewer", "exploreDoneUrl", "example.com")!;
    expect(set.viewer.exploreDoneUrl).toBe("example.com");
    expect(set.viewer.sceneMenu).toBe(doc.viewer.sceneMenu);
    expect(setSettingsKey(set, "viewer", "exploreDoneUrl", "example.com")).toBeNull();
    expect("exploreDoneUrl" in setSettingsKey(set, "viewer", "exploreDoneUrl", undefined)!.viewer).toBe(false);
    expect(setSettingsKey(doc, "theme", "logoAssetId", undefined)).toBeNull();
  });

  it("keeps every channel when the contact bar is turned off, and removes a field that is emptied", () => {
    let doc = withContactKey(project(), "phone", "+44 (0) 20 7946 0958")!;
    doc = withContactKey(doc, "enabled", true)!;
    doc = withContactKey(doc, "enabled", false)!;
    expect(doc.viewer.contact).toEqual({ enabled: false, side: "right", home: true, phone: "+44 (0) 20 7946 0958" });
    expect(withContactKey(doc, "phone", "  ")!.viewer.contact).toEqual({ enabled: false, side: "right", home: true });
  });

  it("toggles gallery pictures; the others close up", () => {
    expect(toggledGallery(["a", "b", "c"], "b")).toEqual(["a", "c"]);
    expect(toggledGallery(["a", "c"], "b")).toEqual(["a", "c", "b"]);
    expect(toggledGallery(undefined, "a")).toEqual(["a"]);
  });

  test.each([
    ["general", "general"],
    ["welcome", "welcome"],
    ["nothing-like-this", "general"],
    [null, "general"],
  ])("stored section %j opens %j", (stored, shown) => {
    expect(sectionFromStorage(stored)).toBe(shown);
  });
});

describe("contact buttons", () => {
  const doc = (contact: object, assets: TourProject["assets"] = []) => {
    const base = project();
    return project({ assets: [...base.assets, ...assets], viewer: { ...base.viewer, contact: { enabled: true, side: "right", home: true, ...contact } } });
  };
  const picture = { id: "asset-pic", name: "p.jpg", kind: "image" as const, relativePath: "assets/p.jpg" };
  const pdf = { id: "asset-pdf", name: "b.pdf", kind: "document" as const, relativePath: "assets/b.pdf" };
  test.each([
    ["home only", {}, [], ["Home"]],
    ["valid channels in order", { website: "example.com", phone: "+1 555 0100", email: "a@b" }, [], ["Home", "Call", "Website"]],
    ["no home, whatsapp needs six digits", { home: false, whatsapp: "12345" }, [], []],
    ["gallery and brochure only when their assets exist", { galleryAssetIds: ["gone", "asset-pic"], brochureAssetId: "gone" }, [picture], ["Home", "Gallery"]],
    ["brochure", { brochureAssetId: "asset-pdf" }, [pdf], ["Home", "Brochure"]],
  ])("%s", (_name, contact, assets, labels) => {
    expect(visitorContactButtons(doc(contact, assets)).map((b) => b.label)).toEqual(labels);
  });

  it("says what visitors see, or how to get a bar", () => {
    expect(visitorsSeeText(doc({ location: "Main Street 5" }))).toBe("Visitors see: Home, Location.");
    expect(visitorsSeeText(doc({ enabled: false, location: "Main Street 5" }))).toBe("Turn the bar on and fill in any of the buttons.");
  });

  test.each([
    ["phone", "12", "invalid"],
    ["phone", "+44 (0) 20", "ready"],
    ["email", "a@b", "invalid"],
    ["website", "   ", "empty"],
  ] as const)("field %s %j is %s", (channel, text, state) => {
    expect(contactFieldState({ [channel]: text }, channel)).toBe(state);
  });

  test.each([
    ["example.com/book", "ready"],
    ["javascript:alert(1)", "invalid"],
    ["nodot", "invalid"],
    ["", "empty"],
  ])("explore-done link %j is %s", (text, state) => {
    expect(addressFieldState(text)).toBe(state);
  });
});

describe("welcome page defaults and texts", () => {
  const welcome = (changes: object, extra: Partial<TourProject> = {}) => {
    const base = project(extra);
    return welcomePreviewValues({ ...base, welcomePage: { ...base.welcomePage, enabled: true, ...changes } });
  };

  test.each([
    ["minimal", 62, "light"],
    ["cinematic", 72, "dark"],
    ["branded", 58, "dark"],
    ["photo-backdrop", 52, "dark"],
    ["planet", 45, "dark"],
    ["showcase", 40, "dark"],
  ] as const)("%s darkens %i%% in a %s tone", (themeId, darkness, tone) => {
    expect(welcomeStyle(themeId)).toMatchObject({ overlay: darkness, tone });
    const values = welcome({ themeId });
    expect(values.darkness).toBeCloseTo(darkness / 100);
    expect(values.classes).toContain(`welcome-tone-${tone}`);
  });

  test.each([
    ["minimal", "", "Enter Tour →"],
    ["minimal", "Go", "Go →"],
    ["planet", "", "▶ Enter Tour"],
    ["showcase", "", "Start tour"],
    ["showcase", "Begin", "Begin"],
  ] as const)("%s with button text %j shows %j", (themeId, buttonLabel, text) => {
    expect(welcome({ themeId, buttonLabel }).buttonText).toBe(text);
  });

  it("falls back to the tour name, then Welcome; clamps and halves the blur; turns only without a picture", () => {
    expect(welcome({ title: "  " }).title).toBe("Orbisk Studio Showcase");
    expect(welcome({ title: "" }, { name: " " }).title).toBe("Welcome");
    expect(welcome({ blur: 30 }).blurPx).toBe(6);
    expect(welcome({ blur: 0 }).softEdge).toBe(false);
    expect(welcome({ themeId: "showcase" }).softEdge).toBe(true);
    expect(welcome({ themeId: "minimal" }).classes).toEqual(["welcome-preview", "welcome-theme-minimal", "welcome-layout-center", "welcome-tone-light", "welcome-logo-medium", "is-scene", "rotating"]);
    expect(welcome({ backgroundAssetId: "x" }).turning).toBe(false);
    expect(welcome({ backgroundAssetId: "x", themeId: "planet" }).turning).toBe(true);
    expect(welcome({ rotateBackground: false, themeId: "planet" }).turning).toBe(false);
  });

  it("shows the guided-tour button only for a tour with stops, unless switched off", () => {
    const stops = [{ id: "stop-1", sceneId: "scene-lobby", durationSeconds: 8 }];
    expect(welcome({}, { guidedTour: { enabled: true, stops: [], autoStart: false, loop: false, idleRestartSeconds: 0 } }).guidedButton).toBe(false);
    expect(welcome({}, { guidedTour: { enabled: true, stops, autoStart: false, loop: false, idleRestartSeconds: 0 } }).guidedButton).toBe(true);
    expect(welcome({ guidedTourButton: false }, { guidedTour: { enabled: true, stops, autoStart: false, loop: false, idleRestartSeconds: 0 } }).guidedButton).toBe(false);
  });

  it("uses the welcome logo unless it is none, else the tour logo; picks a contrasting button text", () => {
    const theme = { ...project().theme, logoAssetId: "asset-logo", accentColor: "#ffe066" };
    expect(welcome({}, { theme }).logoAssetId).toBe("asset-logo");
    expect(welcome({ logoAssetId: "asset-own" }, { theme }).logoAssetId).toBe("asset-own");
    expect(welcome({ logoAssetId: "none" }, { theme }).logoAssetId).toBeUndefined();
    expect(welcome({}, { theme }).accentText).toBe("#111111");
    expect(welcome({}, { theme: { ...theme, accentColor: "#1e3a8a" } }).accentText).toBe("#ffffff");
  });
});
