import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ShellBridge } from "../shell/host";
import { CHUNK_BYTES, fileSource, importMedia } from "./mediaImport";

// A loopback stand-in for the window's import address: keeps what each chunk posted, refuses
// offsets listed in `refuse` with the host's text.
const posted: { path: string; bytes: Buffer }[] = [];
const refuse = new Set<string>();
let server: Server;
let address = "";

beforeAll(async () => {
  server = createServer((request, response) => {
    const parts: Buffer[] = [];
    request.on("data", (part: Buffer) => parts.push(part));
    request.on("end", () => {
      posted.push({ path: request.url ?? "", bytes: Buffer.concat(parts) });
      const offset = (request.url ?? "").split("/").pop() ?? "";
      if (refuse.has(offset)) response.writeHead(409).end("Invalid asset: This import chunk is out of order");
      else response.writeHead(200).end("0");
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  address = `http://127.0.0.1:${(server.address() as AddressInfo).port}/import-abc`;
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

function desktopBridge(calls: string[], dropped: Record<string, string> = {}): ShellBridge {
  return {
    invoke: async (command: string, args?: { request?: { fileName?: string; sourcePath?: string } }) => {
      calls.push(command);
      if (command === "find_dropped_file") return { sourcePath: dropped[args?.request?.fileName ?? ""] ?? null };
      if (command === "import_asset_from_path") return { relativePath: "assets/x.bin", absolutePath: "/p/assets/x.bin", sizeBytes: 9, from: args?.request?.sourcePath };
      if (command === "begin_asset_import") return { importId: "import-abc", uploadAddress: address };
      if (command === "finish_asset_import") return { relativePath: "assets/x.bin", absolutePath: "/p/assets/x.bin", sizeBytes: 9 };
      return null;
    },
    convertFileSrc: (path: string) => `orbisk-asset://localhost${path}`,
  } as unknown as ShellBridge;
}

describe("media import over the host's import address", () => {
  it("posts raw chunks at their offsets, reports bytes, and cancels when a chunk is refused", async () => {
    const bytes = new Uint8Array(2 * CHUNK_BYTES + 123).map((_, i) => (i * 131) & 255);
    const file = new File([bytes], "big.bin");
    const calls: string[] = [];
    const progress: number[] = [];
    posted.length = 0;
    const target = { bridge: desktopBridge(calls), projectPath: "/p/project.json", hasProjectFolder: true };
    const media = await importMedia(fileSource(file), "x.bin", { ...target, onBytes: (done) => progress.push(done) });

    expect(media).toMatchObject({ relativePath: "assets/x.bin", filePath: "/p/assets/x.bin" });
    expect(calls).toEqual(["find_dropped_file", "begin_asset_import", "finish_asset_import"]);
    expect(posted.map((p) => p.path)).toEqual(["/import-abc/0", `/import-abc/${CHUNK_BYTES}`, `/import-abc/${2 * CHUNK_BYTES}`]);
    expect(Buffer.concat(posted.map((p) => p.bytes)).equals(Buffer.from(bytes))).toBe(true);
    expect(progress).toEqual([CHUNK_BYTES, 2 * CHUNK_BYTES, file.size]);

    calls.length = 0;
    refuse.add(String(CHUNK_BYTES));
    await expect(importMedia(fileSource(file), "x.bin", target)).rejects.toThrow("This import chunk is out of order");
    expect(calls).toEqual(["find_dropped_file", "begin_asset_import", "cancel_asset_import"]);
    refuse.clear();
  });

  it("has the host copy a file dropped on the window from its path, sending no bytes", async () => {
    const calls: string[] = [];
    posted.length = 0;
    const bridge = desktopBridge(calls, { "hall.jpg": "/home/author/Pictures/hall.jpg" });
    const media = await importMedia(fileSource(new File([new Uint8Array(64)], "hall.jpg")), "x.bin", {
      bridge,
      projectPath: "/p/project.json",
      hasProjectFolder: true,
    });
    expect(calls).toEqual(["find_dropped_file", "import_asset_from_path"]);
    expect(posted).toEqual([]);
    expect(media).toMatchObject({ relativePath: "assets/x.bin", filePath: "/p/assets/x.bin" });
  });
});
