// The visitor's input methods by id (drag, wheel, keys, phone motion, and whatever a unit adds), each
// switched on and off through one registry, so a unit can hold one back without reaching into another.

export interface InputMethod {
  /** Called when the method is switched on (not when it already was). */
  enable?(): void;
  /** Called when the method is switched off (not when it already was). */
  disable?(): void;
}

export interface Controls {
  /** Adds an input method under an id that is not taken yet; the returned function removes it. */
  add(id: string, method?: InputMethod, options?: { enabled?: boolean }): () => void;
  enable(id: string): void;
  disable(id: string): void;
  /** False for an id that is off or not added. */
  isEnabled(id: string): boolean;
}

export function createControls(): Controls {
  const methods = new Map<string, { method: InputMethod; enabled: boolean }>();

  function set(id: string, enabled: boolean): void {
    const entry = methods.get(id);
    if (!entry || entry.enabled === enabled) return;
    entry.enabled = enabled;
    if (enabled) entry.method.enable?.();
    else entry.method.disable?.();
  }

  return {
    add(id, method = {}, options = {}) {
      if (methods.has(id)) throw new Error(`The input method "${id}" is already added.`);
      const entry = { method, enabled: options.enabled !== false };
      methods.set(id, entry);
      return () => {
        if (methods.get(id) === entry) methods.delete(id);
      };
    },
    enable: (id) => set(id, true),
    disable: (id) => set(id, false),
    isEnabled: (id) => methods.get(id)?.enabled === true,
  };
}
