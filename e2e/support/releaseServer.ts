// A release server on 127.0.0.1 for the self-update tests: minisign key pairs made with the real
// minisign tool, signed releases, the manifest that names them, and throw-away copies of the
// executable for a window to replace.
import { execFileSync } from "node:child_process";
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { executable } from "./desktop";

export interface KeyPair {
  pub: string;
  sec: string;
}

export const platformKey = `linux-${{ x64: "x86_64", arm64: "aarch64", arm: "armv7", ia32: "i686" }[process.arch as string] ?? "unknown"}`;

export class ReleaseServer {
  readonly served = new Map<string, Buffer>();
  readonly requested: string[] = [];
  base = "";
  private server?: Server;
  private copies = 0;

  private constructor(readonly work: string) {}

  static async start(prefix: string): Promise<ReleaseServer> {
    const releases = new ReleaseServer(mkdtempSync(join(tmpdir(), prefix)));
    releases.server = createServer((request, response) => {
      releases.requested.push(request.url ?? "");
      const body = releases.served.get(request.url ?? "");
      if (!body) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "content-length": body.length }).end(body);
    });
    await new Promise<void>((resolve) => releases.server!.listen(0, "127.0.0.1", resolve));
    releases.base = `http://127.0.0.1:${(releases.server.address() as AddressInfo).port}`;
    return releases;
  }

  get manifestUrl() {
    return `${this.base}/updates/latest.json`;
  }

  keyPair(name: string): KeyPair {
    const pub = join(this.work, `${name}.pub`);
    const sec = join(this.work, `${name}.key`);
    execFileSync("minisign", ["-G", "-W", "-p", pub, "-s", sec], { stdio: "ignore" });
    return { pub, sec };
  }

  // The public key as the host takes it: the base64 of the whole key file.
  publicKeySetting(keys: KeyPair) {
    return readFileSync(keys.pub).toString("base64");
  }

  // Serves bytes signed with signer as the release version, and the manifest that names them.
  publish(version: string, bytes: Buffer, signer: { sec: string }) {
    const file = join(this.work, `orbisk-studio-${version}`);
    writeFileSync(file, bytes);
    execFileSync("minisign", ["-S", "-W", "-s", signer.sec, "-m", file], { stdio: "ignore" });
    this.served.set(`/dl/orbisk-studio-${version}`, bytes);
    const manifest = {
      version,
      notes: `Release ${version}`,
      pub_date: "2026-03-01T09:00:00Z",
      platforms: {
        [platformKey]: {
          url: `${this.base}/dl/orbisk-studio-${version}`,
          signature: readFileSync(`${file}.minisig`).toString("base64"),
        },
      },
    };
    this.served.set("/updates/latest.json", Buffer.from(JSON.stringify(manifest)));
  }

  // A fresh copy of the executable in its own folder, for a window that may replace it.
  installCopy(): string {
    this.copies += 1;
    const folder = join(this.work, `app-${this.copies}`);
    mkdirSync(folder);
    const installed = join(folder, "orbisk-studio");
    copyFileSync(executable, installed);
    chmodSync(installed, 0o755);
    return installed;
  }

  close() {
    this.server?.close();
    rmSync(this.work, { recursive: true, force: true });
  }
}
