// The media files of the guided tour and training tests: three stop panoramas and voice-over tones.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { packageFileName, type Asset } from "../../model";
import { PALETTE_A, PALETTE_B, plainPalette, writePanorama } from "../fixtures/panoramas";

export const asset = (id: string, name: string, kind: Asset["kind"], mimeType: string): Asset => ({ id, name, kind, mimeType, relativePath: `assets/${name}` });

/** Three panoramas for three stops: two banded ones and a plain slate one. */
export const STOP_PANORAMAS: readonly Asset[] = [
  asset("asset-panorama-a", "a.jpg", "panorama", "image/jpeg"),
  asset("asset-panorama-b", "b.jpg", "panorama", "image/jpeg"),
  asset("asset-panorama-c", "c.jpg", "panorama", "image/jpeg"),
];

/** Writes the stop panoramas, 1024 x 512, into `folder` under their exported names. */
export function writeStopPanoramas(folder: string): void {
  const palettes = [PALETTE_A, PALETTE_B, plainPalette("#334155")];
  STOP_PANORAMAS.forEach((panorama, i) => writePanorama(join(folder, packageFileName(panorama)), 1024, 512, palettes[i]));
}

/** A sine tone of `seconds` as Opus in Ogg, made with ffmpeg: a real voice-over or music file. */
export function writeTone(target: string, seconds: number, frequency = 440): void {
  execFileSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", `sine=frequency=${frequency}:duration=${seconds}`, "-c:a", "libopus", "-b:a", "32k", target]);
}
