// The file input behind an import button: out of sight and out of the tab order; the button opens it
// through the ref, and it hands over what was chosen, ready to be chosen again.
import { forwardRef } from "react";

export interface HiddenFileInputProps {
  /** Names the input, so that a test can find it. */
  input: string;
  accept?: string;
  multiple?: boolean;
  onFiles: (files: File[]) => void;
}

export const HiddenFileInput = forwardRef<HTMLInputElement, HiddenFileInputProps>(function HiddenFileInput({ input, accept, multiple, onFiles }, ref) {
  return (
    <input
      ref={ref}
      type="file"
      multiple={multiple}
      accept={accept}
      className="visually-hidden"
      tabIndex={-1}
      aria-hidden="true"
      data-input={input}
      onChange={(event) => {
        const files = Array.from(event.currentTarget.files ?? []);
        event.currentTarget.value = "";
        onFiles(files);
      }}
    />
  );
});
