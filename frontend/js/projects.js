// The project listing (never two ListProjects at once), the project cards of
// the recording and Autopilot grids, the home panel's resume card, and
// selecting, resuming and deleting a project.
import {call} from './bridge.js';
import {reportError, toast, withOverlay} from './feedback.js';
import {showPanel} from './nav.js';
import {allSegmentsVoiced, clearSelection, metaOf, state, store} from './state.js';
import {VOICES_READY} from './texts.js';
import {deleteWithUndo} from './trash.js';
import {$, esc, fixed, mediaUrl, oneAtATime, setText} from './util.js';

// The grids and the resume card follow the listing; the cards' mark follows
// the selection.
store.subscribe(renderProjects, ['projects', 'resumeProject']);
store.subscribe(markSelected, ['projectDir']);
// The result cards speak of the selected project: with none selected (it was
// deleted, moved to the Trash or discarded) they go, with their «Continuar a
// Guion y Voz IA →».
store.subscribe(
  ({ projectDir }) => {
    if (projectDir) return;
    for (const id of ['record-result', 'autopilot-result']) {
      const card = $(id);
      if (card) card.hidden = true;
    }
  },
  ['projectDir'],
);

// Panels that react to a project being chosen (with its summary) or to a
// script being loaded register here.
const selectedHooks = [];
const scriptHooks = [];
export function onProjectSelected(fn) {
  selectedHooks.push(fn);
}
// fn(script) when a project's script is loaded (null when it has none).
export function onScriptLoaded(fn) {
  scriptHooks.push(fn);
}

// Tells the panels which script is now being edited (null: none).
export function announceScript(script) {
  for (const fn of scriptHooks) fn(script);
}

// Lists the projects; a request while one runs waits for the same answer.
const listing = oneAtATime(fetchProjects);
export function listProjects() { return listing(); }

async function fetchProjects() {
  let projects;
  try {
    projects = await call('ListProjects');
  } catch (err) {
    reportError(err);
    return state.projects;
  }
  if (projects === undefined) return state.projects;
  const list = Array.isArray(projects) ? projects : [];
  store.set({ projects: list, resumeProject: list[0] || null });
  return list;
}

// Imports a video file as a new project under the overlay. Answers the new
// project, or null when the dialog was closed or the import failed (the error
// is shown, also in `statusId` when given).
export async function importVideoFile(statusId) {
  let project;
  try {
    project = await withOverlay(() => call('ImportVideoFile'));
  } catch (err) {
    reportError(err, statusId);
    return null;
  }
  return project && project.project_dir ? project : null;
}

export function projectLabel(p) {
  return p.title || p.created_at || p.name || '';
}

function projectState(p) {
  if (p.has_final) return 'Render HD listo para publicar';
  if (p.has_audio) return 'Voces generadas · listo para Render HD';
  if (p.has_script) return 'Guion listo · falta generar voz IA';
  return 'Video listo · falta analizar con IA';
}

export function renderProjects() {
  setText('home-project-count', String(state.projects.length));
  renderResume();
  const withRecipe = state.projects.filter((p) => p.has_recipe);
  renderGrid($('record-projects'), state.projects, false);
  renderGrid($('autopilot-projects'), withRecipe.length ? withRecipe : state.projects, true);
}

function renderResume() {
  const card = $('resume-card');
  if (!card) return;
  const p = state.resumeProject;
  card.hidden = !p;
  if (!p) return;
  setText('resume-title', p.title || `Grabación ${p.created_at}`);
  const kind = p.has_recipe ? '🤖 Tutorial AI: Generación Automática' : '🎬 Tutorial AI: Generación Manual';
  setText('resume-meta', [kind, p.created_at, projectState(p)].join(' · '));
}

function pills(p) {
  const list = [p.has_recipe ? 'Piloto IA' : 'Manual'];
  // Ended on a full disk: its segments wait for room to be joined.
  if (p.interrupted) list.unshift('⚠ Interrumpida: libera espacio en el disco para terminarla');
  if (p.has_script) list.push('Guion IA');
  if (p.has_audio) list.push(VOICES_READY);
  if (p.has_final) list.push('Renderizado');
  if (p.has_pdf) list.push('Guía PDF');
  else if (p.has_edu_guide) list.push('Guía + Quiz');
  if (Array.isArray(p.dub_languages) && p.dub_languages.length) {
    list.push(`🌍 ${p.dub_languages.map((l) => String(l).toUpperCase()).join(' · ')}`);
  }
  return list.map((t) => `<span class="pill">${esc(t)}</span>`).join('');
}

function renderGrid(grid, projects, autopilot) {
  if (!grid) return;
  if (!projects.length) {
    grid.innerHTML = `<p class="empty">${esc(
      autopilot
        ? 'Todavía no hay ejecuciones guardadas del Piloto Automático.'
        : 'Todavía no tienes grabaciones guardadas en tu PC.',
    )}</p>`;
    return;
  }
  grid.replaceChildren(
    ...projects.map((p) => {
      const card = document.createElement('article');
      card.className = 'project-card';
      card.dataset.dir = p.project_dir;
      card.classList.toggle('selected', p.project_dir === state.projectDir);
      card.innerHTML = `
        <div class="project-head">
          <span class="project-icon">${p.has_recipe ? '🤖' : '🎬'}</span>
          <strong class="project-title">${esc(projectLabel(p))}</strong>
          <span class="project-size">${esc(fixed(p.raw_size_mb, 1))} MB</span>
        </div>
        <div class="project-meta">${esc(p.created_at)} · ${esc(p.name)}</div>
        <div class="pills">${pills(p)}</div>
        <div class="project-actions">
          <button type="button" class="btn btn-primary btn-small project-open">${esc(
            autopilot ? '▶ Continuar proceso →' : '▶ Ver y continuar',
          )}</button>
          <button type="button" class="btn btn-danger btn-small project-delete" title="Eliminar">🗑</button>
        </div>`;
      card.addEventListener('click', (e) => {
        if (e.target.closest('.project-delete')) return;
        if (autopilot) resumeProject(p);
        else selectProject(p);
      });
      card.querySelector('.project-delete').addEventListener('click', () => deleteProject(p));
      return card;
    }),
  );
}

function markSelected() {
  for (const card of document.querySelectorAll('.project-card')) {
    card.classList.toggle('selected', card.dataset.dir === state.projectDir);
  }
}

// Puts a video in every raw-video preview ("" empties them).
export function setRawPreviews(path) {
  for (const id of ['record-preview', 'script-preview', 'autopilot-preview']) {
    const video = $(id);
    if (!video) continue;
    if (path) video.src = mediaUrl(path);
    else {
      video.removeAttribute('src');
      video.load?.();
    }
  }
}

// The length of the recording in `video`, shown once its preview has read it
// (a listing carries no duration); a newer selection wins.
function showDurationOf(video) {
  if (!video || !video.getAttribute('src')) return;
  const src = video.src;
  video.addEventListener(
    'loadedmetadata',
    () => {
      if (video.src === src && Number.isFinite(video.duration)) setText('result-duration', `${fixed(video.duration, 1)} s`);
    },
    { once: true },
  );
}

// The facts of the recording result card: the length and the sizes of `p`'s
// video and analysis copy.
export function showResultFacts(duration, p) {
  setText('result-duration', duration);
  setText('result-raw-size', `${fixed(p.raw_size_mb, 1)} MB`);
  setText('result-proxy-size', `${fixed(p.proxy_size_mb, 2)} MB`);
}

export function setFinalPreview(path) {
  const video = $('final-preview');
  if (!video) return;
  if (path) video.src = mediaUrl(path);
  else video.removeAttribute('src');
}

// Makes `p` (a ProjectSummary) the selected project.
export async function selectProject(p, { quiet = false } = {}) {
  store.set({
    sourceMode: p.has_recipe ? 'autopilot' : 'manual',
    projectDir: p.project_dir || '',
    rawVideoPath: p.raw_video_path || '',
    finalVideoPath: p.final_video_path || '',
    selectedProjectMeta: metaOf(p),
  });
  showResultFacts('—', p);
  const result = $('record-result');
  if (result) result.hidden = false;
  setRawPreviews(state.rawVideoPath);
  showDurationOf($('record-preview'));
  setFinalPreview(state.finalVideoPath);
  for (const fn of selectedHooks) fn(p);

  let script = null;
  if (p.has_script) {
    try {
      script = await call('LoadProjectScript', state.projectDir);
    } catch (err) {
      console.warn('No se pudo leer el guion:', err);
    }
  }
  if (!script) store.set({ segments: [] });
  announceScript(script || null);
  if (!quiet) {
    result?.scrollIntoView?.({ behavior: 'smooth', block: 'start' });
    toast(`Proyecto "${projectLabel(p)}" cargado exactamente donde lo dejaste.`, 'success', 3500);
  }
}

// Selects `p` and opens the panel where its work goes on.
export async function resumeProject(p) {
  await selectProject(p, { quiet: true });
  if (allSegmentsVoiced() || p.has_final) await showPanel('publish');
  else if (state.segments.length) await showPanel('script');
  else await showPanel('record');
}

// "el proyecto «Título» (carpeta 20250114-093000)" in a deletion question.
export function projectNamed(p) {
  return `el proyecto «${projectLabel(p)}» (carpeta ${p.name || p.project_dir})`;
}

// What a project folder holds, for the deletion question.
export function projectContents(p) {
  const parts = [`video original (${fixed(p.raw_size_mb, 1)} MB)`];
  if (p.has_script) parts.push('guion');
  if (p.has_audio) parts.push('voces');
  if (p.has_final) parts.push('video final');
  if (p.has_edu_guide || p.has_pdf) parts.push('guía');
  const dubs = Array.isArray(p.dub_languages) ? p.dub_languages : [];
  if (dubs.length) parts.push(`doblajes (${dubs.map((l) => String(l).toUpperCase()).join(' · ')})`);
  return `Incluye: ${parts.join(', ')}.`;
}

// Deletes the project of a card (after the question), with undo.
async function deleteProject(p) {
  await deleteWithUndo({
    path: p.project_dir,
    title: '¿Eliminar esta grabación?',
    name: projectNamed(p),
    contents: projectContents(p),
    remove: () => call('DeleteProject', p.project_dir),
    afterRemove: async () => {
      if (p.project_dir === state.projectDir) {
        clearSelection();
        setRawPreviews('');
        setFinalPreview('');
        announceScript(null);
        const result = $('record-result');
        if (result) result.hidden = true;
      }
      await listProjects();
    },
    doneText: 'Grabación eliminada.',
    onRestored: () => listProjects(),
  });
}
