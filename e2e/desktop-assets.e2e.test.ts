import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDesktopApp, type DesktopApp } from "./support/desktop";
import { fetchLocal, loadPicture, pngRow, type Rgb } from "./support/pageMedia";

type Imported = { absolutePath: string; relativePath: string; sizeBytes: number };

const green: Rgb = [10, 200, 30];
const pink: Rgb = [250, 20, 120];

// Three seconds of video: red, then blue, then green, one second each, with enough grain to make the
// file a few megabytes, so that the player has to fetch the part it seeks to.
function makeVideo(path: string) {
  const colour = (c: string) => ["-f", "lavfi", "-i", `color=c=${c}:s=640x320:r=10:d=1`];
  execFileSync("ffmpeg", [
    ...["-v", "error", "-y"],
    ...colour("0xe00000"),
    ...colour("0x0000e0"),
    ...colour("0x00e000"),
    ...["-filter_complex", "[0][1][2]concat=n=3:v=1:a=0,noise=alls=12:allf=t"],
    ...["-c:v", "libvpx", "-g", "5", "-b:v", "8M", "-minrate", "8M", "-maxrate", "8M", path],
  ]);
}

type SeekOutcome = { ok: true; currentTime: number; duration: number; pixel: number[] } | { ok: false; error: string };

// Plays nothing: loads the video, seeks to `time` and reads the frame's middle pixel.
function seekVideo(app: DesktopApp, path: string, time: number): Promise<SeekOutcome> {
  return app.page.executeAsync<SeekOutcome>(
    `const [path, time, done] = arguments;
     const video = document.createElement("video");
     video.crossOrigin = "anonymous";
     video.muted = true;
     video.preload = "metadata";
     const timer = setTimeout(() => done({ ok: false, error: "timed out, readyState " + video.readyState }), 30000);
     video.onerror = () => { clearTimeout(timer); done({ ok: false, error: "the video did not load: " + (video.error && video.error.code + " " + video.error.message) }); };
     video.onloadedmetadata = () => {
       video.onseeked = () => {
         // A frame decoded after the seek; wait one more callback so the canvas gets it.
         requestAnimationFrame(() => {
           clearTimeout(timer);
           try {
             const canvas = document.createElement("canvas");
             canvas.width = video.videoWidth;
             canvas.height = video.videoHeight;
             const context = canvas.getContext("2d");
             context.drawImage(video, 0, 0);
             const pixel = Array.from(context.getImageData(canvas.width / 2, canvas.height / 2, 1, 1).data);
             done({ ok: true, currentTime: video.currentTime, duration: video.duration, pixel });
           } catch (error) {
             done({ ok: false, error: String(error) });
           }
         });
       };
       video.currentTime = time;
     };
     video.src = window.__SHELL__.convertFileSrc(path);`,
    [path, time],
  );
}

describe("desktop window: project assets through the file-address scheme", () => {
  let app: DesktopApp;
  let projectFile: string;

  beforeAll(async () => {
    app = await startDesktopApp();
    projectFile = await app.invokeOk<string>("create_project_folder", { name: "Asset Tour" });
  });
  afterAll(async () => {
    // The window's processes may still be writing their caches into the home folder as it goes.
    await app?.close().catch(() => rmSync(app.home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }));
  });

  const importFile = (fileName: string, bytes: Buffer) =>
    app.invokeOk<Imported>("save_imported_asset", {
      request: { projectPath: projectFile, fileName, base64Contents: bytes.toString("base64") },
    });

  it("shows an imported picture right after the import, pixel for pixel", async () => {
    const png = pngRow([green, pink]);
    const asset = await importFile("Lobby view (1).PNG", png);
    expect(asset).toEqual({
      absolutePath: join(dirname(projectFile), "assets", "Lobby_view__1_.PNG"),
      relativePath: "assets/Lobby_view__1_.PNG",
      sizeBytes: png.length,
    });
    expect(readFileSync(asset.absolutePath).equals(png)).toBe(true);

    const picture = await loadPicture(app, asset.absolutePath);
    expect(picture).toEqual({ ok: true, width: 2, height: 1, pixels: [...green, 255, ...pink, 255] });

    const whole = await fetchLocal(app, asset.absolutePath);
    expect(whole).toMatchObject({ ok: true, status: 200, contentType: "image/png", contentRange: null });
    expect(whole.ok && Buffer.from(whole.bytes).equals(png)).toBe(true);

    const part = await fetchLocal(app, asset.absolutePath, "bytes=1-4");
    expect(part).toEqual({
      ok: true,
      status: 206,
      contentType: "image/png",
      contentRange: `bytes 1-4/${png.length}`,
      bytes: [...png.subarray(1, 5)],
    });
    expect(await fetchLocal(app, asset.absolutePath, `bytes=${png.length}-`)).toMatchObject({ ok: true, status: 416 });
  });

  it("seeks in an imported video panorama", async () => {
    const source = join(app.home, "clip.webm");
    makeVideo(source);
    const asset = await importFile("clip.webm", readFileSync(source));

    for (const [time, channel] of [
      [2.5, 1], // green
      [0.5, 0], // red
      [1.5, 2], // blue
    ] as const) {
      const seek = await seekVideo(app, asset.absolutePath, time);
      if (!seek.ok) throw new Error(seek.error);
      expect(seek.duration).toBeCloseTo(3, 0);
      expect(seek.currentTime).toBeCloseTo(time, 1);
      const dominant = seek.pixel.slice(0, 3).indexOf(Math.max(...seek.pixel.slice(0, 3)));
      expect(dominant, `pixel ${seek.pixel} at ${time}s`).toBe(channel);
    }

    const head = await fetchLocal(app, asset.absolutePath, "bytes=0-99");
    expect(head).toMatchObject({ ok: true, status: 206, contentType: "video/webm" });
  });

  it("refuses every file outside the scope, however it is reached", async () => {
    const secret = join(app.home, "secret.png");
    writeFileSync(secret, pngRow([pink]));
    const assets = join(dirname(projectFile), "assets");
    symlinkSync(secret, join(assets, "leak.png"));

    for (const path of [
      secret,
      join(assets, "leak.png"),
      `${assets}/../../../../../secret.png`,
      "/etc/passwd",
    ]) {
      expect(await loadPicture(app, path), path).toEqual({ ok: false, error: "the picture did not load" });
      const fetched = await fetchLocal(app, path);
      expect(fetched.ok ? fetched.status : 0, path).not.toBe(200);
    }
    expect(await fetchLocal(app, secret)).toMatchObject({ ok: true, status: 403, bytes: [] });
    // Audio and video take another road to the file; it is closed just the same.
    const secretVideo = join(app.home, "secret.webm");
    makeVideo(secretVideo);
    symlinkSync(secretVideo, join(assets, "leak.webm"));
    for (const path of [secretVideo, join(assets, "leak.webm")]) {
      expect(await seekVideo(app, path, 0.5), path).toMatchObject({ ok: false });
    }
    expect(await fetchLocal(app, join(assets, "missing.png"))).toMatchObject({ ok: true, status: 404 });
  });

  it("opens a project's files to the page once the project is loaded", async () => {
    // A project put on disk by another copy of the application: nothing of it is allowed yet.
    const folder = join(app.projectsRoot, "harbour");
    const picture = join(folder, "assets", "quay.png");
    mkdirSync(dirname(picture), { recursive: true });
    writeFileSync(join(folder, "project.json"), '{"name":"Harbour"}');
    writeFileSync(picture, pngRow([pink, green]));
    expect(await loadPicture(app, picture)).toMatchObject({ ok: false });

    const loaded = await app.invokeOk<{ path: string; contents: string }>("load_project_file", {
      path: join(folder, "project.json"),
    });
    expect(loaded.contents).toBe('{"name":"Harbour"}');
    expect(await loadPicture(app, picture)).toEqual({ ok: true, width: 2, height: 1, pixels: [...pink, 255, ...green, 255] });
  });
});
