// Background music: starts at the visitor's first interaction unless muted before, follows the music
// button, pauses with a hidden page and while a panorama video has sound.
import { Volume2, VolumeX } from "lucide";
import { icon, setButtonName } from "./dom";
import { readFlag, STORAGE_KEYS, writeFlag } from "./storage";

export const MUSIC_VOLUME = 0.45;

export function createMusic(audio: HTMLAudioElement | null, toggle: HTMLButtonElement | null, source: string) {
  if (!audio || !source) return null;
  let wanted = false;
  let videoSound = false;
  audio.src = source;
  audio.loop = true;
  audio.volume = MUSIC_VOLUME;
  const showState = () => {
    if (!toggle) return;
    const playing = !audio.paused;
    toggle.innerHTML = icon(playing ? Volume2 : VolumeX);
    setButtonName(toggle, playing ? "Mute music" : "Play music");
    toggle.setAttribute("aria-pressed", String(playing));
  };
  const play = () => {
    audio.play().catch(() => {
      wanted = false;
      showState();
    });
  };
  audio.addEventListener("play", showState);
  audio.addEventListener("pause", showState);
  if (toggle) {
    toggle.hidden = false;
    showState();
    toggle.addEventListener("click", () => {
      if (audio.paused) {
        writeFlag(STORAGE_KEYS.audioMuted, false);
        wanted = true;
        if (!videoSound) play();
      } else {
        writeFlag(STORAGE_KEYS.audioMuted, true);
        wanted = false;
        audio.pause();
      }
    });
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") audio.pause();
    else if (wanted && !videoSound) play();
  });
  return {
    audio,
    isWanted: () => wanted,
    /** The visitor's first interaction (not on the music button) may start the music. */
    noteInteraction(target: EventTarget | null) {
      if (toggle && target instanceof Node && toggle.contains(target)) return;
      if (wanted || readFlag(STORAGE_KEYS.audioMuted) === true) return;
      wanted = true;
      if (!videoSound) play();
    },
    onVideoSound(audible: boolean) {
      videoSound = audible;
      if (audible) audio.pause();
      else if (wanted) play();
    },
  };
}
