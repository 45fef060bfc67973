// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Area, Asset, FloorplanMarker, Hotspot, Scene, TourProject } from "../../model";
import { railEntries } from "./contactRail";
import { radarAngle } from "./floorplan";
import { fullscreenApi } from "./fullscreen";
import { helpItems, type HelpFacts } from "./help";
import { chromeParts, exploreStep, isTourChromeVisible, mapPinNumber, orderScenesByNavigation, sceneNeighbours, snapshotFileName, tourSceneSequence } from "./rules";
import { chromeSettings } from "./settings";
import { createLookHint } from "./lookHint";
import { exploredKey, readExplored, readFlag, writeExplored, writeFlag } from "./storage";
import { createToast } from "./toast";

const nav = (target: string): Hotspot => ({ id: `to-${target}`, type: "navigation", label: "", position: { yaw: 0, pitch: 0 }, targetSceneId: target }) as Hotspot;
const scene = (id: string, links: string[] = [], areaId = "a1"): Scene => ({ id, name: id.toUpperCase(), areaId, panoramaAssetId: "p", hotspots: links.map(nav) });
const chain = (scenes: Scene[]) => orderScenesByNavigation(scenes).map(({ scene: s, linked }) => `${linked ? "->" : ""}${s.id}`);

describe("viewer settings", () => {
  it("defaults every key, and a given button key overrides only itself", () => {
    const settings = chromeSettings({ viewer: { buttons: { map: false } } } as unknown as TourProject);
    expect(settings.buttons).toEqual({ vr: true, restart: true, map: false, theme: true, fullscreen: true, motion: true, snapshot: true, help: true });
    expect([settings.sceneMenu, settings.showHint, settings.shareButton, settings.showTitle, settings.floorplanMinimap]).toEqual([true, true, true, true, true]);
    expect([settings.sceneNavButtons, settings.exploreProgress, settings.logoInCorner, settings.sceneTitleBottom]).toEqual([false, false, false, false]);
    expect([settings.mapLayout, settings.fontStack, settings.accentColor]).toEqual(["dialog", "Inter, 'Segoe UI', Arial, sans-serif", "#f59e0b"]);
  });

  it("takes only known layouts and fonts, and only a colour as the accent", () => {
    const settings = chromeSettings({
      viewer: { mapLayout: "corner", fontStyle: "classic", showTitle: false, buttons: { vr: "no" } },
      theme: { accentColor: "red;background:url(x)" },
    } as unknown as TourProject);
    expect([settings.mapLayout, settings.fontStack, settings.showTitle, settings.buttons.vr, settings.accentColor]).toEqual([
      "corner", "Georgia, 'Times New Roman', serif", false, true, "#f59e0b",
    ]);
    expect(chromeSettings({ viewer: { mapLayout: "floating", fontStyle: "comic" } } as unknown as TourProject).mapLayout).toBe("dialog");
    expect(chromeSettings({ theme: { accentColor: "#2DD4BF" } } as unknown as TourProject).accentColor).toBe("#2dd4bf");
  });
});

describe("chrome visibility", () => {
  it.each<[string, Partial<Parameters<typeof isTourChromeVisible>[0]>, boolean]>([
    ["all clear", {}, true],
    ["header hidden", { headerShown: false }, false],
    ["welcome open", { welcomeOpen: true }, false],
    ["mode choice open", { modeChoiceOpen: true }, false],
    ["in VR", { vrActive: true }, false],
  ])("%s", (_name, change, expected) => {
    expect(isTourChromeVisible({ headerShown: true, welcomeOpen: false, modeChoiceOpen: false, vrActive: false, ...change })).toBe(expected);
  });

  it("hides the menu for one scene and the extras while a guided tour plays", () => {
    expect(chromeParts(true, false, true, 1)).toEqual({ sceneMenu: false, bottomTitle: true, extras: true });
    expect(chromeParts(true, true, true, 4)).toEqual({ sceneMenu: false, bottomTitle: false, extras: false });
    expect(chromeParts(true, false, false, 4).sceneMenu).toBe(false);
    expect(chromeParts(false, false, true, 4)).toEqual({ sceneMenu: false, bottomTitle: false, extras: false });
  });
});

describe("scene order", () => {
  it("follows first navigation links from the chain's start, then the rest unlinked", () => {
    expect(chain([scene("a", ["b"]), scene("b", ["c"]), scene("c"), scene("d")])).toEqual(["a", "->b", "->c", "d"]);
    // A circle starts at the first scene; a link to itself or out of the list does not count.
    expect(chain([scene("a", ["b"]), scene("b", ["c"]), scene("c", ["a"])])).toEqual(["a", "->b", "->c"]);
    expect(chain([scene("x", ["x", "zz", "y"]), scene("y")])).toEqual(["x", "->y"]);
    expect(chain([scene("d"), scene("a", ["b"]), scene("b", ["a"])])).toEqual(["d", "a", "b"]);
    expect(chain([scene("solo", ["solo"])])).toEqual(["solo"]);
  });

  it("sequences scenes area by area with neighbours that wrap", () => {
    const areas: Area[] = [{ id: "a2", name: "Two" }, { id: "a1", name: "One" }] as Area[];
    const scenes = [scene("s1", [], "a1"), scene("s2", [], "a2"), scene("s3", [], "a1")];
    const sequence = tourSceneSequence(scenes, areas, (s) => s.areaId ?? "");
    expect(sequence.map((s) => s.id)).toEqual(["s2", "s1", "s3"]);
    const around = sceneNeighbours(sequence, "s2")!;
    expect([around.prev.id, around.next.id]).toEqual(["s3", "s1"]);
    expect(sceneNeighbours(sequence.slice(0, 1), "s2")).toBeNull();
  });
});

describe("explore progress", () => {
  const ids = Array.from({ length: 200 }, (_, i) => `s${i}`);

  it("completes when every scene is seen, not when the rounded percent reaches 100", () => {
    const almost = exploreStep(ids.slice(0, 198), "s198", ids);
    expect([almost.seen.length, almost.percent, almost.complete, almost.justCompleted]).toEqual([199, 99, false, false]);
    const done = exploreStep(almost.seen, "s199", ids);
    expect([done.percent, done.complete, done.justCompleted]).toEqual([100, true, true]);
    // Seen again later: complete, no note.
    expect(exploreStep(done.seen, "s5", ids).justCompleted).toBe(false);
  });

  it("drops scenes that no longer exist and counts a scene once", () => {
    const step = exploreStep(["gone", "a"], "a", ["a", "b", "c"]);
    expect([step.seen, step.percent, step.complete]).toEqual([["a"], 33, false]);
  });
});

describe("visitor storage", () => {
  beforeEach(() => window.localStorage.clear());

  it("stores flags as 1 and 0, reads anything else as unset", () => {
    writeFlag("lumoraAudioMuted", true);
    expect(window.localStorage.getItem("lumoraAudioMuted")).toBe("1");
    expect(readFlag("lumoraAudioMuted")).toBe(true);
    window.localStorage.setItem("lumoraAudioMuted", "yes");
    expect(readFlag("lumoraAudioMuted")).toBeNull();
  });

  it("keys the explored list by tour and keeps only its existing scenes", () => {
    expect([exploredKey({ id: "t1", name: "N" }), exploredKey({ id: "", name: "N" }), exploredKey({})]).toEqual([
      "lumoraExplored:t1", "lumoraExplored:N", "lumoraExplored:tour",
    ]);
    writeExplored("k", ["a", "gone", "a"]);
    expect(readExplored("k", ["a", "b"])).toEqual(["a"]);
    window.localStorage.setItem("k", "{not json");
    expect(readExplored("k", ["a"])).toEqual([]);
    window.localStorage.setItem("k", '{"a":1}');
    expect(readExplored("k", ["a"])).toEqual([]);
  });
});

describe("names and numbers", () => {
  it("turns the radar by the marker's heading plus the view's yaw, a missing heading counting as 0", () => {
    expect([radarAngle(90, 30), radarAngle(undefined, 30), radarAngle("90", 30), radarAngle(Number.NaN, -15)]).toEqual([120, 30, 30, -15]);
  });

  it("numbers pins by place, keeping a pin's own number", () => {
    const markers = [{ id: "m1" }, { id: "m2", number: " A " }, { id: "m3" }] as FloorplanMarker[];
    expect(markers.map((m) => mapPinNumber(markers, m))).toEqual(["01", "A", "03"]);
  });

  it.each<[unknown, unknown, string]>([
    ["Villa", "Kitchen", "Villa - Kitchen.jpg"],
    ["", "", "tour.jpg"],
    [undefined, "Hall", "Hall.jpg"],
    ["A/B: \"C\"?", "  x   y ", "AB C - x y.jpg"],
    ["x".repeat(100), "", `${"x".repeat(80)}.jpg`],
    // Names that clean away to nothing are left out, not joined as a stray " - ".
    ["///", "?*", "tour.jpg"],
    ["<|>", "Hall", "Hall.jpg"],
    [`${"x".repeat(79)}\u{1F3E0}`, "", `${"x".repeat(79)}\u{1F3E0}.jpg`],
  ])("snapshot of %s / %s is %s", (tour, sceneName, expected) => expect(snapshotFileName(tour, sceneName)).toBe(expected));
});

const ASSETS: Record<string, Asset> = {
  pic: { id: "pic", name: "p.jpg", kind: "image", relativePath: "p" },
  pano: { id: "pano", name: "q.jpg", kind: "panorama", relativePath: "q" },
  walk: { id: "walk", name: "walk.mp4", kind: "panorama", mimeType: "video/mp4", relativePath: "w" },
  doc: { id: "doc", name: "Menu.v2.pdf", kind: "document", relativePath: "d" },
};

describe("contact rail and help", () => {
  const base = {
    startSceneId: "start",
    assetById: (id: string | undefined) => ASSETS[id ?? ""],
    activeSceneId: () => "start",
    openScene: () => undefined,
    toast: () => undefined,
    showPanel: () => undefined,
  };

  it("offers only entries that give an address, and gallery and brochure of the right kinds", () => {
    const kinds = (contact: object) => railEntries({ ...base, contact }).map((e) => `${e.kind}${e.href ? `=${e.href}` : ""}`);
    expect(kinds({ phone: "12", whatsapp: "12345", email: "nobody", home: false })).toEqual([]);
    expect(kinds({ phone: "+1 234 567 89", whatsapp: "123456", galleryAssetIds: ["doc", "missing", "walk"], brochureAssetId: "pic" })).toEqual([
      "home", "phone=tel:+123456789", "whatsapp=https://wa.me/123456",
    ]);
    const opened: Hotspot[] = [];
    const entries = railEntries({ ...base, showPanel: (h) => opened.push(h), contact: { home: false, galleryAssetIds: ["walk", "pic", "pano"], brochureAssetId: "doc" } });
    entries.forEach((e) => e.action?.());
    expect(opened.map((h) => [h.id, h.title, h.description, h.assetId, h.gallery?.length ?? 0, h.popupSize])).toEqual([
      ["contact-gallery", "Gallery", "2 photos", "pic", 1, "large"],
      ["contact-brochure", "Menu.v2", "Brochure", "doc", 0, "large"],
    ]);
  });

  it("lists only what the tour has", () => {
    const facts: HelpFacts = { coarse: true, tourName: "", sceneCount: 1, sceneMenu: false, hasMap: false, vrButton: false, contactSide: null };
    expect(helpItems(facts).map((i) => i.title)).toEqual(["Look around", "Zoom", "Hotspots"]);
    expect(helpItems(facts)[0].line).toBe("Swipe the picture in any direction.");
    const all = helpItems({ ...facts, coarse: false, sceneCount: 3, sceneMenu: true, hasMap: true, vrButton: true, contactSide: "left" });
    expect(all.map((i) => i.title)).toEqual(["Look around", "Zoom", "Hotspots", "Move around", "Map", "VR headset", "Get in touch"]);
    expect(all[3].line).toBe("Arrows take you to the next place. The scene bar lists every place.");
    expect(all[6].line).toBe("The buttons on the left call, message or show the way.");
  });
});

describe("fullscreen detection", () => {
  type Calls = string[];
  const standardDoc = (calls: Calls, enabled = true) => ({
    fullscreenEnabled: enabled, fullscreenElement: null as object | null, exitFullscreen: () => void calls.push("exit"),
  });
  const prefixedDoc = (calls: Calls) => ({ webkitFullscreenElement: null as object | null, webkitExitFullscreen: () => void calls.push("webkit-exit") });
  const target = (calls: Calls, form: "standard" | "prefixed" | "both" | "none") => ({
    ...(form === "standard" || form === "both" ? { requestFullscreen: () => Promise.reject(new Error("refused")).finally(() => calls.push("request")) } : {}),
    ...(form === "prefixed" || form === "both" ? { webkitRequestFullscreen: () => { calls.push("webkit-request"); throw new Error("old WebKit"); } } : {}),
  });
  const api = (doc: object, el: object) => fullscreenApi(doc as unknown as Document, el as unknown as Element);

  it.each<[string, (c: Calls) => object, "standard" | "prefixed" | "both" | "none", string | null]>([
    ["standard", (c) => standardDoc(c), "standard", "request"],
    ["prefixed only (Safari on iPad)", (c) => prefixedDoc(c), "prefixed", "webkit-request"],
    ["framed without permission, prefixed there", (c) => ({ ...standardDoc(c, false), ...prefixedDoc(c) }), "both", "webkit-request"],
    ["framed without permission", (c) => standardDoc(c, false), "standard", null],
    ["none (iPhone)", () => ({}), "none", null],
  ])("%s", async (_name, makeDoc, form, firstCall) => {
    const calls: Calls = [];
    const found = api(makeDoc(calls), target(calls, form));
    if (firstCall === null) {
      expect(found).toBeNull();
      return;
    }
    // A refusal, rejected or thrown, never reaches the page.
    expect(() => found!.toggle()).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(calls).toEqual([firstCall]);
  });

  it("leaves full screen when in it, and listens to the form it uses", () => {
    const calls: Calls = [];
    const doc = { ...prefixedDoc(calls), webkitFullscreenElement: {} };
    const found = api(doc, target(calls, "prefixed"))!;
    found.toggle();
    expect([calls, found.changeEvents]).toEqual([["webkit-exit"], ["webkitfullscreenchange"]]);
    expect(api(standardDoc(calls), target(calls, "standard"))!.changeEvents).toEqual(["fullscreenchange"]);
  });
});

describe("storage that throws", () => {
  afterEach(() => vi.restoreAllMocks());

  it("reads every flag and list as unset and remembers nothing, without throwing", () => {
    // Private browsing or a page opened from disk: the storage itself refuses.
    vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(() => writeFlag("lumoraLookHintSeen", true)).not.toThrow();
    expect(() => writeExplored("k", ["a"])).not.toThrow();
    expect([readFlag("lumoraLookHintSeen"), readExplored("k", ["a"])]).toEqual([null, []]);
    // The hint then shows on every visit.
    const element = document.createElement("div");
    createLookHint({ element, enabled: true, coarse: true, allowed: () => true }).maybeShowLookHint();
    expect([element.hidden, element.textContent]).toEqual([false, "Swipe to look aroundTap the markers to explore"]);
  });
});

describe("timings", () => {
  beforeEach(() => {
    window.localStorage.clear();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame"] });
  });
  afterEach(() => vi.useRealTimers());

  it("keeps a toast 2600 ms after the latest line, then hides it 220 ms later", () => {
    const element = document.createElement("div");
    element.hidden = true;
    const toast = createToast(element);
    toast("One");
    vi.advanceTimersByTime(20);
    expect([element.hidden, element.className]).toEqual([false, "visible"]);
    vi.advanceTimersByTime(2000);
    toast("Two");
    vi.advanceTimersByTime(2590);
    expect([element.textContent, element.className]).toEqual(["Two", "visible"]);
    vi.advanceTimersByTime(20);
    expect([element.hidden, element.className]).toEqual([false, ""]);
    vi.advanceTimersByTime(220);
    expect(element.hidden).toBe(true);
  });

  it("shows the hint once, gone by itself after 7000 ms; input dismisses it in 280 ms, hidden chrome at once", () => {
    const element = document.createElement("div");
    element.hidden = true;
    const make = () => createLookHint({ element, enabled: true, coarse: false, allowed: () => true });
    const hint = make();
    hint.maybeShowLookHint();
    expect(window.localStorage.getItem("lumoraLookHintSeen")).toBe("1");
    vi.advanceTimersByTime(6990);
    expect(element.hidden).toBe(false);
    vi.advanceTimersByTime(10 + 280);
    expect(element.hidden).toBe(true);
    // Seen: a later visit shows nothing.
    make().maybeShowLookHint();
    expect(element.hidden).toBe(true);

    window.localStorage.clear();
    hint.maybeShowLookHint();
    hint.dismissLookHint(true);
    vi.advanceTimersByTime(270);
    expect([element.hidden, element.classList.contains("visible")]).toEqual([false, false]);
    vi.advanceTimersByTime(10);
    expect(element.hidden).toBe(true);
    window.localStorage.clear();
    hint.maybeShowLookHint();
    hint.dismissLookHint(false);
    expect(element.hidden).toBe(true);
  });
});
