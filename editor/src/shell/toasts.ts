// The notifier: every message an operation reports comes here; some become toasts.
import { Observable } from "./observable";
import { showsToast, toastLifetime, toneForMessage, type Toast, type ToastTone } from "./notify";

export class Notifier extends Observable<readonly Toast[]> {
  private counter = 0;
  private timers = new Map<string, ReturnType<typeof setTimeout>>();
  // The last message reported, shown or not (progress notices such as "Saving project...").
  lastMessage = "";

  constructor() {
    super([]);
  }

  notify = (message: string): void => {
    this.lastMessage = message;
    if (showsToast(message)) this.toast(message, toneForMessage(message));
  };

  toast = (message: string, tone: ToastTone = "default"): string => {
    this.counter += 1;
    const id = `toast-${this.counter}`;
    this.setState([...this.state, { id, message, tone }]);
    this.timers.set(
      id,
      setTimeout(() => this.dismiss(id), toastLifetime(tone)),
    );
    return id;
  };

  dismiss = (id: string): void => {
    const timer = this.timers.get(id);
    if (timer !== undefined) clearTimeout(timer);
    this.timers.delete(id);
    this.setState(this.state.filter((toast) => toast.id !== id));
  };
}
