// A hotspot's 3D model: the editor's model viewer, fetched the first time one is shown.
import { ModelAssetViewer } from "../model-viewer";

export function ModelView({ source, name, compact }: { source: string; name: string; compact?: boolean }) {
  return <ModelAssetViewer source={source} name={name} compact={compact} className="content-model-view" />;
}
