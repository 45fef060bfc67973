// A minimal state holder that React reads through useSyncExternalStore.
export class Observable<T> {
  private listeners = new Set<() => void>();

  constructor(protected state: T) {}

  getState = (): T => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  protected setState(next: T): void {
    if (next === this.state) return;
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }
}
