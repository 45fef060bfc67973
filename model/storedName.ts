// The file-name rule the host applies to imported files, shared by every TypeScript writer of files
// (editor, page builder, command-line packager) so that no document value ever picks a folder.

function isKept(char: string): boolean {
  return /^[A-Za-z0-9._-]$/.test(char);
}

/**
 * The name a file is stored under: every character other than an ASCII letter, digit, `.`, `-` or
 * `_` becomes one `_` (one per character, so a letter outside ASCII is one `_` too), then `_` is
 * trimmed from both ends; "asset.bin" when nothing is left.
 */
export function storedAssetName(fileName: string): string {
  let name = "";
  // for...of walks code points, so a character outside the BMP is still a single `_`.
  for (const char of String(fileName)) name += isKept(char) ? char : "_";
  const trimmed = name.replace(/^_+|_+$/g, "");
  return trimmed === "" ? "asset.bin" : trimmed;
}
