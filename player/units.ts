// The player units, in install order: one line per unit. The core installs each when the player starts.
import type { PlayerUnit } from "./core";
import * as chrome from "./chrome";
import * as hotspots from "./hotspots";
import * as panels from "./panels";
import * as plugins from "./plugins";
import * as sceneLinks from "./sceneLinks";
import * as vr from "./vr";

export const units: readonly PlayerUnit[] = [hotspots, panels, chrome, plugins, sceneLinks, vr];
