// The tour chrome around the view: header buttons and their settings, logo and titles, the overview map,
// the scene menu, the first-visit hint, toasts, sharing, snapshots, help, the contact rail, background
// music, previous/next scene, explore progress and the assistant entry, shown only while the chrome is.
import { Maximize, Minimize } from "lucide";
import type { Scene } from "../../model";
import { effectiveStartSceneId } from "../../model";
import type { PlayerCore } from "../core";
import { PAGE_IDS as ID } from "../page/elementIds";
import { layersOf } from "../panels";
import { createAssistantEntry } from "./assistant";
import { buildContactRail, railEntries } from "./contactRail";
import { byId, el, icon, nextFrame, setButtonName } from "./dom";
import { createFloorMinimap, floorplanFloors } from "./floorplan";
import { fullscreenApi } from "./fullscreen";
import { buildHelpCard } from "./help";
import { createLookHint } from "./lookHint";
import { createMusic, MUSIC_VOLUME } from "./music";
import { createOverviewMap } from "./overviewMap";
import { createExploreProgress, createSceneNav } from "./progress";
import { chromeParts, isTourChromeVisible, tourSceneSequence } from "./rules";
import { createSceneMenu } from "./sceneMenu";
import { chromeSettings } from "./settings";
import { shareView } from "./share";
import { takeSnapshot } from "./snapshot";
import { exploredKey } from "./storage";
import { createToast } from "./toast";

export { chromeSettings } from "./settings";
export { fontStackFor } from "../../model";
export { isTourChromeVisible, orderScenesByNavigation, tourSceneSequence, mapPinNumber, snapshotFileName } from "./rules";
export { MUSIC_VOLUME };
export { floorplanFloors, floorIndexOfScene, radarAngle } from "./floorplan";

declare module "../core/services" {
  interface ChromeServices {
    maybeShowLookHint?(): void;
    dismissLookHint?(animated: boolean): void;
    setSceneMenuOpen?(open: boolean): void;
    /** Re-applies what the chrome shows (the guided tour started or stopped). */
    refreshChrome?(): void;
    /** The music element and whether the visitor wants it playing (the guided tour ducks it). */
    backgroundMusic?(): { audio: HTMLAudioElement; wanted: boolean } | null;
  }
}

function mediaMatches(query: string): boolean {
  try {
    return typeof window.matchMedia === "function" && window.matchMedia(query).matches;
  } catch {
    return false;
  }
}

function sceneName(scene: Scene | null): string {
  return scene && typeof scene.name === "string" ? scene.name : "";
}

export function install(core: PlayerCore): void {
  const { project } = core;
  const settings = chromeSettings(project);
  const scenes: Scene[] = Array.isArray(project.scenes) ? project.scenes : [];
  const areas = core.getProjectAreas();
  const coarse = mediaMatches("(pointer: coarse)");
  const tourName = typeof project.name === "string" ? project.name : "";
  const header = byId(ID.header);
  const tour = byId(ID.tour) ?? document.body;
  const sceneMenuNav = byId(ID.sceneMenu);
  const layer = sceneMenuNav?.parentElement ?? byId(ID.xrOverlay) ?? tour;
  const thumbnailOf = (scene: Scene) => {
    const made = core.inline.sceneThumbnails?.[scene.id];
    return typeof made === "string" ? made : "";
  };
  const openScene = (id: string) => void core.openScene(id);
  const layers = () => layersOf(core);

  // ---- look and header ------------------------------------------------------------------------
  // The page's one place for the tour's accent and font (hotspots, panels and chrome all read them).
  const root = document.documentElement.style;
  root.setProperty("--tour-accent", settings.accentColor);
  root.setProperty("--tour-font", settings.fontStack);
  if (!settings.showTitle) header?.classList.add("title-hidden");
  const hide = (id: string, hidden: boolean) => {
    const node = byId(id);
    if (node) node.hidden = hidden;
  };
  hide(ID.enterVr, !settings.buttons.vr);
  hide(ID.restart, !settings.buttons.restart);
  const mapWidget = byId(ID.mapToggle)?.closest<HTMLElement>(".map-widget") ?? null;
  if (mapWidget) mapWidget.hidden = !settings.buttons.map;
  hide(ID.themeToggle, !settings.buttons.theme);
  hide(ID.fullscreenToggle, !settings.buttons.fullscreen);
  hide(ID.snapshotButton, !settings.buttons.snapshot);
  hide(ID.helpButton, !settings.buttons.help);
  hide(ID.shareButton, !settings.shareButton);
  if (!settings.buttons.motion) hide(ID.motionToggle, true);

  const logoSource = core.sourceForAsset(core.assetById(project.theme?.logoAssetId));
  if (logoSource) {
    const logo = el("img", "tour-logo");
    logo.alt = tourName || "Logo";
    logo.src = logoSource;
    const titleBlock = byId(ID.title)?.parentElement;
    if (settings.logoInCorner || !titleBlock) {
      logo.classList.add("tour-logo-corner");
      (byId(ID.xrOverlay) ?? tour).append(logo);
    } else {
      const words = el("div", "tour-brand-text");
      words.append(...Array.from(titleBlock.childNodes));
      titleBlock.replaceChildren(logo, words);
      titleBlock.classList.add("tour-brand");
    }
  }

  const showToast = createToast(byId(ID.tourToast));

  // ---- header buttons -------------------------------------------------------------------------
  byId(ID.restart)?.addEventListener("click", () => {
    const start = project.settings?.startSceneId;
    const target = (start && core.sceneById(start)?.id) || core.activeScene()?.id || scenes[0]?.id;
    if (target) openScene(target);
  });
  byId(ID.themeToggle)?.addEventListener("click", () => {
    core.chooseTheme(document.documentElement.getAttribute("data-theme") === "light" ? "dark" : "light");
  });
  const fullscreen = byId<HTMLButtonElement>(ID.fullscreenToggle);
  const screenApi = fullscreenApi(document, tour);
  if (fullscreen && !screenApi) fullscreen.hidden = true;
  if (fullscreen && screenApi) {
    fullscreen.addEventListener("click", () => screenApi.toggle());
    const showState = () => {
      const on = screenApi.element() !== null;
      fullscreen.innerHTML = icon(on ? Minimize : Maximize);
      setButtonName(fullscreen, on ? "Exit fullscreen" : "Enter fullscreen");
    };
    for (const name of screenApi.changeEvents) document.addEventListener(name, showState);
  }
  byId(ID.shareButton)?.addEventListener("click", () => {
    void shareView({ url: core.shareUrlForCurrentView(), title: tourName || "Virtual tour", text: sceneName(core.activeScene()), coarse, toast: showToast });
  });
  byId(ID.snapshotButton)?.addEventListener("click", () => {
    void takeSnapshot({
      canvas: core.elements.canvas,
      renderNow: () => {
        const viewer = core.viewer();
        if (!viewer) return false;
        viewer.render();
        return true;
      },
      tourName,
      sceneName: sceneName(core.activeScene()),
      coarse,
      toast: showToast,
      flashHost: tour,
    });
  });

  // ---- overview map ---------------------------------------------------------------------------
  const mapToggle = byId<HTMLButtonElement>(ID.mapToggle);
  const mapPanel = byId(ID.mapPanel);
  const overview =
    mapWidget && mapToggle && mapPanel
      ? createOverviewMap({
          widget: mapWidget,
          toggle: mapToggle,
          panel: mapPanel,
          scenes,
          areas,
          areaOf: core.getSceneAreaId,
          thumbnailOf: (scene) => core.getSceneThumbnailSource(scene),
          activeScene: core.activeScene,
          openScene,
          opened: () => layers()?.openLayer({ close: () => overview?.hideForLayer() }) ?? null,
        })
      : null;

  // ---- scene menu and bottom title ------------------------------------------------------------
  let bottomTitle: HTMLElement | null = null;
  if (settings.sceneTitleBottom) {
    bottomTitle = el("div", "scene-title-bottom");
    bottomTitle.setAttribute("aria-hidden", "true");
    layer.append(bottomTitle);
    core.elements.sceneName.hidden = true;
  }
  const menuList = byId(ID.sceneMenuList);
  const menuToggle = byId<HTMLButtonElement>(ID.sceneMenuToggle);
  const menuCount = byId(ID.sceneMenuCount);
  const menu =
    settings.sceneMenu && scenes.length > 1 && sceneMenuNav && menuList && menuToggle && menuCount
      ? createSceneMenu({
          nav: sceneMenuNav,
          list: menuList,
          toggle: menuToggle,
          count: menuCount,
          scenes,
          areas,
          areaOf: core.getSceneAreaId,
          thumbnailOf,
          activeScene: core.activeScene,
          openScene,
          narrow: () => !mediaMatches("(min-width: 721px)"),
          onOpenChange: (open) => bottomTitle?.classList.toggle("lifted", open),
        })
      : null;

  // ---- hint, help -----------------------------------------------------------------------------
  let chromeVisible: boolean | null = null;
  const hint = createLookHint({
    element: byId(ID.lookHint),
    enabled: settings.showHint,
    coarse,
    allowed: () => visibleNow() && !core.modes.guidedActive() && byId(ID.loading)?.hidden !== false,
  });

  let help: { overlay: HTMLElement; handle: { closed(): void } | null } | null = null;
  const helpButton = byId<HTMLButtonElement>(ID.helpButton);
  const closeHelp = (restoreFocus: boolean) => {
    if (!help) return;
    const { overlay, handle } = help;
    help = null;
    overlay.classList.remove("visible");
    window.setTimeout(() => overlay.remove(), 220);
    handle?.closed();
    if (restoreFocus) helpButton?.focus({ preventScroll: true });
  };
  const helpLayer = { close: () => closeHelp(false) };
  helpButton?.setAttribute("aria-haspopup", "dialog");
  helpButton?.addEventListener("click", () => {
    if (help) {
      closeHelp(true);
      return;
    }
    const card = buildHelpCard(
      {
        coarse,
        tourName,
        sceneCount: scenes.length,
        sceneMenu: menu !== null,
        hasMap: settings.buttons.map && floors.length > 0,
        vrButton: settings.buttons.vr,
        contactSide: rail ? railSide : null,
      },
      () => closeHelp(true),
    );
    tour.append(card.overlay);
    help = { overlay: card.overlay, handle: layers()?.openLayer(helpLayer) ?? null };
    hint.dismissLookHint(false);
    nextFrame(() => card.gotIt.focus({ preventScroll: true }));
  });

  // ---- floor-plan minimap ---------------------------------------------------------------------
  interface ScenePreview {
    showScenePreview?(scene: Scene | undefined, anchor: Element | null): void;
    hideHotspotPreview?(): void;
  }
  const preview = () => core.services.hotspots as ScenePreview;
  const floors = settings.floorplanMinimap
    ? floorplanFloors(project.floorplans, (id) => core.sceneById(id) !== undefined, (assetId) => core.sourceForAsset(core.assetById(assetId)))
    : [];
  const minimap =
    floors.length > 0
      ? createFloorMinimap({
          host: layer,
          tour,
          floors,
          layout: settings.mapLayout,
          sceneById: (id) => core.sceneById(id),
          thumbnailOf: (scene) => core.getSceneThumbnailSource(scene),
          activeScene: core.activeScene,
          yaw: () => core.view.yaw,
          openScene,
          showPreview: (scene, anchor) => preview().showScenePreview?.(scene, anchor),
          hidePreview: () => preview().hideHotspotPreview?.(),
          openLayer: (close) => layers()?.openLayer({ close }) ?? null,
        })
      : null;
  core.frame.add("floorplanRadar", () => minimap?.updateFloorRadar());

  // ---- contact rail ---------------------------------------------------------------------------
  const contact = settings.contact;
  const railSide: "left" | "right" = contact?.side === "left" ? "left" : "right";
  let rail: HTMLElement | null = null;
  if (contact?.enabled === true) {
    const entries = railEntries({
      contact,
      startSceneId: effectiveStartSceneId(project),
      assetById: core.assetById,
      activeSceneId: () => core.activeScene()?.id ?? null,
      openScene,
      toast: showToast,
      showPanel: (hotspot) => core.services.panel.showPanel?.(hotspot),
    });
    if (entries.length > 0) {
      rail = buildContactRail(entries, railSide, railSide === "left" && minimap !== null);
      layer.append(rail);
    }
  }

  // ---- music, scene navigation, explore -------------------------------------------------------
  const music = createMusic(
    byId<HTMLAudioElement>(ID.backgroundAudio),
    byId<HTMLButtonElement>(ID.audioToggle),
    core.sourceForAsset(core.assetById(settings.backgroundAudioAssetId || undefined)),
  );
  const sequence = tourSceneSequence(scenes, areas, core.getSceneAreaId);
  const nav = settings.sceneNavButtons && scenes.length > 1 ? createSceneNav(layer, sequence, openScene) : null;
  const explore =
    settings.exploreProgress && scenes.length > 1
      ? createExploreProgress({
          host: layer,
          storageKey: exploredKey(project),
          sceneIds: scenes.map((s) => s.id),
          doneUrl: settings.exploreDoneUrl,
          doneLabel: settings.exploreDoneLabel,
        })
      : null;
  const updateAiAssistant = createAssistantEntry(byId(ID.aiAssistant), byId<HTMLButtonElement>(ID.aiAssistantToggle), byId(ID.aiAssistantMenu));

  // ---- visibility -----------------------------------------------------------------------------
  function visibleNow(): boolean {
    return isTourChromeVisible({
      headerShown: Boolean(header && !header.hidden),
      welcomeOpen: core.modes.get().welcomeOpen,
      modeChoiceOpen: core.modes.get().modeChoiceShown,
      vrActive: core.isVrActive(),
    });
  }
  function applyChrome(visible: boolean): void {
    const parts = chromeParts(visible, core.modes.guidedActive(), settings.sceneMenu, scenes.length);
    if (sceneMenuNav) sceneMenuNav.hidden = !(parts.sceneMenu && menu !== null);
    minimap?.applyMinimapVisibility(visible);
    if (bottomTitle) bottomTitle.hidden = !parts.bottomTitle;
    const extras = [rail, ...(nav?.elements ?? []), ...(explore?.elements ?? [])];
    for (const node of extras) {
      if (!node) continue;
      const wasHidden = node.hidden;
      node.hidden = !parts.extras;
      if (node === rail && wasHidden && parts.extras) {
        node.classList.remove("entered");
        nextFrame(() => node.classList.add("entered"));
      }
    }
    if (!parts.extras && explore) explore.note.hidden = true;
    if (!visible) {
      hint.dismissLookHint(false);
      overview?.close({ restoreFocus: false });
    }
  }
  core.frame.add("chrome", () => {
    const visible = visibleNow();
    if (visible === chromeVisible) return;
    chromeVisible = visible;
    applyChrome(visible);
  });

  // ---- scene changes and visitor input ---------------------------------------------------------
  let titleTimer = 0;
  core.events.on("sceneOpened", ({ scene }) => {
    nav?.onSceneOpened(scene);
    explore?.onSceneOpened(scene);
    if (bottomTitle) {
      const title = bottomTitle;
      title.classList.remove("visible");
      title.textContent = sceneName(scene);
      cancelAnimationFrame(titleTimer);
      titleTimer = requestAnimationFrame(() => (titleTimer = requestAnimationFrame(() => title.classList.add("visible"))));
    }
    minimap?.syncFloorMinimap(scene);
    menu?.onSceneOpened(scene);
  });
  core.events.on("contentCleared", ({ scene }) => {
    updateAiAssistant();
    if (overview?.isOpen()) overview.renderMapPanel();
    void scene;
  });
  core.events.on("started", () => {
    // The first scene is up: the chrome shows now rather than at the next frame, then the hint.
    chromeVisible = visibleNow();
    applyChrome(chromeVisible);
    hint.maybeShowLookHint();
  });
  const noteVisitorInteraction = (event: Event) => {
    hint.dismissLookHint(true);
    music?.noteInteraction(event.target);
  };
  window.addEventListener("pointerdown", noteVisitorInteraction, true);
  window.addEventListener("keydown", noteVisitorInteraction, true);

  core.provide("chrome", {
    isChromeVisible: visibleNow,
    showToast,
    onVideoSound: (audible) => music?.onVideoSound(audible),
    updateAiAssistant: () => updateAiAssistant(),
    maybeShowLookHint: hint.maybeShowLookHint,
    dismissLookHint: hint.dismissLookHint,
    setSceneMenuOpen: (open) => menu?.setSceneMenuOpen(open),
    refreshChrome: () => {
      chromeVisible = visibleNow();
      applyChrome(chromeVisible);
    },
    backgroundMusic: () => (music ? { audio: music.audio, wanted: music.isWanted() } : null),
  });
  updateAiAssistant();
}
