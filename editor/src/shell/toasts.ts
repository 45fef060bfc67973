// The notifier: every report comes here with its tone; all but the quiet ones become toasts.
import { Observable } from "./observable";
import { toastLifetime, type NoticeTone, type Toast, type ToastTone } from "./notify";

export class Notifier extends Observable<readonly Toast[]> {
  private counter = 0;
  private timers = new Map<string, ReturnType<typeof setTimeout>>();
  // The last report, shown or not (progress notices such as "Saving project...").
  lastMessage = "";

  constructor() {
    super([]);
  }

  notify = (message: string, tone: NoticeTone): void => {
    this.lastMessage = message;
    if (tone !== "quiet") this.toast(message, tone);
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
