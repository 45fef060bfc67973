// Video panoramas: one video element at most is alive; leaving its scene releases it, and its controls
// show only while it plays the panorama.
import type * as ThreeModule from "three";
import type { Asset } from "../../model";
import { PANORAMA_VIDEO_FAILED } from "./panorama";

const PLAY_GLYPH = '<path d="M7 5v14l12-7z"></path>';
const PAUSE_GLYPH = '<path d="M8 5v14"></path><path d="M16 5v14"></path>';
const SPEAKER_GLYPH =
  '<path d="M11 5 6 9H2v6h4l5 4z"></path><path d="M15.5 8.5a5 5 0 0 1 0 7"></path><path d="M19 5a10 10 0 0 1 0 14"></path>';
const MUTED_GLYPH = '<path d="M11 5 6 9H2v6h4l5 4z"></path><path d="m22 9-6 6"></path><path d="m16 9 6 6"></path>';

function glyph(body: string): string {
  return `<svg viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round">${body}</svg>`;
}

function releaseElement(video: HTMLVideoElement): void {
  video.pause();
  video.removeAttribute("src");
  video.load();
}

export interface VideoPanoramaDeps {
  THREE(): typeof ThreeModule | null;
  controls: { container: HTMLElement; play: HTMLButtonElement; sound: HTMLButtonElement };
  crossOrigin: string | null;
  showTexture(texture: ThreeModule.Texture, assetId: string): void;
  prepareTexture(texture: ThreeModule.Texture): ThreeModule.Texture;
  onSound(audible: boolean): void;
  /** The playing video has a new frame to draw. */
  onFrame(): void;
}

export function createVideoPanoramas(deps: VideoPanoramaDeps) {
  let active: { video: HTMLVideoElement; texture: ThreeModule.VideoTexture; assetId: string } | null = null;
  const { container, play, sound } = deps.controls;

  function setButton(button: HTMLButtonElement, label: string, body: string): void {
    button.title = label;
    button.setAttribute("aria-label", label);
    button.innerHTML = glyph(body);
  }

  function updateControls(): void {
    if (!active) {
      container.hidden = true;
      return;
    }
    container.hidden = false;
    const paused = active.video.paused;
    setButton(play, paused ? "Play video" : "Pause video", paused ? PLAY_GLYPH : PAUSE_GLYPH);
    const muted = active.video.muted;
    setButton(sound, muted ? "Turn video sound on" : "Turn video sound off", muted ? MUTED_GLYPH : SPEAKER_GLYPH);
  }

  play.addEventListener("click", () => {
    if (!active) return;
    if (active.video.paused) active.video.play().catch(() => undefined);
    else active.video.pause();
  });
  sound.addEventListener("click", () => {
    if (!active) return;
    active.video.muted = !active.video.muted;
    deps.onSound(!active.video.muted);
    updateControls();
  });

  /**
   * Tells of every new frame while the video is the active one: through the browser's per-frame callback
   * where there is one, else once per display frame while it plays.
   */
  function watchFrames(video: HTMLVideoElement): void {
    const isActive = () => active?.video === video;
    const withCallback = video as HTMLVideoElement & { requestVideoFrameCallback?: (callback: () => void) => number };
    if (typeof withCallback.requestVideoFrameCallback === "function") {
      const onVideoFrame = () => {
        if (!isActive()) return;
        deps.onFrame();
        withCallback.requestVideoFrameCallback!(onVideoFrame);
      };
      withCallback.requestVideoFrameCallback(onVideoFrame);
      return;
    }
    const onDisplayFrame = () => {
      if (!isActive()) return;
      if (!video.paused) deps.onFrame();
      window.requestAnimationFrame(onDisplayFrame);
    };
    window.requestAnimationFrame(onDisplayFrame);
  }

  function stopPanoramaVideo(): void {
    if (!active) return;
    const { video, texture } = active;
    const wasAudible = !video.muted;
    active = null;
    releaseElement(video);
    texture.dispose();
    if (wasAudible) deps.onSound(false);
    updateControls();
  }

  function loadVideoPanorama(asset: Asset, address: string, isCurrent: () => boolean): Promise<void> {
    const video = document.createElement("video");
    video.loop = true;
    // Browsers only start silent video on their own.
    video.muted = true;
    video.playsInline = true;
    video.setAttribute("playsinline", "");
    if (deps.crossOrigin !== null) video.crossOrigin = deps.crossOrigin;
    video.preload = "auto";

    return new Promise<void>((resolve, reject) => {
      const onLoaded = () => {
        cleanup();
        if (!isCurrent()) {
          releaseElement(video);
          resolve();
          return;
        }
        const THREE = deps.THREE();
        if (!THREE) {
          releaseElement(video);
          reject(new Error(PANORAMA_VIDEO_FAILED));
          return;
        }
        stopPanoramaVideo();
        const texture = deps.prepareTexture(new THREE.VideoTexture(video)) as ThreeModule.VideoTexture;
        active = { video, texture, assetId: asset.id };
        video.addEventListener("play", updateControls);
        video.addEventListener("pause", updateControls);
        deps.showTexture(texture, asset.id);
        watchFrames(video);
        video.play().catch(() => undefined).finally(updateControls);
        updateControls();
        resolve();
      };
      const onError = () => {
        cleanup();
        releaseElement(video);
        if (!isCurrent()) resolve();
        else reject(new Error(PANORAMA_VIDEO_FAILED));
      };
      const cleanup = () => {
        video.removeEventListener("loadeddata", onLoaded);
        video.removeEventListener("error", onError);
      };
      video.addEventListener("loadeddata", onLoaded);
      video.addEventListener("error", onError);
      video.src = address;
    });
  }

  return {
    loadVideoPanorama,
    stopPanoramaVideo,
    activeVideo: () => active?.video ?? null,
    activeVideoAssetId: () => active?.assetId ?? null,
  };
}
