// The standalone player page builder and what travels with it. Importing this module pulls in the large
// inline library sources; code that should start without them loads it with loadPlayerPageBuilder().
export { createStandaloneTourPlayer } from "./playerPage";
export type { StandalonePlayerOptions, PanoramaVariantIds } from "./playerPage";
export { jsonForInlineScript, escapeHtml, indent } from "./encoding";
export { exportPluginProvider } from "./exportPlugins";
export type { ExportPluginFile, ExportPluginProvider } from "./exportPlugins";
export { buildIconSvgBodies, PAGE_ICON_NODES } from "../player/page/icons";
