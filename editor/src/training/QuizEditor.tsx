import { ArrowDown, ArrowUp, CircleAlert, Info, MousePointerClick, Plus, Trash2, X } from "lucide-react";
import { useState } from "react";
import type { Hotspot, QuizQuestion, QuizQuestionType, Scene, TourProject } from "../../../model";
import { useEditor, useServices } from "../shell/EditorContext";
import { changeQuiz } from "./actions";
import * as quiz from "./operations";
import { quizPickFor, type QuizPickRole } from "./quizPick";
import "./training.css";

type Change = (project: TourProject) => TourProject | null;

function useQuizChange() {
  const { store } = useServices();
  return (change: Change, merge?: string, message?: string) => store.run(changeQuiz, { change, merge, message });
}

function hotspotName(hotspot: Hotspot | undefined, id: string): string {
  return hotspot ? hotspot.label || hotspot.title || hotspot.id : `Missing hotspot (${id})`;
}

function HotspotPicker({ label, hotspots, exclude, onPick }: { label: string; hotspots: readonly Hotspot[]; exclude?: readonly string[]; onPick: (id: string) => void }) {
  const left = hotspots.filter((hotspot) => !exclude?.includes(hotspot.id));
  return (
    <select className="settings-select" aria-label={label} value="" disabled={left.length === 0} onChange={(event) => event.currentTarget.value && onPick(event.currentTarget.value)}>
      <option value="">{left.length === 0 ? "No more hotspots in this scene" : "Add a hotspot..."}</option>
      {left.map((hotspot) => (
        <option key={hotspot.id} value={hotspot.id}>
          {hotspotName(hotspot, hotspot.id)}
        </option>
      ))}
    </select>
  );
}

// Opens the scene in the 360 view, where clicking its hotspots picks them for the question.
function PickInView({ scene, at, role, label, text }: { scene: Scene; at: number; role: QuizPickRole; label: string; text: string }) {
  const { store } = useServices();
  return (
    <button
      type="button"
      className="button ghost-button quiz-pick-button"
      aria-label={label}
      title="Opens the scene in the 360 view: click its hotspots there"
      disabled={scene.hotspots.length === 0}
      onClick={() => {
        store.setPendingPlacement(null);
        store.setArrivalPick(null);
        store.selectScene(scene.id);
        store.selectHotspot(null);
        store.showWorkspace("scenes");
        quizPickFor(store).set({ sceneId: scene.id, at, role, picked: [] });
      }}
    >
      <MousePointerClick size={15} aria-hidden="true" /> {text}
    </button>
  );
}

function QuestionAnswers({ scene, question, at, n }: { scene: Scene; question: QuizQuestion; at: number; n: number }) {
  const run = useQuizChange();
  const id = scene.id;
  const byId = new Map(scene.hotspots.map((hotspot) => [hotspot.id, hotspot]));
  switch (question.type) {
    case "multiple-choice":
      return (
        <fieldset className="quiz-answers">
          <legend>Answers (choose the one correct answer)</legend>
          {(question.options ?? []).map((option, index) => (
            <div key={index} className="quiz-option">
              <input
                type="radio"
                name={`correct-${id}-${at}`}
                aria-label={`Answer ${index + 1} of question ${n} is correct`}
                checked={option.isCorrect}
                onChange={() => run((p) => quiz.setCorrectOption(p, id, at, index))}
              />
              <input
                className="settings-input"
                aria-label={`Answer ${index + 1} of question ${n}`}
                placeholder={`Answer ${index + 1}`}
                value={option.text}
                onChange={(event) => {
                  const text = event.currentTarget.value;
                  run((p) => quiz.setOptionText(p, id, at, index, text), `${id}:${at}:option:${index}`);
                }}
              />
              <button type="button" className="icon-button danger" aria-label={`Remove answer ${index + 1} of question ${n}`} onClick={() => run((p) => quiz.removeOption(p, id, at, index))}>
                <X size={15} aria-hidden="true" />
              </button>
            </div>
          ))}
          <button type="button" className="button ghost-button" onClick={() => run((p) => quiz.addOption(p, id, at))}>
            <Plus size={15} aria-hidden="true" /> Add answer
          </button>
        </fieldset>
      );
    case "sequence": {
      const ids = question.sequenceHotspotIds ?? [];
      return (
        <div className="quiz-answers">
          <p className="quiz-answers-title">Hotspots to click, in this order</p>
          <ol className="quiz-sequence">
            {ids.map((hotspotId, position) => (
              <li key={`${hotspotId}-${position}`} className={byId.has(hotspotId) ? "" : "missing"}>
                <span>{hotspotName(byId.get(hotspotId), hotspotId)}</span>
                <button type="button" className="icon-button" aria-label={`Move step ${position + 1} of question ${n} up`} disabled={position === 0} onClick={() => run((p) => quiz.moveSequenceHotspot(p, id, at, position, -1))}>
                  <ArrowUp size={14} aria-hidden="true" />
                </button>
                <button
                  type="button"
                  className="icon-button"
                  aria-label={`Move step ${position + 1} of question ${n} down`}
                  disabled={position === ids.length - 1}
                  onClick={() => run((p) => quiz.moveSequenceHotspot(p, id, at, position, 1))}
                >
                  <ArrowDown size={14} aria-hidden="true" />
                </button>
                <button type="button" className="icon-button danger" aria-label={`Remove step ${position + 1} of question ${n}`} onClick={() => run((p) => quiz.removeSequenceHotspot(p, id, at, position))}>
                  <X size={14} aria-hidden="true" />
                </button>
              </li>
            ))}
          </ol>
          <div className="quiz-pick-row">
            <HotspotPicker label={`Add a step to question ${n}`} hotspots={scene.hotspots} exclude={ids} onPick={(hotspotId) => run((p) => quiz.addSequenceHotspot(p, id, at, hotspotId))} />
            <PickInView scene={scene} at={at} role="sequence" label={`Pick the steps of question ${n} in the 360 view`} text="Pick in the view" />
          </div>
        </div>
      );
    }
    case "find-correct":
      return (
        <div className="quiz-answers">
          <p className="quiz-answers-title">Each hotspot of the scene is a correct answer, a decoy, or not part of the question</p>
          {scene.hotspots.length === 0 && <p className="setting-description">This scene has no hotspots yet. Add some in the Scenes workspace.</p>}
          <div className="quiz-pick-row">
            <PickInView scene={scene} at={at} role="correct" label={`Pick the correct answers of question ${n} in the 360 view`} text="Pick correct answers in the view" />
            <PickInView scene={scene} at={at} role="decoy" label={`Pick the decoys of question ${n} in the 360 view`} text="Pick decoys in the view" />
          </div>
          <ul className="quiz-roles">
            {scene.hotspots.map((hotspot) => {
              const role = quiz.hotspotRole(question, hotspot.id);
              return (
                <li key={hotspot.id}>
                  <span>{hotspotName(hotspot, hotspot.id)}</span>
                  <select
                    className={`settings-select role-${role}`}
                    aria-label={`Role of ${hotspotName(hotspot, hotspot.id)} in question ${n}`}
                    value={role}
                    onChange={(event) => {
                      const next = event.currentTarget.value as quiz.HotspotRole;
                      run((p) => quiz.setHotspotRole(p, id, at, hotspot.id, next));
                    }}
                  >
                    <option value="none">Not part of it</option>
                    <option value="correct">Correct answer</option>
                    <option value="decoy">Decoy</option>
                  </select>
                </li>
              );
            })}
          </ul>
        </div>
      );
    case "read-confirm":
      return (
        <div className="quiz-answers">
          <label className="quiz-field">
            <span>Hotspot to read first</span>
            <select className="settings-select" aria-label={`Hotspot to read for question ${n}`} value={question.hotspotId ?? ""} onChange={(event) => {
              const hotspotId = event.currentTarget.value;
              run((p) => quiz.setReadHotspot(p, id, at, hotspotId));
            }}>
              <option value="">Any: review the room</option>
              {question.hotspotId && !byId.has(question.hotspotId) && <option value={question.hotspotId}>Missing hotspot</option>}
              {scene.hotspots.map((hotspot) => (
                <option key={hotspot.id} value={hotspot.id}>
                  {hotspotName(hotspot, hotspot.id)}
                </option>
              ))}
            </select>
          </label>
          <PickInView scene={scene} at={at} role="read" label={`Pick in the 360 view what visitors read first, question ${n}`} text="Pick in the view" />
        </div>
      );
  }
}

function QuestionCard({ project, scene, question, at, count }: { project: TourProject; scene: Scene; question: QuizQuestion; at: number; count: number }) {
  const run = useQuizChange();
  const id = scene.id;
  const n = at + 1;
  const type = quiz.QUESTION_TYPES.find((entry) => entry.type === question.type);
  const problems = quiz.questionProblems(project, id, at);
  const gaps = quiz.questionGaps(question);
  return (
    <li className="quiz-question" aria-label={`Question ${n}`}>
      <div className="quiz-question-head">
        <span className="stop-number" aria-hidden="true">
          {n}
        </span>
        <span className="quiz-type">{type?.label ?? question.type}</span>
        <span className="stop-buttons">
          <button type="button" className="icon-button" aria-label={`Move question ${n} up`} disabled={at === 0} onClick={() => run((p) => quiz.moveQuestion(p, id, at, -1))}>
            <ArrowUp size={16} aria-hidden="true" />
          </button>
          <button type="button" className="icon-button" aria-label={`Move question ${n} down`} disabled={at === count - 1} onClick={() => run((p) => quiz.moveQuestion(p, id, at, 1))}>
            <ArrowDown size={16} aria-hidden="true" />
          </button>
          <button type="button" className="icon-button danger" aria-label={`Remove question ${n}`} onClick={() => run((p) => quiz.removeQuestion(p, id, at), undefined, `Removed question ${n} from the ${scene.name} quiz`)}>
            <Trash2 size={16} aria-hidden="true" />
          </button>
        </span>
      </div>
      {type && <p className="setting-description">{type.hint}</p>}
      <div className="quiz-question-fields">
        <label className="quiz-field wide">
          <span>Question</span>
          <input
            className="settings-input"
            aria-label={`Question ${n}`}
            value={question.prompt}
            placeholder="What should visitors answer?"
            onChange={(event) => {
              const text = event.currentTarget.value;
              run((p) => quiz.setQuestionText(p, id, at, "prompt", text), `${id}:${at}:prompt`);
            }}
          />
        </label>
        <label className="quiz-field">
          <span>Points</span>
          <input
            className="settings-input"
            type="number"
            min={0}
            step={1}
            aria-label={`Points for question ${n}`}
            value={question.points ?? ""}
            placeholder="0"
            onChange={(event) => {
              const value = event.currentTarget.value;
              run((p) => quiz.setQuestionPoints(p, id, at, value), `${id}:${at}:points`);
            }}
          />
        </label>
      </div>
      <QuestionAnswers scene={scene} question={question} at={at} n={n} />
      <div className="quiz-question-fields">
        <label className="quiz-field">
          <span>When right</span>
          <input
            className="settings-input"
            aria-label={`Feedback when question ${n} is right`}
            placeholder="Correct!"
            value={question.feedbackCorrect ?? ""}
            onChange={(event) => {
              const text = event.currentTarget.value;
              run((p) => quiz.setQuestionText(p, id, at, "feedbackCorrect", text), `${id}:${at}:right`);
            }}
          />
        </label>
        <label className="quiz-field">
          <span>When wrong</span>
          <input
            className="settings-input"
            aria-label={`Feedback when question ${n} is wrong`}
            placeholder="Optional, shown briefly"
            value={question.feedbackIncorrect ?? ""}
            onChange={(event) => {
              const text = event.currentTarget.value;
              run((p) => quiz.setQuestionText(p, id, at, "feedbackIncorrect", text), `${id}:${at}:wrong`);
            }}
          />
        </label>
      </div>
      {(problems.length > 0 || gaps.length > 0) && (
        <ul className="quiz-problems">
          {problems.map((message, index) => (
            <li key={`p${index}`} className="blocking">
              <CircleAlert size={14} aria-hidden="true" /> {message}
            </li>
          ))}
          {gaps.map((message) => (
            <li key={message}>
              <Info size={14} aria-hidden="true" /> {message}
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}

export function QuizEditor() {
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const [chosen, setChosen] = useState<string | null>(null);
  const [newType, setNewType] = useState<QuizQuestionType>("multiple-choice");
  const run = useQuizChange();
  const scene = project.scenes.find((candidate) => candidate.id === chosen) ?? project.scenes.find((candidate) => candidate.id === activeSceneId) ?? project.scenes[0];
  if (!scene) {
    return (
      <section className="settings-card quiz-editor" aria-label="Scene quizzes">
        <h3>Scene quizzes</h3>
        <p className="setting-description">Add scenes first: each scene can carry a quiz for training mode.</p>
      </section>
    );
  }
  const sceneQuiz = quiz.quizOf(scene);
  const id = scene.id;
  return (
    <section className="settings-card quiz-editor" aria-label="Scene quizzes">
      <h3>Scene quizzes</h3>
      <p className="setting-description">In training mode each scene is a room; a room with a quiz asks its questions and scores them against its pass mark.</p>
      <div className="quiz-scene-line">
        <label className="quiz-field">
          <span>Scene</span>
          <select className="settings-select" aria-label="Quiz scene" value={id} onChange={(event) => setChosen(event.currentTarget.value)}>
            {project.scenes.map((candidate) => {
              const count = candidate.quiz?.questions.length ?? 0;
              return (
                <option key={candidate.id} value={candidate.id}>
                  {candidate.name}
                  {count > 0 ? ` (${count} ${count === 1 ? "question" : "questions"}${candidate.quiz?.enabled ? "" : ", off"})` : ""}
                </option>
              );
            })}
          </select>
        </label>
        <label className="check-line">
          <input type="checkbox" checked={sceneQuiz.enabled} onChange={(event) => {
            const on = event.currentTarget.checked;
            run((p) => quiz.setQuizEnabled(p, id, on));
          }} />
          Quiz in this scene
        </label>
        <label className="quiz-field">
          <span>Pass mark (%)</span>
          <input
            className="settings-input"
            type="number"
            min={0}
            max={100}
            step={1}
            aria-label="Pass mark in percent"
            placeholder="70"
            value={sceneQuiz.passThreshold ?? ""}
            onChange={(event) => {
              const value = event.currentTarget.value;
              run((p) => quiz.setPassThreshold(p, id, value), `${id}:threshold`);
            }}
          />
        </label>
      </div>
      <p className="quiz-total">
        {sceneQuiz.questions.length === 0
          ? "No questions yet."
          : `${sceneQuiz.questions.length} ${sceneQuiz.questions.length === 1 ? "question" : "questions"} · ${quiz.totalPoints(sceneQuiz)} points · pass at ${quiz.passThresholdOf(sceneQuiz)}%`}
        {sceneQuiz.questions.length > 0 && !sceneQuiz.enabled && " · switched off, visitors are not asked"}
      </p>
      <ol className="quiz-questions">
        {sceneQuiz.questions.map((question, at) => (
          <QuestionCard key={at} project={project} scene={scene} question={question} at={at} count={sceneQuiz.questions.length} />
        ))}
      </ol>
      <div className="quiz-add">
        <select className="settings-select" aria-label="New question type" value={newType} onChange={(event) => setNewType(event.currentTarget.value as QuizQuestionType)}>
          {quiz.QUESTION_TYPES.map((entry) => (
            <option key={entry.type} value={entry.type}>
              {entry.label}
            </option>
          ))}
        </select>
        <button type="button" className="button primary" onClick={() => run((p) => quiz.addQuestion(p, id, newType), undefined, `Added a question to the ${scene.name} quiz`)}>
          <Plus size={15} aria-hidden="true" /> Add question
        </button>
      </div>
    </section>
  );
}
