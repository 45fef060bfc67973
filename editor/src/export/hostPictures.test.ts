import { describe, expect, it } from "vitest";
import { newProject, type Asset, type TourProject } from "../../../model";
import type { PictureWork } from "./canvasPictures";
import type { HostPicture, HostPictureMaker, HostPictureRequest, HostRoom, HostRoomRequest } from "./hostPictures";
import { prepareOutput } from "./prepare";

type Fake = { width: number; height: number; close(): void };

// The page's picture work, recording what it was asked to decode.
function pageWork(decoded: string[]): PictureWork<Fake> {
  return {
    async decodePicture(address) {
      decoded.push(address);
      return { width: 8000, height: 4000, close: () => undefined };
    },
    resizedJpeg: (_p, width) => `data:image/jpeg;base64,page${width}`,
    panoramaThumbnail: () => "data:image/jpeg;base64,pagethumb",
    pictureThumbnail: () => "data:image/jpeg;base64,pagecover",
    placeholderJpeg: (scene) => {
      decoded.push(`room:${scene.name}`);
      return "data:image/jpeg;base64,room";
    },
  };
}

function fakeHost(
  answer: (r: HostPictureRequest) => HostPicture,
  asked: HostPictureRequest[],
  room: (r: HostRoomRequest, i: number) => HostRoom = () => ({ error: "no rooms here" }),
  askedRooms: HostRoomRequest[] = [],
): HostPictureMaker {
  return {
    async make(pictures) {
      asked.push(...pictures);
      return pictures.map(answer);
    },
    async rooms(rooms) {
      askedRooms.push(...rooms);
      return rooms.map(room);
    },
    async discard() {},
  };
}

function project(): TourProject {
  const p = newProject("Rooms");
  const onDisk = (id: string, extra: Partial<Asset> = {}): Asset => ({
    id, name: `${id}.jpg`, kind: "panorama", relativePath: `assets/${id}.jpg`, mimeType: "image/jpeg",
    filePath: `/projects/rooms/assets/${id}.jpg`, objectUrl: `orbisk-file://${id}`, sizeBytes: 5_000_000, ...extra,
  });
  p.assets = [onDisk("hall"), onDisk("loft", { name: "loft.png", relativePath: "assets/loft.png", mimeType: "image/png" })];
  const scene = (id: string, panoramaAssetId: string, yaw = 0) => ({ id, name: id, panoramaAssetId, hotspots: [], initialView: { yaw, pitch: 10, fov: 75 } });
  p.scenes = [scene("s1", "hall", 30), scene("s2", "hall", 120), scene("s3", "loft")];
  return p;
}

const version = (path: string, width: number) => ({ path, width, height: width / 2, sizeBytes: width * 10 });

describe("prepare step with the desktop host", () => {
  it("takes the host's versions and thumbnails for JPEG files and leaves the rest to the page", async () => {
    const asked: HostPictureRequest[] = [];
    const decoded: string[] = [];
    const host = fakeHost(
      (r) => ({ relativePath: r.relativePath, width: 8000, height: 4000, thumbnail: `data:image/jpeg;base64,host${r.yaw}`,
        ...(r.variants ? { full: version("/tmp/p/0-full.jpg", 6144), light: version("/tmp/p/0-light.jpg", 4096), preview: version("/tmp/p/0-preview.jpg", 1024) } : {}) }),
      asked,
    );
    const out = await prepareOutput(project(), { optimiseImages: true, pictures: pageWork(decoded), host });
    expect(asked).toEqual([
      { relativePath: "assets/hall.jpg", sizeBytes: 5_000_000, yaw: 30, pitch: 10, variants: true, thumbnail: true },
      { relativePath: "assets/hall.jpg", yaw: 120, pitch: 10, variants: false, thumbnail: true },
    ]);
    const byId = new Map(out.project.assets.map((a) => [a.id, a]));
    expect(byId.get("hall")).toMatchObject({ name: "hall.jpg", filePath: "/tmp/p/0-full.jpg", sizeBytes: 61440 });
    expect(byId.get("hall")).not.toHaveProperty("objectUrl");
    expect(byId.get("hall-light")).toMatchObject({ name: "hall-light.jpg", relativePath: "assets/hall-light.jpg", filePath: "/tmp/p/0-light.jpg", sizeBytes: 40960 });
    expect(byId.get("hall-preview")).not.toHaveProperty("dataUrl");
    expect(out.panoramaVariants.hall).toEqual({ light: "hall-light", preview: "hall-preview" });
    expect(out.sceneThumbnails).toMatchObject({ s1: "data:image/jpeg;base64,host30", s2: "data:image/jpeg;base64,host120", s3: "data:image/jpeg;base64,pagethumb" });
    // Only the PNG went through the page: once for its versions, once for its thumbnail.
    expect(decoded).toEqual(["orbisk-file://loft", "data:image/jpeg;base64,page6144"]);
    expect(out.panoramaVariants.loft).toEqual({ light: "loft-light", preview: "loft-preview" });
  });

  it("falls back to the page for a picture the host could not make, or when the host fails", async () => {
    for (const host of [
      fakeHost((r) => ({ relativePath: r.relativePath, error: "Could not decode image: bad (assets/hall.jpg)" }), []),
      {
        make: () => Promise.reject(new Error("Unknown command")),
        rooms: () => Promise.reject(new Error("Unknown command")),
        discard: async () => {},
      } satisfies HostPictureMaker,
    ]) {
      const decoded: string[] = [];
      const out = await prepareOutput(project(), { optimiseImages: true, pictures: pageWork(decoded), host });
      expect(decoded).toContain("orbisk-file://hall");
      expect(out.panoramaVariants.hall).toEqual({ light: "hall-light", preview: "hall-preview" });
      expect(out.project.assets.find((a) => a.id === "hall")?.dataUrl).toBe("data:image/jpeg;base64,page6144");
      expect(out.sceneThumbnails.s1).toBe("data:image/jpeg;base64,pagethumb");
    }
  });

  it("has the host draw the stand-in rooms under the page's names, and draws them on the page when the host cannot", async () => {
    const withRooms = () => {
      const p = project();
      p.scenes.push(
        { id: "s4", name: "Shop", category: "Retail", panoramaAssetId: "gone", hotspots: [], initialView: { yaw: 45, pitch: 0, fov: 75 } },
        { id: "s5", name: "", panoramaAssetId: "gone", hotspots: [] },
      );
      return p;
    };
    const drawn = (r: HostRoomRequest, i: number): HostRoom => ({
      ...version(`/tmp/r/${i}-room.jpg`, 2048), preview: version(`/tmp/r/${i}-room-preview.jpg`, 1024), thumbnail: `data:image/jpeg;base64,room${r.yaw}`,
    });
    const askedRooms: HostRoomRequest[] = [];
    const decoded: string[] = [];
    const answer = (r: HostPictureRequest): HostPicture => ({ relativePath: r.relativePath, error: "skip" });
    const out = await prepareOutput(withRooms(), { optimiseImages: true, pictures: pageWork(decoded), host: fakeHost(answer, [], drawn, askedRooms) });
    expect(askedRooms).toEqual([
      { name: "Shop", category: "Retail", yaw: 45, pitch: 0, variants: true, thumbnail: true },
      { name: "", category: "", yaw: 0, pitch: 0, variants: true, thumbnail: true },
    ]);
    const byId = new Map(out.project.assets.map((a) => [a.id, a]));
    expect(byId.get("asset-panorama-generated-s4")).toEqual({
      id: "asset-panorama-generated-s4", name: "Shop (generated).jpg", kind: "panorama", relativePath: "assets/asset-panorama-generated-s4.jpg",
      mimeType: "image/jpeg", filePath: "/tmp/r/0-room.jpg", sizeBytes: 20480,
    });
    expect(byId.get("asset-panorama-generated-s5")?.name).toBe("Scene (generated).jpg");
    expect(byId.get("asset-panorama-generated-s4-preview")).toMatchObject({ filePath: "/tmp/r/0-room-preview.jpg", sizeBytes: 10240 });
    expect(out.panoramaVariants["asset-panorama-generated-s4"]).toEqual({ preview: "asset-panorama-generated-s4-preview" });
    expect(out.sceneThumbnails.s4).toBe("data:image/jpeg;base64,room45");
    expect(decoded.filter((d) => d.startsWith("room:"))).toEqual([]);

    // One room the host could not draw, then a host without the command: those rooms come from the page.
    for (const room of [(r: HostRoomRequest, i: number) => (i === 0 ? { error: "Could not draw" } : drawn(r, i)), () => { throw new Error("Unknown command"); }]) {
      const pageDecoded: string[] = [];
      const fallback = await prepareOutput(withRooms(), { optimiseImages: false, pictures: pageWork(pageDecoded), host: fakeHost(answer, [], room) });
      const shop = fallback.project.assets.find((a) => a.id === "asset-panorama-generated-s4")!;
      expect(shop).toMatchObject({ name: "Shop (generated).jpg", dataUrl: "data:image/jpeg;base64,room", sizeBytes: 3 });
      expect(shop).not.toHaveProperty("filePath");
      expect(pageDecoded).toContain("room:Shop");
      expect(fallback.sceneThumbnails.s4).toBe("data:image/jpeg;base64,pagethumb");
    }
  });
});
