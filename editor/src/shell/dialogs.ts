// The shell's modal dialogs as promises. Requests queue up, so a dialog asked for while another
// is open is shown once the first is answered.
import { Observable } from "./observable";

export type DialogTone = "default" | "danger";

export interface ConfirmOptions {
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  tone?: DialogTone;
}

export interface PromptOptions {
  title: string;
  message?: string;
  label: string;
  defaultValue?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  validate?: (value: string) => string | null | undefined;
}

export type CloseChoice = "cancel" | "discard" | "save";

export type DialogRequest =
  // answer(null): dismissed with Escape or the backdrop, which is neither button.
  | { kind: "confirm"; id: number; options: Required<Omit<ConfirmOptions, "tone">> & { tone: DialogTone }; answer(yes: boolean | null): void }
  | { kind: "prompt"; id: number; options: PromptOptions & { confirmLabel: string; cancelLabel: string; defaultValue: string }; answer(value: string | null): void }
  | { kind: "close"; id: number; answer(choice: CloseChoice): void };

// The prompt's answer: the trimmed text, or the trimmed default when the text is blank.
export function promptValue(text: string, defaultValue: string): string {
  return text.trim() || defaultValue.trim();
}

export function promptProblem(options: PromptOptions, text: string): string | null {
  return options.validate?.(promptValue(text, options.defaultValue ?? "")) || null;
}

type DistributiveOmit<T, K extends PropertyKey> = T extends unknown ? Omit<T, K> : never;

export class DialogController extends Observable<readonly DialogRequest[]> {
  private counter = 0;

  constructor() {
    super([]);
  }

  get current(): DialogRequest | undefined {
    return this.state[0];
  }

  confirm(options: ConfirmOptions): Promise<boolean> {
    return this.choose(options).then((choice) => choice === "confirm");
  }

  // For questions whose cancel button is itself a choice ("Keep scenes"): dismissing the dialog
  // is told apart from choosing that button.
  choose(options: ConfirmOptions): Promise<"confirm" | "cancel" | "dismiss"> {
    return new Promise((resolve) =>
      this.push({
        kind: "confirm",
        options: { confirmLabel: "Confirm", cancelLabel: "Cancel", tone: "default", ...options },
        answer: (yes: boolean | null) => resolve(yes === null ? "dismiss" : yes ? "confirm" : "cancel"),
      }),
    );
  }

  prompt(options: PromptOptions): Promise<string | null> {
    return new Promise((resolve) =>
      this.push({
        kind: "prompt",
        options: { confirmLabel: "Create", cancelLabel: "Cancel", defaultValue: "", ...options },
        answer: resolve,
      }),
    );
  }

  private closing: Promise<CloseChoice> | null = null;

  // One close dialog at a time: a second close request while it is open gets the same answer.
  askClose(): Promise<CloseChoice> {
    if (!this.closing) {
      this.closing = new Promise<CloseChoice>((resolve) => this.push({ kind: "close", answer: resolve })).finally(
        () => (this.closing = null),
      );
    }
    return this.closing;
  }

  private push(request: DistributiveOmit<DialogRequest, "id">): void {
    this.counter += 1;
    const id = this.counter;
    const answer = request.answer as (value: never) => void;
    const entry = {
      ...request,
      id,
      answer: (value: never) => {
        this.setState(this.state.filter((item) => item.id !== id));
        answer(value);
      },
    } as DialogRequest;
    this.setState([...this.state, entry]);
  }
}
