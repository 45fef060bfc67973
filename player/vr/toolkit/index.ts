// The VR canvas toolkit: what the VR unit's pieces (dock, cards, labels, fade) and the world panel and
// site map are built from. Everything in VR is drawn into canvas pictures on flat meshes that ignore
// depth, so the toolkit covers the whole road from a canvas to a pointable mesh:
//
// - canvas.ts: `createVrCanvas(w, h, scale)` (logical size, drawn at `scale` pixels each; null without a
//   2D context), `drawRoundRect` / `drawInsetPanel`, `wrapCanvasText` / `fitTitleLines` (the core's),
//   `shortenToWidth` (ends with "…"), `drawCover`, `svgDataAddress` + `loadCanvasImage`, `VR_FONT`.
// - textures.ts: `canvasTexture` (sRGB, mipmapped with trilinear filtering unless told otherwise),
//   `overlayMaterial` (unlit, transparent, no depth test or write), `planeForCanvas` (a plane of a given
//   width with the canvas's aspect), `disposeMesh`.
// - order.ts: `VR_RENDER_ORDER`, the one table of render orders (fade 995 … hover sprites 999).
// - regions.ts: clickable regions as top-down fractions of a picture: `regionFromPixels`, `setRegions`,
//   `regionAtUv` (u, v from a hit; y = 1 − v), `regionOfHit` (walks up to the mesh holding regions).
// - rays.ts: `isShownInTree`, `shownTargets`, `firstShownHit`: three.js r167's Raycaster tests hidden
//   meshes, so every target list goes through these (the object and all its ancestors visible).
// - pose.ts: `headPose` (camera position, forward, yaw and pitch in degrees), `placeFacingHead`,
//   `angleFromGaze`, `aimAlongMinusZ` (controller rays), `aimThroughView` (clicks and gaze),
//   `yawPitchOfVector`.
// - targets.ts: `VrRayTargetProvider`, how a piece with its own meshes joins the VR select path
//   (`core.services.vr.addRayTargets(provider)`; a hit on its targets consumes the select).
export * from "./canvas";
export * from "./textures";
export * from "./order";
export * from "./regions";
export * from "./rays";
export * from "./pose";
export * from "./targets";
