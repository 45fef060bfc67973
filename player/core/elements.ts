// The page elements the core itself works with, looked up once by their ids.
import { PAGE_IDS } from "../page/elementIds";

export interface PageElements {
  stage: HTMLElement;
  canvas: HTMLCanvasElement;
  overlay: HTMLElement;
  title: HTMLElement;
  sceneName: HTMLElement;
  loading: HTMLElement;
  error: HTMLElement;
  errorText: HTMLElement;
  themeToggle: HTMLButtonElement | null;
  motionToggle: HTMLButtonElement | null;
  videoControls: HTMLElement;
  videoPlayToggle: HTMLButtonElement;
  videoSoundToggle: HTMLButtonElement;
}

function byId<T extends HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`The page has no #${id}.`);
  return element as T;
}

export function lookUpElements(): PageElements {
  const error = byId(PAGE_IDS.error);
  return {
    stage: byId(PAGE_IDS.stage),
    canvas: byId<HTMLCanvasElement>(PAGE_IDS.viewer),
    overlay: byId(PAGE_IDS.overlay),
    title: byId(PAGE_IDS.title),
    sceneName: byId(PAGE_IDS.sceneName),
    loading: byId(PAGE_IDS.loading),
    error,
    errorText: error.querySelector("span") ?? error,
    themeToggle: document.getElementById(PAGE_IDS.themeToggle) as HTMLButtonElement | null,
    motionToggle: document.getElementById(PAGE_IDS.motionToggle) as HTMLButtonElement | null,
    videoControls: byId(PAGE_IDS.videoControls),
    videoPlayToggle: byId<HTMLButtonElement>(PAGE_IDS.videoPlayToggle),
    videoSoundToggle: byId<HTMLButtonElement>(PAGE_IDS.videoSoundToggle),
  };
}
