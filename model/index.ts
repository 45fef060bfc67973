// The tour project model: records, conventions, defaults, normalisation, validation and forms.
export type * from "./types";
export { makeId } from "./ids";
export {
  wrapYaw,
  clamp,
  directionToVector,
  vectorToDirection,
  directionToImagePoint,
  imagePointToDirection,
  DEFAULT_VIEW,
  VIEW_LIMITS,
  clampInitialView,
  clampTargetView,
} from "./direction";
export * from "./defaults";
export * from "./tables";
export {
  effectiveAreas,
  sceneAreaId,
  effectiveStartSceneId,
  effectiveStartScene,
  hotspotShape,
  isVideoPanorama,
  assetKindForFile,
  usedAssetIds,
} from "./queries";
export {
  normalizeWebAddress,
  normalizeHttpAddress,
  contactLinkFor,
  contactLinks,
  CONTACT_CHANNELS,
  WHATSAPP_CHAT_BASE,
  MAPS_SEARCH_BASE,
} from "./address";
export type { ContactChannel } from "./address";
export { escapeRichText, richInline, richTextToHtml, richTextToPlain } from "./richText";
export { normalizeProject } from "./normalize";
export { validateProject } from "./validate";
export { toStoredForm, toBrowserForm, withFileAccess, safeRelativePath } from "./forms";
export { createSampleProject, SAMPLE_PROJECT_ID, SAMPLE_MODEL_DATA_URL } from "./sample";
export { packageFileName, hasPackageFile, pageAddressForPath, toPageForm } from "./pageForm";
export { PLACEHOLDER_SHARED, placeholderPalette, type PlaceholderPalette } from "./placeholderPalette";
export { storedAssetName } from "./storedName";
export { easeInOut, slerpDirection, unwrapYaws, polygonCentre, shiftPolygon, midpoint, roundedView } from "./angles";
