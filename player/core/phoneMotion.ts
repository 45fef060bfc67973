// Looking around by moving the phone, as the input method "motion": off until the visitor turns it on
// with the motion button (asking for permission where the browser wants that).
import type { TourProject } from "../../model";
import type { Controls } from "./controls";
import type { Three } from "./modules";
import type { PlayerServices } from "./services";
import { clamp } from "./utils";
import type { PlayerView } from "./view";

const MOTION_REFUSED = "Motion access was not allowed - you can still swipe to look around";
const MOTION_ON = "Move your phone to look around";

export interface PhoneMotionDeps {
  project: TourProject;
  button: HTMLButtonElement | null;
  coarsePointer: boolean;
  view: PlayerView;
  controls: Controls;
  services: PlayerServices;
  three(): Three | null;
  isDragging(): boolean;
}

/**
 * Asks for the motion sensors where the browser wants permission first (it must run within the
 * visitor's press); true when they may be read. Browsers that ask nothing answer true at once.
 */
export async function requestMotionPermission(): Promise<boolean> {
  const request =
    typeof window.DeviceOrientationEvent === "undefined"
      ? undefined
      : (window.DeviceOrientationEvent as unknown as { requestPermission?: () => Promise<string> }).requestPermission;
  if (typeof request !== "function") return true;
  try {
    return (await request.call(window.DeviceOrientationEvent)) === "granted";
  } catch {
    return false;
  }
}

export function wirePhoneMotion(deps: PhoneMotionDeps): { resetAnchor(): void } {
  const { view, controls, button } = deps;
  let anchor: number | null = null;
  const resetAnchor = () => {
    anchor = null;
  };

  function onOrientation(event: DeviceOrientationEvent): void {
    const THREE = deps.three();
    if (!controls.isEnabled("motion") || !THREE || event.alpha === null || deps.isDragging()) return;
    const rad = Math.PI / 180;
    const screenAngle =
      (window.screen?.orientation?.angle as number | undefined) ??
      (typeof (window as { orientation?: number }).orientation === "number" ? (window as { orientation?: number }).orientation! : 0);
    const euler = new THREE.Euler((event.beta ?? 0) * rad, event.alpha * rad, -(event.gamma ?? 0) * rad, "YXZ");
    const quaternion = new THREE.Quaternion().setFromEuler(euler);
    quaternion.multiply(new THREE.Quaternion(-Math.SQRT1_2, 0, 0, Math.SQRT1_2));
    quaternion.multiply(new THREE.Quaternion().setFromAxisAngle(new THREE.Vector3(0, 0, 1), -screenAngle * rad));
    const direction = new THREE.Vector3(0, 0, -1).applyQuaternion(quaternion);
    const deviceYaw = Math.atan2(direction.x, -direction.z) / rad;
    const devicePitch = Math.asin(clamp(direction.y, -1, 1)) / rad;
    if (anchor === null) anchor = view.yaw - deviceYaw;
    view.yaw = deviceYaw + anchor;
    view.pitch = clamp(devicePitch, view.limits.pitch.min, view.limits.pitch.max);
    view.update();
  }

  function showState(on: boolean): void {
    resetAnchor();
    if (button) {
      button.classList.toggle("active", on);
      button.setAttribute("aria-pressed", on ? "true" : "false");
    }
    if (on) window.addEventListener("deviceorientation", onOrientation);
    else window.removeEventListener("deviceorientation", onOrientation);
  }

  controls.add("motion", { enable: () => showState(true), disable: () => showState(false) }, { enabled: false });

  if (button) {
    const wanted = deps.project.viewer?.buttons?.motion !== false;
    button.hidden = !(wanted && "DeviceOrientationEvent" in window && deps.coarsePointer);
    button.addEventListener("click", async () => {
      if (controls.isEnabled("motion")) {
        controls.disable("motion");
        return;
      }
      if (!(await requestMotionPermission())) {
        deps.services.chrome.showToast(MOTION_REFUSED);
        return;
      }
      controls.enable("motion");
      deps.services.chrome.showToast(MOTION_ON);
    });
  }

  return { resetAnchor };
}
