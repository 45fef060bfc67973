// A picture of the current view with the tour and scene name along the bottom, saved as JPEG.
import { snapshotFileName } from "./rules";

export interface SnapshotDeps {
  canvas: HTMLCanvasElement;
  /** Draws one frame now (a WebGL canvas is cleared after each frame, so it is read right after). */
  renderNow(): boolean;
  tourName: string;
  sceneName: string;
  coarse: boolean;
  toast(text: string): void;
  flashHost: HTMLElement;
}

/** The view plus the title strip, drawn into a new canvas. */
export function composeSnapshot(source: CanvasImageSource, width: number, height: number, tourName: string, sceneName: string): HTMLCanvasElement {
  const strip = Math.max(44, Math.round(0.07 * height));
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height + strip;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no 2D context");
  context.drawImage(source, 0, 0, width, height);
  context.fillStyle = "#0b0d12";
  context.fillRect(0, height, width, strip);
  const rootStyle = getComputedStyle(document.documentElement);
  context.fillStyle = rootStyle.getPropertyValue("--tour-accent").trim() || "#f59e0b";
  context.fillRect(0, height, Math.max(6, Math.round(0.12 * strip)), strip);
  const size = Math.round(0.36 * strip);
  const font = rootStyle.getPropertyValue("--tour-font").trim() || "sans-serif";
  let x = Math.round(0.5 * strip);
  const y = height + strip / 2;
  context.textBaseline = "middle";
  context.font = `700 ${size}px ${font}`;
  context.fillStyle = "#ffffff";
  const title = tourName || "Virtual tour";
  context.fillText(title, x, y);
  if (sceneName) {
    x += context.measureText(title).width;
    context.font = `500 ${size}px ${font}`;
    context.fillStyle = "rgba(255,255,255,0.68)";
    context.fillText(`  \u00b7  ${sceneName}`, x, y);
  }
  return canvas;
}

function toBlob(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("encoding failed"))), "image/jpeg", 0.92));
}

export async function takeSnapshot(deps: SnapshotDeps): Promise<void> {
  let picture: HTMLCanvasElement;
  try {
    if (!deps.renderNow()) throw new Error("no renderer");
    picture = composeSnapshot(deps.canvas, deps.canvas.width, deps.canvas.height, deps.tourName, deps.sceneName);
  } catch {
    deps.toast("Could not take a snapshot here");
    return;
  }
  const flash = document.createElement("div");
  flash.className = "snapshot-flash";
  flash.setAttribute("aria-hidden", "true");
  deps.flashHost.append(flash);
  window.setTimeout(() => flash.remove(), 650);
  let blob: Blob;
  try {
    blob = await toBlob(picture);
  } catch {
    deps.toast("Could not take a snapshot here");
    return;
  }
  const name = snapshotFileName(deps.tourName, deps.sceneName);
  if (deps.coarse && typeof navigator.canShare === "function") {
    const file = new File([blob], name, { type: "image/jpeg" });
    if (navigator.canShare({ files: [file] })) {
      try {
        await navigator.share({ files: [file], title: deps.tourName || "Virtual tour" });
        return;
      } catch (error) {
        if (error instanceof DOMException && error.name === "AbortError") return;
      }
    }
  }
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), 4000);
  deps.toast("Snapshot saved");
}
