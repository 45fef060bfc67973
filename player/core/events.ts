// The player's events: one typed list of what happens in a visit, which units listen to instead of the
// core calling into each of them. Listeners run in the order they were added (units in install order).
import type { Scene } from "../../model";

export interface PlayerEventMap {
  /** A scene change has begun: close what belongs to the scene being left (the information panel). */
  sceneLeaving: { from: Scene | null; to: Scene };
  /** The previous scene's content goes now: remove what was built for it (hotspots, scene sounds, quiz). */
  contentCleared: { scene: Scene };
  /** The scene's panorama shows: build what stands on it (hotspots, sounds, the room quiz offer). */
  panoramaShown: { scene: Scene };
  /** The scene is current (its name is shown, the address points at it); its panorama may still load. */
  sceneOpened: { scene: Scene };
  /** The renderer exists; the frame loop starts right after. */
  viewerReady: Record<string, never>;
  /** The first scene has opened (or failed to) after start-up. */
  started: Record<string, never>;
  /** Escape was pressed anywhere on the page. */
  escape: { event: KeyboardEvent };
  /** An immersive session or desktop stereo began. */
  vrEntered: { stereo: boolean };
  /** The immersive session or desktop stereo ended. */
  vrLeft: { stereo: boolean };
}

export type PlayerEventName = keyof PlayerEventMap;
export type PlayerEventListener<K extends PlayerEventName> = (payload: PlayerEventMap[K]) => void;

export interface PlayerEvents {
  /** Adds a listener; the returned function removes it again. */
  on<K extends PlayerEventName>(name: K, listener: PlayerEventListener<K>): () => void;
  emit<K extends PlayerEventName>(name: K, payload: PlayerEventMap[K]): void;
}

export function createEvents(): PlayerEvents {
  const listeners = new Map<PlayerEventName, Array<(payload: never) => void>>();
  return {
    on(name, listener) {
      const list = listeners.get(name) ?? [];
      const entry = listener as (payload: never) => void;
      listeners.set(name, [...list, entry]);
      return () => {
        listeners.set(name, (listeners.get(name) ?? []).filter((other) => other !== entry));
      };
    },
    emit(name, payload) {
      // Over a copy, so a listener that removes itself (or adds another) does not upset this round.
      // A listener's failure goes to whoever emitted (a failed scene build shows the error overlay).
      for (const listener of [...(listeners.get(name) ?? [])]) (listener as (value: typeof payload) => void)(payload);
    },
  };
}
