// Media a tour opened straight from disk can read. A page at a file: address may show the pictures
// and videos beside it but not hand them to WebGL, and may not fetch them either; a classic script
// may still be loaded from beside it. A package made to open from disk therefore carries, next to
// each panorama file, `<file>.js`, which hands the file's bytes to the page as Base64. The player,
// when it runs from file:, loads a panorama through its script and shows it from an object address.
// The desktop host writes the same script text (host/src/export/export_package.cpp).

/** The page global the scripts add their media to: an array of [file name, Base64 of the bytes]. */
export const DISK_MEDIA_GLOBAL = "orbiskDiskMedia";

export function diskMediaScriptName(fileName: string): string {
  return `${fileName}.js`;
}

export function diskMediaScript(fileName: string, base64: string): string {
  return `(window.${DISK_MEDIA_GLOBAL} = window.${DISK_MEDIA_GLOBAL} || []).push([${JSON.stringify(fileName)}, "${base64}"]);\n`;
}
