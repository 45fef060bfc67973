// The 3D model viewer. Nothing here pulls in three.js: the view and its glTF loader are fetched
// the first time a model is shown.
export { ModelAssetViewer, type ModelAssetViewerProps } from "./ModelAssetViewer";
export { FullscreenModelViewer, type FullscreenModelViewerProps } from "./FullscreenModelViewer";
