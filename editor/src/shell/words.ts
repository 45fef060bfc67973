// Counted words: "1 scene", "0 scenes", "2 scenes".
export function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}
