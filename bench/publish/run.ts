// Publishes the files of a folder to a running publishing service with the editor's own upload
// code: each file hashed and sent as a stream from disk, as the desktop app reads assets.
import { openAsBlob } from "node:fs";
import { join } from "node:path";
import { PublishClient } from "../../editor/src/publish/client";
import { hashFiles, sendAndPublish, type PublishFile } from "../../editor/src/publish/upload";

const [service, folder, ...names] = process.argv.slice(2);
const client = new PublishClient(service);
const status = await client.status();
const created = await client.createTour("Bench tour", "bench-tour", "0".repeat(32));
const record = { server: service, ...created };
const files: PublishFile[] = names.map((name) => ({
  path: name === "index.html" ? name : `assets/${name}`,
  displayName: name,
  open: () => openAsBlob(join(folder, name)),
}));
const hashed = await hashFiles(files, status.limits!, () => {});
const result = await sendAndPublish(client, record, "Bench tour", hashed, () => {});
if (result.status !== "live") throw new Error(`the tour is ${result.status}`);
