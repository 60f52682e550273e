// The Autopilot panel ("autopilot"): the run form with its draft kept in the
// page's local storage, starting a run (stopped from the loading overlay),
// the result of a run and the grid of saved runs. The agent's questions
// during a run arrive as events and are answered in the intervention dialog
// (feedback.js).
import { call } from '../bridge.js';
import { reportError, showLoading, toast, withOverlay } from '../feedback.js';
import { openForUser } from '../opener.js';
import {
  announceScript,
  listProjects,
  onProjectSelected,
  setFinalPreview,
  setRawPreviews,
  showResultFacts,
} from '../projects.js';
import { state, store, metaOf, NO_PROJECT_META, selectNewVideo } from '../state.js';
import { $, fixed, setText } from '../util.js';
import { discardProject } from './record.js';
import { REFRESH } from '../texts.js';
import { optionsHtml, TONES } from '../choices.js';

export const DRAFT_KEY = 'korvel_studio_autopilot_draft';

// Opening the panel refreshes the window list and the saved runs.
export const autopilotPanel = { key: 'autopilot', needs: ['windows', 'projects'] };

const FORM = `
  <label>URL de la plataforma a grabar <input type="url" id="autopilot-url" spellcheck="false" placeholder="https://"></label>
  <label>Contexto y objetivo del tutorial
    <textarea id="autopilot-goal" rows="3"></textarea>
  </label>
  <div class="grid-3">
    <label>Idioma del tutorial
      <select id="autopilot-lang">${optionsHtml(
        [
          ['es', 'Español'],
          ['en', 'English'],
        ],
        'es',
      )}</select>
    </label>
    <label>Tono de explicación
      <select id="autopilot-tone">${optionsHtml(TONES, 'didactico')}</select>
    </label>
    <label>Límite máximo de pasos
      <select id="autopilot-max-steps">${optionsHtml(
        [
          ['8', '8'],
          ['15', '15'],
          ['25', '25'],
        ],
        '15',
      )}</select>
    </label>
  </div>
  <div class="checks">
    <label class="check"><input type="checkbox" id="autopilot-confirm" checked> Pedir confirmación antes de guardar o eliminar</label>
    <label class="check"><input type="checkbox" id="autopilot-recipe" checked> Guardar flujo como receta reutilizable (JSON)</label>
  </div>
  <div class="actions">
    <button type="button" class="btn btn-primary" id="btn-autopilot-start" disabled>🤖 Iniciar Piloto Automático</button>
    <button type="button" class="btn" data-goto="record">Grabar manualmente en su lugar</button>
  </div>
  <pre class="output" id="autopilot-output" hidden></pre>`;

const RESULT = `
  <h2>Ejecución del Piloto Automático</h2>
  <div class="result-body">
    <video id="autopilot-preview" controls preload="metadata"></video>
    <dl class="facts">
      <dt>Duración</dt><dd id="autopilot-duration">—</dd>
      <dt>Pasos ejecutados</dt><dd id="autopilot-steps">—</dd>
      <dt>Video HD local</dt><dd id="autopilot-raw-size">—</dd>
    </dl>
  </div>
  <span class="timer" id="autopilot-timer" hidden>00:00:00</span>
  <div class="actions">
    <button type="button" class="btn btn-primary" data-goto="script">Continuar a Guion y Voz IA →</button>
    <button type="button" class="btn" id="btn-autopilot-play">Abrir en reproductor externo</button>
    <button type="button" class="btn" id="btn-autopilot-folder">Abrir carpeta</button>
    <button type="button" class="btn btn-danger" id="btn-autopilot-discard">↻ Descartar y fabricar nuevamente</button>
  </div>`;

const DRAFT_FIELDS = [
  ['url', 'autopilot-url'],
  ['goal', 'autopilot-goal'],
  ['lang', 'autopilot-lang'],
  ['tone', 'autopilot-tone'],
  ['maxSteps', 'autopilot-max-steps'],
];

function output(text) {
  const el = $('autopilot-output');
  el.hidden = false;
  el.textContent = text;
}

function saveDraft() {
  const draft = {};
  for (const [key, id] of DRAFT_FIELDS) draft[key] = $(id).value;
  try {
    localStorage.setItem(DRAFT_KEY, JSON.stringify(draft));
  } catch {
    // No storage (private mode, full disk): the form simply is not remembered.
  }
}

// Restores the form draft kept in the page's local storage.
export function restoreDraft() {
  let draft;
  try {
    draft = JSON.parse(localStorage.getItem(DRAFT_KEY) || 'null');
  } catch {
    return;
  }
  if (!draft || typeof draft !== 'object') return;
  for (const [key, id] of DRAFT_FIELDS) {
    const value = draft[key];
    if (typeof value !== 'string' && typeof value !== 'number') continue;
    const el = $(id);
    const text = String(value);
    // A select keeps its choice when the draft names an option it lacks;
    // an empty draft address leaves the one the status offered.
    if (el.tagName === 'SELECT' && ![...el.options].some((o) => o.value === text)) continue;
    if (key === 'url' && !text) continue;
    el.value = text;
  }
}

function showRunCard({ duration, steps, rawSize }) {
  setText('autopilot-duration', duration);
  setText('autopilot-steps', steps);
  setText('autopilot-raw-size', rawSize);
  $('autopilot-result').hidden = false;
}

async function stopRun() {
  toast('Deteniendo Piloto Automático y guardando lo grabado hasta ahora...', 'info', 4000);
  try {
    await call('StopAutopilot');
  } catch (err) {
    reportError(err);
  }
}

async function start() {
  const url = $('autopilot-url').value.trim();
  const goal = $('autopilot-goal').value.trim();
  if (!url || !goal) {
    toast('Indica la URL de la plataforma y el objetivo del tutorial antes de iniciar.', 'warning');
    return;
  }
  output('Iniciando Piloto Automático (pulsa "Detener generación" o F10 en cualquier momento)...');
  showLoading(
    'Iniciando Piloto Automático IA...',
    'Abriendo Chrome/Edge y preparando grabación DXGI (F10 para detener)',
    5,
    stopRun,
  );
  let result;
  try {
    result = await withOverlay(() =>
      call('StartAutopilot', {
        url,
        goal,
        language: $('autopilot-lang').value,
        tone: $('autopilot-tone').value,
        max_steps: Number($('autopilot-max-steps').value),
        confirm_destructive: $('autopilot-confirm').checked,
        save_recipe: $('autopilot-recipe').checked,
      }),
    );
  } catch (err) {
    reportError(err, 'autopilot-output');
    return;
  }
  if (!result) return;
  await showResult(result);
}

async function showResult(r) {
  // The run recorded the screen alone; the listing below may say more.
  selectNewVideo(r, 'autopilot', NO_PROJECT_META);
  // The run's script fills the script panel even when it has no steps yet
  // (its title and tags are still the run's); a run without one leaves
  // nothing of the previous project's script behind.
  const script = r.script && typeof r.script === 'object' ? r.script : null;
  announceScript(script);
  setRawPreviews(state.rawVideoPath);
  setFinalPreview('');

  const duration = `${fixed(r.duration_sec, 1)} s`;
  const steps = Number(r.steps_executed) || state.segments.length;
  showResultFacts(duration, r);
  const recordCard = $('record-result');
  if (recordCard) recordCard.hidden = false;
  showRunCard({ duration, steps: String(steps), rawSize: `${fixed(r.raw_size_mb, 1)} MB` });
  $('autopilot-result').scrollIntoView?.({ behavior: 'smooth', block: 'start' });

  const lines = [
    `Estado: ${r.stopped_reason || ''}`,
    `Pasos ejecutados: ${steps} · Duración: ${duration}`,
    `Video HD: ${r.raw_video_path || ''}`,
  ];
  if (r.recipe_path) lines.push(`Receta guardada: ${r.recipe_path}`);
  output(lines.join('\n'));

  const projects = await listProjects();
  const listed = (projects || []).find((p) => p.project_dir === state.projectDir);
  if (listed) store.set({ selectedProjectMeta: metaOf(listed) });
  toast(
    `Piloto Automático completado (${steps} pasos). Revisa el video antes de generar la narración.`,
    'success',
    6000,
  );
}

export function initAutopilot() {
  $('autopilot-body').innerHTML = FORM;
  $('autopilot-result').innerHTML = RESULT;
  // The saved runs' card gets its refresh button beside the title.
  const grid = $('autopilot-projects');
  const title = grid.parentElement.querySelector('h2');
  if (title) {
    const head = document.createElement('div');
    head.className = 'card-head';
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'btn btn-small';
    button.id = 'btn-autopilot-refresh';
    button.textContent = REFRESH;
    button.addEventListener('click', () => listProjects());
    title.replaceWith(head);
    head.append(title, button);
  }

  for (const [, id] of DRAFT_FIELDS) {
    $(id).addEventListener('input', saveDraft);
    $(id).addEventListener('change', saveDraft);
  }
  $('btn-autopilot-start').addEventListener('click', start);
  $('btn-autopilot-discard').addEventListener('click', discardProject);
  $('btn-autopilot-play').addEventListener('click', () => openForUser('PlayVideo', state.rawVideoPath));
  $('btn-autopilot-folder').addEventListener('click', () => openForUser('OpenFolder', state.projectDir));

  // A project made by the Autopilot shows its run card ("Guardado" steps when
  // it has a script).
  onProjectSelected((p) => {
    const card = $('autopilot-result');
    card.hidden = !p.has_recipe;
    if (!p.has_recipe) return;
    showRunCard({
      duration: '—',
      steps: p.has_script ? 'Guardado' : '—',
      rawSize: `${fixed(p.raw_size_mb, 1)} MB`,
    });
  });
}
