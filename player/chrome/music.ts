// Background music: starts at the visitor's first interaction unless muted before, follows the music
// button, pauses with a hidden page and while a panorama video has sound.
import { Volume2, VolumeX } from "lucide";
import { icon, setButtonName } from "./dom";
import { readFlag, STORAGE_KEYS, writeFlag } from "./storage";

export const MUSIC_VOLUME = 0.45;

export interface MusicState {
  /** The visitor wants music: started by a first interaction or the button, not muted since. */
  wanted: boolean;
  /** A panorama video's own sound is on. */
  videoSound: boolean;
  /** The page is hidden (another tab, a locked phone). */
  pageHidden: boolean;
}

/** Whether the music plays: the one rule every change of state goes through. */
export function musicShouldPlay(state: MusicState): boolean {
  return state.wanted && !state.videoSound && !state.pageHidden;
}

export function createMusic(audio: HTMLAudioElement | null, toggle: HTMLButtonElement | null, source: string) {
  if (!audio || !source) return null;
  const state: MusicState = { wanted: false, videoSound: false, pageHidden: document.visibilityState === "hidden" };
  audio.src = source;
  audio.loop = true;
  audio.volume = MUSIC_VOLUME;
  let refused = false;
  const showState = () => {
    if (!toggle) return;
    const playing = !audio.paused;
    toggle.innerHTML = icon(playing ? Volume2 : VolumeX);
    setButtonName(toggle, playing ? "Mute music" : "Play music");
    toggle.setAttribute("aria-pressed", String(playing));
  };
  /** Brings the element in line with the rule after any change of state. */
  const apply = () => {
    if (!musicShouldPlay(state)) {
      if (!audio.paused) audio.pause();
      return;
    }
    if (!audio.paused) return;
    audio.play().catch((error: unknown) => {
      // A start cut short by a pause (the page hid, a video's sound came on) is no refusal: still wanted.
      if (error instanceof DOMException && error.name === "AbortError") return;
      // Refused (no gesture yet, no output): music stays off until the visitor presses the button.
      state.wanted = false;
      refused = true;
      showState();
    });
  };
  audio.addEventListener("play", showState);
  audio.addEventListener("pause", showState);
  if (toggle) {
    toggle.hidden = false;
    showState();
    toggle.addEventListener("click", () => {
      const start = audio.paused;
      writeFlag(STORAGE_KEYS.audioMuted, !start);
      state.wanted = start;
      refused = false;
      apply();
    });
  }
  document.addEventListener("visibilitychange", () => {
    state.pageHidden = document.visibilityState === "hidden";
    apply();
  });
  return {
    audio,
    isWanted: () => state.wanted,
    /** The visitor's first interaction (not on the music button) may start the music. */
    noteInteraction(target: EventTarget | null) {
      if (toggle && target instanceof Node && toggle.contains(target)) return;
      if (state.wanted || refused || readFlag(STORAGE_KEYS.audioMuted) === true) return;
      state.wanted = true;
      apply();
    },
    onVideoSound(audible: boolean) {
      state.videoSound = audible;
      apply();
    },
  };
}
