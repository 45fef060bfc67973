// "Area 3", "Scene 12", "Style 2": the first number from `start` up that no existing name uses.
export function nextFreeName(prefix: string, existing: readonly string[], start: number): string {
  const taken = new Set(existing.map((name) => name.trim()));
  let n = Math.max(1, start);
  while (taken.has(`${prefix} ${n}`)) n += 1;
  return `${prefix} ${n}`;
}
