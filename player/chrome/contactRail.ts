// The contact rail: a slim bar of business buttons on one side (home, call, WhatsApp, e-mail, location,
// website, gallery, brochure), built once when the project enables it and at least one entry results.
import type { Asset, Contact, Hotspot } from "../../model";
import { contactLinkFor, isVideoPanorama } from "../../model";
import { FileText, Globe, House, Images, Mail, MapPin, MessageCircle, Phone, type IconNode } from "lucide";
import { el, icon } from "./dom";

export interface RailEntry {
  kind: string;
  title: string;
  icon: IconNode;
  href?: string;
  action?: () => void;
}

export interface RailDeps {
  contact: Partial<Contact>;
  startSceneId: string | undefined;
  assetById(id: string | undefined): Asset | undefined;
  activeSceneId(): string | null;
  openScene(id: string): void;
  toast(text: string): void;
  showPanel(hotspot: Hotspot): void;
}

const CHANNELS: ReadonlyArray<[keyof Contact & ("phone" | "whatsapp" | "email" | "location" | "website"), string, IconNode]> = [
  ["phone", "Call", Phone],
  ["whatsapp", "WhatsApp", MessageCircle],
  ["email", "Email", Mail],
  ["location", "Location", MapPin],
  ["website", "Website", Globe],
];

function synthetic(fields: Partial<Hotspot>): Hotspot {
  return { type: "image", label: "", position: { yaw: 0, pitch: 0 }, ...fields } as Hotspot;
}

export function railEntries(deps: RailDeps): RailEntry[] {
  const { contact } = deps;
  const entries: RailEntry[] = [];
  if (contact.home !== false && deps.startSceneId) {
    const start = deps.startSceneId;
    entries.push({
      kind: "home",
      title: "Home",
      icon: House,
      action: () => (deps.activeSceneId() === start ? deps.toast("You are at the start") : deps.openScene(start)),
    });
  }
  for (const [channel, title, glyph] of CHANNELS) {
    const href = contactLinkFor(contact, channel);
    if (href) entries.push({ kind: channel, title, icon: glyph, href });
  }
  const pictures = (Array.isArray(contact.galleryAssetIds) ? contact.galleryAssetIds : [])
    .map((id) => deps.assetById(id))
    // Pictures only: a video panorama would show as a broken image in the gallery.
    .filter((a): a is Asset => a !== undefined && (a.kind === "image" || (a.kind === "panorama" && !isVideoPanorama(a))));
  if (pictures.length > 0) {
    const hotspot = synthetic({
      id: "contact-gallery", label: "Gallery", title: "Gallery",
      description: pictures.length === 1 ? "1 photo" : `${pictures.length} photos`,
      assetId: pictures[0].id, gallery: pictures.slice(1).map((a) => ({ assetId: a.id, caption: "" })), popupSize: "large",
    });
    entries.push({ kind: "gallery", title: "Gallery", icon: Images, action: () => deps.showPanel(hotspot) });
  }
  const brochure = deps.assetById(contact.brochureAssetId);
  if (brochure?.kind === "document") {
    const name = typeof brochure.name === "string" ? brochure.name.replace(/\.[^./\\]+$/, "").trim() : "";
    const hotspot = synthetic({
      id: "contact-brochure", type: "document", label: "Brochure", title: name || "Brochure", description: "Brochure",
      assetId: brochure.id, popupSize: "large",
    });
    entries.push({ kind: "brochure", title: "Brochure", icon: FileText, action: () => deps.showPanel(hotspot) });
  }
  return entries;
}

export function buildContactRail(entries: readonly RailEntry[], side: "left" | "right", belowMap: boolean): HTMLElement {
  const rail = el("nav", `contact-rail ${side}${belowMap ? " below-map" : ""}`);
  rail.setAttribute("aria-label", "Contact");
  entries.forEach((entry, index) => {
    let item: HTMLAnchorElement | HTMLButtonElement;
    if (entry.href) {
      const link = el("a");
      link.href = entry.href;
      if (/^https?:/i.test(entry.href)) {
        link.target = "_blank";
        link.rel = "noopener";
      }
      item = link;
    } else {
      const action = el("button");
      action.type = "button";
      action.addEventListener("click", () => entry.action?.());
      item = action;
    }
    item.className = `contact-rail-item ${entry.kind}`;
    item.setAttribute("aria-label", entry.title);
    item.style.setProperty("--rail-delay", `${index * 60}ms`);
    item.innerHTML = icon(entry.icon);
    item.append(el("span", "contact-rail-label", entry.title));
    rail.append(item);
  });
  return rail;
}
