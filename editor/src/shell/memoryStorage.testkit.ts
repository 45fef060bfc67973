// Local storage as a page has it, for unit tests that run without a page. `full` makes every
// write fail the way a full browser storage does.
import type { KeyValueStorage } from "./preferences";

export class MemoryStorage implements KeyValueStorage {
  items = new Map<string, string>();
  full = false;
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    if (this.full) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    this.items.set(key, String(value));
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
}
