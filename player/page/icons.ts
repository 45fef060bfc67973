// Icon shapes written into the player page: the hotspot icon bodies (iconSvgBodies) and the page's own
// inline icons, both taken from the lucide icon nodes at build time.
import {
  Antenna, ArrowDown, ArrowLeft, ArrowRight, ArrowUp, Bed, Bot, Box, Building2, Camera, Car, ChevronLeft,
  ChevronRight, ChevronsUp, CircleHelp, CirclePlay, CircuitBoard, Clock, Cog, Compass, Cpu, DoorOpen, Droplet,
  ExternalLink, Eye, Factory, FileText, Flag, Glasses, Globe, HardDrive, HardHat, House, Image, Images, Info,
  Infinity as InfinityIcon, Key, Lightbulb, Lock, Map as MapIcon, MapPin, Maximize, MemoryStick, Move, Music,
  Package, Phone, PlugZap, Recycle, Server, Share2, ShieldCheck, Smartphone, Sofa, Star, Target, Thermometer,
  TriangleAlert, Type, Users, Utensils, Video, Volume2, Wifi, Wrench, X, Zap,
  type IconNode,
} from "lucide";
import { iconBody, strokeSvg } from "../core/iconMarkup";

export { iconBody, strokeSvg };

/** Hotspot icon names and the glyph the page draws for each (the page's `text` is the Type glyph). */
export const PAGE_ICON_NODES: ReadonlyArray<readonly [string, IconNode]> = [
  ["target", Target], ["go", ChevronsUp], ["info", Info], ["text", Type], ["document", FileText],
  ["image", Image], ["video", Video], ["audio", Music], ["object", Box],
  ["pin", MapPin], ["star", Star], ["flag", Flag], ["warning", TriangleAlert], ["camera", Camera],
  ["play", CirclePlay], ["view", Eye], ["tool", Wrench], ["help", CircleHelp],
  ["building", Building2], ["home", House], ["door", DoorOpen], ["sofa", Sofa], ["bed", Bed],
  ["dining", Utensils], ["parking", Car], ["people", Users], ["safety", ShieldCheck],
  ["lighting", Lightbulb], ["wifi", Wifi], ["climate", Thermometer], ["sound", Volume2], ["lock", Lock],
  ["key", Key], ["phone", Phone], ["hours", Clock], ["compass", Compass],
  ["package", Package], ["factory", Factory], ["hardhat", HardHat], ["recycle", Recycle], ["water", Droplet],
  ["power", Zap], ["infinity", InfinityIcon], ["directions", Move],
  ["arrow-up", ArrowUp], ["arrow-down", ArrowDown], ["arrow-left", ArrowLeft], ["arrow-right", ArrowRight],
  ["cpu", Cpu], ["circuit", CircuitBoard], ["harddrive", HardDrive], ["server", Server], ["gear", Cog],
  ["plug", PlugZap], ["memory", MemoryStick], ["antenna", Antenna], ["website", Globe], ["link", ExternalLink],
];

export function buildIconSvgBodies(): Record<string, string> {
  const bodies: Record<string, string> = {};
  for (const [name, node] of PAGE_ICON_NODES) bodies[name] = iconBody(node);
  return bodies;
}

export function lucideSvg(node: IconNode): string {
  return strokeSvg(iconBody(node));
}

/** The welcome page's filled play triangle. */
export const FILLED_PLAY_SVG =
  '<svg viewBox="0 0 24 24" aria-hidden="true" fill="currentColor" stroke="none"><path d="M8 5.5v13a1 1 0 0 0 1.5.86l10.5-6.5a1 1 0 0 0 0-1.72L9.5 4.64A1 1 0 0 0 8 5.5z"></path></svg>';

/** The page's inline icons by the role they play in the markup. */
export const PAGE_ICONS = {
  images: lucideSvg(Images),
  chevronLeft: lucideSvg(ChevronLeft),
  chevronRight: lucideSvg(ChevronRight),
  close: lucideSvg(X),
  bot: lucideSvg(Bot),
  glasses: lucideSvg(Glasses),
  restart: strokeSvg('<path d="M21 12a9 9 0 1 1-3-6.7"></path><path d="M21 3v6h-6"></path>'),
  map: lucideSvg(MapIcon),
  share: lucideSvg(Share2),
  camera: lucideSvg(Camera),
  help: lucideSvg(CircleHelp),
  smartphone: lucideSvg(Smartphone),
  maximize: lucideSvg(Maximize),
} as const;
