// The desktop window's picture work: JPEG panoramas already on disk are made into their full, light and
// preview versions and scene thumbnails by the host (`make_panorama_pictures`), several at once, from
// the files themselves, and the stand-in rooms of scenes without a panorama are drawn there too
// (`make_placeholder_panoramas`). Whatever the host cannot make is left to the page's canvas.
import type { ShellBridge } from "../shell/host";

export interface HostVersion {
  path: string;
  width: number;
  height: number;
  sizeBytes: number;
}

export interface HostPictureRequest {
  relativePath: string;
  sizeBytes?: number;
  yaw: number;
  pitch: number;
  variants: boolean;
  thumbnail: boolean;
}

export interface HostPicture {
  relativePath: string;
  width?: number;
  height?: number;
  full?: HostVersion;
  light?: HostVersion;
  preview?: HostVersion;
  /** JPEG data address of the 320 x 180 thumbnail. */
  thumbnail?: string;
  error?: string;
}

export interface HostRoomRequest {
  name: string;
  category: string;
  yaw: number;
  pitch: number;
  variants: boolean;
  thumbnail: boolean;
}

/** A stand-in room the host drew: the picture itself and, as asked, its lighter versions and thumbnail. */
export interface HostRoom extends Partial<HostVersion> {
  light?: HostVersion;
  preview?: HostVersion;
  thumbnail?: string;
  error?: string;
}

export interface HostPictureMaker {
  make(pictures: HostPictureRequest[], onProgress?: (done: number, total: number) => void): Promise<HostPicture[]>;
  rooms(rooms: HostRoomRequest[]): Promise<HostRoom[]>;
  /** Removes the host's folders of versions once the package has been written from them. */
  discard(): Promise<void>;
}

export function hostPictureMaker(bridge: ShellBridge, projectPath: string): HostPictureMaker {
  const folders: string[] = [];
  return {
    async make(pictures, onProgress) {
      if (pictures.length === 0) return [];
      const answer = (await bridge.invoke(
        "make_panorama_pictures",
        { request: { projectPath, pictures } },
        { onProgress: (p) => onProgress?.(p.done, p.total) },
      )) as { outputDir: string; pictures: HostPicture[] };
      folders.push(answer.outputDir);
      return answer.pictures;
    },
    async rooms(rooms) {
      if (rooms.length === 0) return [];
      const answer = (await bridge.invoke("make_placeholder_panoramas", { request: { rooms } })) as { outputDir: string; rooms: HostRoom[] };
      folders.push(answer.outputDir);
      return answer.rooms;
    },
    async discard() {
      for (const outputDir of folders.splice(0)) {
        try {
          await bridge.invoke("discard_panorama_pictures", { request: { outputDir } });
        } catch {
          // A folder left in the temporary folder is removed with it.
        }
      }
    },
  };
}
