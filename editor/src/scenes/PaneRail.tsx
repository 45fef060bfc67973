// A collapsed pane: one button that expands it again.
export function PaneRail({ label, icon, onExpand }: { label: string; icon: JSX.Element; onExpand: () => void }) {
  return (
    <div className="pane-rail">
      <button type="button" className="icon-button" aria-label={label} title={label} onClick={onExpand}>
        {icon}
      </button>
    </div>
  );
}
