// The dock's measures and its follow-and-reveal behaviour, apart from its meshes.
import { shortestYawDelta } from "../core/utils";

export const VR_DOCK = {
  distance: 1.0,
  tile: 0.12,
  gap: 0.014,
  padding: 0.016,
  recenterDegrees: 50,
  followPerSecond: 4,
  revealRadians: 0.38,
  introMs: 4000,
} as const;

const RECENTRED_DEGREES = 2;
const LONGEST_STEP_S = 0.1;
const OPACITY_PER_SECOND = 8;

export type DockAction = "tour" | "map" | "restart" | "exit";

export interface DockTileSpec {
  action: DockAction;
  label: string;
  danger: boolean;
}

/** The tiles, in order: Tour only when the guided tour has stops. */
export function dockTiles(hasGuidedTour: boolean): DockTileSpec[] {
  const tiles: DockTileSpec[] = [];
  if (hasGuidedTour) tiles.push({ action: "tour", label: "Tour", danger: false });
  tiles.push({ action: "map", label: "Map", danger: false });
  tiles.push({ action: "restart", label: "Restart", danger: false });
  tiles.push({ action: "exit", label: "Exit VR", danger: true });
  return tiles;
}

export function dockSize(tiles: number): { width: number; height: number } {
  const n = Math.max(0, tiles);
  return {
    width: n * VR_DOCK.tile + Math.max(0, n - 1) * VR_DOCK.gap + 2 * VR_DOCK.padding,
    height: VR_DOCK.tile + 2 * VR_DOCK.padding,
  };
}

/** A tile's centre along the dock. */
export function tileX(index: number, dockWidth: number): number {
  return -dockWidth / 2 + VR_DOCK.padding + VR_DOCK.tile / 2 + index * (VR_DOCK.tile + VR_DOCK.gap);
}

/** Where the dock floats relative to the head, from the project's `vrHud`. */
export function dockPlacement(vrHud: { side?: unknown; height?: unknown } | null | undefined): { pitch: number; yawOffset: number } {
  const hud = vrHud ?? { side: "right", height: "center" };
  const pitch = hud.height === "upper" ? -20 : hud.height === "lower" ? -40 : -30;
  return { pitch, yawOffset: hud.side === "left" ? -14 : 14 };
}

export interface DockMotion {
  /** The dock's yaw in the world; null before the first shown frame of a VR stay. */
  yaw: number | null;
  recentering: boolean;
  introUntil: number;
  lastShownAt: number | null;
  opacity: number;
}

export function newDockMotion(): DockMotion {
  return { yaw: null, recentering: false, introUntil: 0, lastShownAt: null, opacity: 0 };
}

/** Leaving VR (or hiding the dock) forgets its place, so the next stay starts in front with the intro. */
export function forgetDock(motion: DockMotion): void {
  motion.yaw = null;
  motion.recentering = false;
  motion.lastShownAt = null;
  motion.opacity = 0;
}

/**
 * One shown frame: the dock keeps its place in the world until the head has turned more than 50 degrees
 * away, then glides back until it is within 2 degrees. Returns dt in seconds.
 */
export function followHead(motion: DockMotion, headYaw: number, yawOffset: number, now: number): number {
  const dt = motion.lastShownAt === null ? 0 : Math.max(0, Math.min(LONGEST_STEP_S, (now - motion.lastShownAt) / 1000));
  motion.lastShownAt = now;
  const wanted = headYaw + yawOffset;
  if (motion.yaw === null) {
    motion.yaw = wanted;
    motion.recentering = false;
    motion.introUntil = now + VR_DOCK.introMs;
    return dt;
  }
  const offBy = shortestYawDelta(motion.yaw, wanted);
  if (Math.abs(offBy) > VR_DOCK.recenterDegrees) motion.recentering = true;
  if (motion.recentering) {
    motion.yaw += offBy * Math.min(1, dt * VR_DOCK.followPerSecond);
    if (Math.abs(shortestYawDelta(motion.yaw, wanted)) < RECENTRED_DEGREES) motion.recentering = false;
  }
  return dt;
}

/** Eases the opacity toward shown (a tile pointed at, the head looking near the dock, the intro) or not. */
export function revealDock(motion: DockMotion, wanted: boolean, dt: number): number {
  const target = wanted ? 1 : 0;
  motion.opacity += (target - motion.opacity) * Math.min(1, dt * OPACITY_PER_SECOND);
  return motion.opacity;
}

/** Drawn only above this opacity; chosen only above 0.5. */
export const DOCK_DRAWN_ABOVE = 0.02;
export const DOCK_CHOOSABLE_ABOVE = 0.5;
