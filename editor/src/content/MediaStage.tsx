// What a media asset shows: its picture, a player, a 3D view or a document card; the same in the
// Content tab and in the preview over the panorama.
import { useState } from "react";
import { Box, FileText, Image as ImageIcon, Music, Video } from "lucide-react";
import type { Asset, MediaHotspotType } from "../../../model";
import { assetSource } from "../explorer/queries";
import { DocumentViewer } from "./DocumentViewer";
import { ModelView } from "./ModelView";

export const TYPE_ICONS: Record<MediaHotspotType, typeof Box> = { image: ImageIcon, video: Video, audio: Music, document: FileText, object: Box };

export interface PlaybackChoice {
  autoplay?: boolean;
  loop?: boolean;
  muted?: boolean;
}

export function MediaStage({
  type,
  asset,
  title,
  className,
  compact,
  playback,
  missingText,
  startPage,
}: {
  type: MediaHotspotType;
  asset: Asset | undefined;
  title: string;
  className: string;
  // The Content tab's small form: no document button, the short unavailable texts.
  compact?: boolean;
  playback?: PlaybackChoice;
  missingText?: string;
  startPage?: number;
}) {
  const [reading, setReading] = useState(false);
  const source = asset ? assetSource(asset) : undefined;
  const Icon = TYPE_ICONS[type];
  if (!asset || !source) {
    return (
      <div className={`${className} unavailable`}>
        <Icon size={22} aria-hidden="true" />
        <span>{missingText ?? (type === "object" ? "3D model unavailable" : "Media unavailable")}</span>
      </div>
    );
  }
  switch (type) {
    case "image":
      return (
        <div className={className}>
          <img src={source} alt={asset.name} />
        </div>
      );
    case "video":
      return (
        <div className={className}>
          <video
            // A new choice of switches starts the player again with them.
            key={`${source}-${!!playback?.autoplay}-${!!playback?.loop}-${!!playback?.muted}`}
            src={source}
            controls
            playsInline
            autoPlay={!!playback?.autoplay}
            loop={!!playback?.loop}
            muted={!!playback?.muted}
            aria-label={title}
          />
        </div>
      );
    case "audio":
      return (
        <div className={`${className} audio-card`}>
          <Music size={22} aria-hidden="true" />
          <audio src={source} controls aria-label={title} />
        </div>
      );
    case "object":
      return (
        <div className={className}>
          <ModelView source={source} name={asset.name || title} compact={compact} />
        </div>
      );
    case "document":
      return (
        <div className={`${className} document-card`}>
          <FileText size={22} aria-hidden="true" />
          <span className="document-name">{asset.name || (compact ? "Document" : title)}</span>
          {!compact && (
            <button type="button" className="button small" onClick={() => setReading(true)}>
              Open document
            </button>
          )}
          {reading && <DocumentViewer asset={asset} source={source} title={asset.name || title} startPage={startPage} onClose={() => setReading(false)} />}
        </div>
      );
  }
}
