// The Settings workspace: the section list on the left, the chosen section and its preview.
import { Boxes, Contact as ContactIcon, Glasses, GraduationCap, Palette, PlayCircle, Settings, Sparkles, Users, type LucideIcon } from "lucide-react";
import { useState } from "react";
import { GuidedTourCard } from "../guided/GuidedTourCard";
import { useEditor, useServices } from "../shell/EditorContext";
import { writePreference, type KeyValueStorage } from "../shell/preferences";
import type { EditorServices } from "../shell/services";
import { SECTION_STORAGE_KEY, SETTINGS_SECTIONS, sectionFromStorage, type SettingsSectionId } from "./tables";
import { ContactPreview, ContactSection } from "./ui/ContactSection";
import { GeneralSection } from "./ui/GeneralSection";
import { LookPreview, LookSection } from "./ui/LookSection";
import { TrainingSection, VrSection } from "./ui/OtherSections";
import { VisitorSection } from "./ui/VisitorSection";
import { WelcomePreview, WelcomeSection } from "./ui/WelcomeSection";
import "./settings.css";

const ICONS: Record<SettingsSectionId, LucideIcon> = {
  general: Settings,
  look: Palette,
  visitor: Users,
  contact: ContactIcon,
  welcome: Sparkles,
  guided: PlayCircle,
  vr: Glasses,
  training: GraduationCap,
};

function readSection(storage: KeyValueStorage | undefined): SettingsSectionId {
  try {
    return sectionFromStorage(storage?.getItem(SECTION_STORAGE_KEY));
  } catch {
    return "general";
  }
}

/** Opens the Settings workspace on a section (the Scenes view's guided-tour tip uses this). */
export function showSettingsSection(services: EditorServices, id: SettingsSectionId): void {
  writePreference(services.storage, SECTION_STORAGE_KEY, id);
  services.store.showWorkspace("settings");
}

function openShortcuts() {
  // The shell's key map owns the shortcuts panel; "?" is its way in.
  window.dispatchEvent(new KeyboardEvent("keydown", { key: "?", shiftKey: true, bubbles: true }));
}

export function SettingsWorkspace() {
  const services = useServices();
  const project = useEditor((state) => state.project);
  const [section, setSection] = useState<SettingsSectionId>(() => readSection(services.storage));
  const choose = (id: SettingsSectionId) => {
    setSection(id);
    writePreference(services.storage, SECTION_STORAGE_KEY, id);
  };
  const entry = SETTINGS_SECTIONS.find((item) => item.id === section)!;
  const preview =
    section === "look" ? <LookPreview project={project} /> : section === "contact" ? <ContactPreview project={project} /> : section === "welcome" && project.welcomePage.enabled ? <WelcomePreview project={project} /> : null;
  return (
    <section className="settings-workspace" aria-label="Project settings">
      <header className="settings-heading">
        <p className="eyebrow">Settings</p>
        <h1>Project setup</h1>
        <p className="workspace-description">Changes are saved with this tour project.</p>
      </header>
      <div className="settings-layout">
        <nav className="settings-nav" aria-label="Settings sections">
          <ul>
            {SETTINGS_SECTIONS.map((item) => {
              const Icon = ICONS[item.id] ?? Boxes;
              const active = item.id === section;
              return (
                <li key={item.id}>
                  <button
                    type="button"
                    className={`settings-nav-item${active ? " active" : ""}`}
                    aria-current={active ? "page" : undefined}
                    data-section={item.id}
                    onClick={() => choose(item.id)}
                  >
                    <Icon size={17} aria-hidden="true" />
                    <span className="settings-nav-text">
                      <strong>{item.label}</strong>
                      <small>{item.summary}</small>
                    </span>
                  </button>
                </li>
              );
            })}
          </ul>
        </nav>
        <div className={`settings-content${preview ? " with-preview" : ""}`}>
          <div className="settings-panel" data-section={section}>
            {entry.intro !== undefined && (
              <header className="settings-panel-head">
                <h2>{entry.label}</h2>
                <p>{entry.intro}</p>
              </header>
            )}
            {section === "general" && <GeneralSection onOpenHelp={() => services.store.showWorkspace("help")} onOpenShortcuts={openShortcuts} />}
            {section === "look" && <LookSection />}
            {section === "visitor" && <VisitorSection />}
            {section === "contact" && <ContactSection />}
            {section === "welcome" && <WelcomeSection />}
            {section === "guided" && <GuidedTourCard />}
            {section === "vr" && <VrSection />}
            {section === "training" && <TrainingSection />}
          </div>
          {preview && (
            <aside className="settings-preview" aria-label="Live preview">
              <h3 className="preview-heading">Live preview</h3>
              {preview}
            </aside>
          )}
        </div>
      </div>
    </section>
  );
}
