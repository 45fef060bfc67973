// A scene link changed in an open tab (the visitor edits the address, or follows a link to
// another #scene=... of the same page): the page opens that scene, at the linked view if any.
// Without this the page would only read the link once, when it loads.
import type { PlayerCore } from "../core";
import { sceneIdFromLocation, viewFromLocation } from "../core/deepLinks";

export function install(core: PlayerCore): void {
  window.addEventListener("hashchange", () => {
    const hash = window.location.hash;
    const sceneId = sceneIdFromLocation(hash, (id) => core.sceneById(id) !== undefined);
    if (!sceneId) return;
    const view = viewFromLocation(hash);
    if (sceneId === core.activeScene()?.id && !view) return;
    void core.openScene(sceneId, view ? { arrivalView: view } : {});
  });
}
