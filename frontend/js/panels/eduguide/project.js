// The project the guide panel works on: the selector, choosing or importing a
// project, loading its saved guide and generating a new one.
import {call} from '../../bridge.js';
import {refillSelect} from '../../choices.js';
import {reportError, showLoading, toast, withOverlay} from '../../feedback.js';
import {setBanner} from '../../nav.js';
import {importVideoFile, listProjects, selectProject} from '../../projects.js';
import {state, store} from '../../state.js';
import {GO_TO_RECORD} from '../../texts.js';
import {$} from '../../util.js';
import {pickProject, projectChoices} from '../project_selector.js';

import {generatedStatus, generatedToast, hasContent, loadedStatus, tenantDefaults} from './logic.js';
import {guide, setGuide, status} from './shared.js';

// The project the selector should show now that the listing or the studio's
// selection may have changed.
export function followProjects() {
  const dir = pickProject(state.projects, state.projectDir, state.eduShownDir, state.eduSeenSelected);
  if (dir !== state.eduShownDir) store.set({eduShownDir: dir});
}

export function renderProjectSelect() {
  const select = $('edu-project');
  refillSelect(select, projectChoices(state.projects, (x) => (x.has_pdf ? ' · PDF listo' : '')));
  select.value = state.eduShownDir;
}

function prefillAuthor() {
  if (!state.connected) return;
  const defaults = tenantDefaults(state.status);
  if (!$('edu-institution').value) $('edu-institution').value = defaults.institution;
  if (!$('edu-author').value) $('edu-author').value = defaults.author;
}

// The banner asks for a project while the selector shows none.
export function renderBanner() {
  setBanner(
      'eduguide',
      !state.eduShownDir ? {
        title: 'Aún no tienes una grabación seleccionada',
        detail:
            'Graba un tutorial, usa el Piloto Automático o pulsa «Importar video propio» para generar tu guía ilustrada en PDF y Quiz.',
        action: GO_TO_RECORD,
        target: 'record',
      } :
                           null,
  );
}

// Entering the panel (after the project listing): the selector follows the
// studio's selection and the project's saved guide is shown. A guide already
// being edited for the same project stays, with its unsaved edits.
export async function reloadSelection() {
  prefillAuthor();
  followProjects();
  store.set({eduSeenSelected: state.projectDir});
  const dir = state.eduShownDir;
  if (!dir) {
    setGuide(null);
    return;
  }
  if (state.eduGuideDir === dir && guide()) return;
  await loadGuide(dir, false);
}

// Answers whether the project has a saved guide (now shown).
async function loadGuide(dir, announceNone) {
  let saved = null;
  try {
    saved = await call('LoadEduGuide', dir);
  } catch {
    saved = null;  // no guide saved yet
  }
  if (dir !== state.eduShownDir) return false;  // another project was chosen meanwhile
  if (hasContent(saved)) {
    store.set({eduGuideDir: dir});
    setGuide(saved);
    status(loadedStatus(saved));
    return true;
  }
  setGuide(null);
  if (announceNone)
    status('Proyecto seleccionado. Pulsa «Generar Guía Ilustrada + Quiz» para crear el material educativo.');
  return false;
}

export async function chooseProject(dir) {
  store.set({eduShownDir: dir, eduSeenSelected: state.projectDir, eduExportResult: null});
  if (!dir) {
    setGuide(null);
    return;
  }
  await loadGuide(dir, true);
}

export async function importVideo() {
  const project = await importVideoFile('edu-status');
  if (!project) return;
  await selectProject(project, {quiet: true});
  await listProjects();
  store.set({eduShownDir: project.project_dir, eduSeenSelected: state.projectDir, eduExportResult: null});
  await loadGuide(project.project_dir, false);
  toast('Video importado. Ya puedes generar tu Guía PDF + Quiz.', 'success');
}

export async function generate() {
  const dir = $('edu-project').value;
  if (!dir) {
    toast('Selecciona una grabación o importa un video primero.', 'warning');
    return;
  }
  status('Generando guía ilustrada, extrayendo capturas HD y creando cuestionario de repaso...');
  showLoading('Generando Guía PDF + Quiz...', 'Extrayendo capturas del video y estructurando contenido educativo');
  let made;
  try {
    made = await withOverlay(
        () => call('GenerateEduGuide', {
          project_dir: dir,
          language: $('edu-language').value,
          audience: $('edu-audience').value,
          question_count: Number($('edu-questions').value) || 5,
          institution: $('edu-institution').value.trim(),
          author: $('edu-author').value.trim(),
          use_ai: $('edu-use-ai').checked,
        }),
    );
  } catch (err) {
    reportError(err, 'edu-status');
    return;
  }
  if (!made) return;
  store.set({eduShownDir: dir, eduGuideDir: dir, eduExportResult: null});
  setGuide(made);
  status(generatedStatus(made));
  toast(generatedToast(made), 'success');
  await listProjects();
}
