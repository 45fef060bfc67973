// The player units, in install order: one line per unit. The core installs each when the player starts.
// The welcome page sets itself up last, over the rest of the interface.
import type { PlayerUnit } from "./core";
import * as chrome from "./chrome";
import * as guided from "./guided";
import * as hotspots from "./hotspots";
import * as panels from "./panels";
import * as plugins from "./plugins";
import * as sceneLinks from "./sceneLinks";
import * as training from "./training";
import * as vr from "./vr";
import * as vrPanel from "./vr-panel";
import * as welcome from "./welcome";

export const units: readonly PlayerUnit[] = [hotspots, panels, chrome, guided, training, vr, vrPanel, plugins, sceneLinks, welcome];
