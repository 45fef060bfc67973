export interface ServiceFault {
  route?: "status" | "create" | "tour" | "offline" | "check" | "upload" | "publish" | "page";
  kind: "500" | "drop" | "410" | "403" | "cors" | "echo" | "hold";
  times?: number;
}

export interface LoggedRequest {
  time: string;
  method: string;
  path: string;
  status: number;
  route?: string | null;
}

export interface PublishService {
  url: string;
  dataDir: string;
  limits: { maxFileBytes: number; maxTourBytes: number };
  log: LoggedRequest[];
  faults: ServiceFault[];
  tours: Map<string, { tourId: string; slug: string; url: string; status: string; files: { path: string; sha256: string; size: number }[]; installId: string; title: string }>;
  setStatus(publishing: boolean, message?: string): void;
  /** Lets every request held by a "hold" fault go on. */
  release(): void;
  markGone(tourId: string): void;
  close(): Promise<void>;
}

export function startPublishService(options?: {
  port?: number;
  dataDir?: string;
  limits?: Partial<{ maxFileBytes: number; maxTourBytes: number }>;
  origins?: string[];
}): Promise<PublishService>;
