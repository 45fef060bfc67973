// Sounds a scene plays by itself: audio hotspots set to autoplay, louder when faced if directional.
import type { Hotspot, Scene } from "../../model";
import { directionToVector } from "../../model";
import { directionalVolume } from "./motion";
import { yawPitchOf } from "./values";

export interface SceneSound {
  hotspot: Hotspot;
  audio: HTMLAudioElement;
  direction: [number, number, number];
  directional: boolean;
}

export function createSceneSounds(sourceFor: (hotspot: Hotspot) => string) {
  let playing: SceneSound[] = [];

  function stopSceneAudio(): void {
    for (const sound of playing) {
      sound.audio.pause();
      sound.audio.removeAttribute("src");
      sound.audio.load();
    }
    playing = [];
  }

  function startSceneAudio(scene: Scene): void {
    stopSceneAudio();
    for (const hotspot of Array.isArray(scene?.hotspots) ? scene.hotspots : []) {
      if (hotspot?.type !== "audio" || hotspot.autoplay !== true) continue;
      const source = sourceFor(hotspot);
      if (!source) continue;
      const audio = new Audio();
      audio.src = source;
      audio.loop = hotspot.loop === true;
      const directional = hotspot.directional === true;
      audio.volume = directional ? 0.3 : 1;
      const { yaw, pitch } = yawPitchOf(hotspot);
      playing.push({ hotspot, audio, direction: directionToVector(yaw, pitch), directional });
      // Browsers refuse sound before the visitor has interacted; it then stays silent.
      void Promise.resolve()
        .then(() => audio.play())
        .catch(() => undefined);
    }
  }

  function updateSceneAudio(view: [number, number, number]): void {
    for (const sound of playing) {
      if (!sound.directional) continue;
      const [a, b, c] = sound.direction;
      const facing = a * view[0] + b * view[1] + c * view[2];
      sound.audio.volume = directionalVolume(sound.audio.volume, facing);
    }
  }

  function pauseSoundOf(hotspot: Hotspot): void {
    for (const sound of playing) if (sound.hotspot === hotspot || sound.hotspot.id === hotspot?.id) sound.audio.pause();
  }

  return { startSceneAudio, stopSceneAudio, updateSceneAudio, pauseSoundOf, playing: () => playing };
}
