// The project the dubbing panel works on: choosing or importing it, its
// banner, listing its dubs and opening one.
import {call} from '../../bridge.js';
import {toast} from '../../feedback.js';
import {setBanner} from '../../nav.js';
import {importVideoFile, listProjects, selectProject} from '../../projects.js';
import {state, store} from '../../state.js';
import {GO_TO_RECORD, GO_TO_STEP_1} from '../../texts.js';

import {followProjects} from './picker.js';
import {fail, setActiveDub, shownDir} from './shared.js';
import {collectDub} from './workspace.js';

// Entering the panel, after the project listing.
export async function reloadProject() {
  followProjects();
  store.set({dubSeenSelected: state.projectDir});
  await openProject();
}

export async function chooseProject(dir) {
  store.set({dubShownDir: dir, dubSeenSelected: state.projectDir});
  await openProject();
}

// The banner asks for a project while the selector shows none, then for the
// connection.
export function renderBanner() {
  if (!shownDir()) {
    setBanner('dubbing', {
      title: 'Aún no tienes un video seleccionado para doblar',
      detail:
          'Graba tu pantalla, usa el Piloto Automático o pulsa «Importar video propio» para doblarlo a múltiples idiomas.',
      action: GO_TO_RECORD,
      target: 'record',
    });
  } else if (!state.connected) {
    setBanner('dubbing', {
      title: 'Conecta tu tenant de KORVEL Cloud para traducción y voces IA',
      detail:
          'Puedes editar borradores localmente, pero necesitas estar conectado para traducir con IA y sintetizar voces.',
      action: GO_TO_STEP_1,
      target: 'connect',
    });
  } else {
    setBanner('dubbing', null);
  }
}

// Shows the project's dubs and opens one.
export async function openProject() {
  const dir = shownDir();
  if (!dir) {
    store.set({dubVersions: []});
    setActiveDub(null);
    return;
  }
  await listDubs();
  if (dir !== shownDir()) return;
  // The dub being edited stays as it is, unsaved edits included, while its
  // language is still there; else the first dub opens.
  const active = state.activeDub;
  const keep =
      active && active.project_dir === dir && state.dubVersions.some((v) => v.language === active.target_language);
  if (keep)
    setActiveDub(collectDub());
  else if (state.dubVersions.length)
    await openDub(state.dubVersions[0].language);
  else
    setActiveDub(null);
}

export async function listDubs() {
  const dir = shownDir();
  let dubs = [];
  try {
    dubs = (await call('ListProjectDubs', dir)) || [];
  } catch (err) {
    console.warn('No se pudo listar los doblajes:', err);
    dubs = [];
  }
  if (dir !== shownDir()) return;
  store.set({dubVersions: Array.isArray(dubs) ? dubs : []});
}

export async function openDub(code) {
  let dub;
  try {
    dub = await call('LoadProjectDub', shownDir(), code);
  } catch (err) {
    fail(err);
    return;
  }
  if (dub) setActiveDub(dub);
}

export async function importVideo() {
  const project = await importVideoFile();
  if (!project) return;
  await selectProject(project, {quiet: true});
  await listProjects();
  store.set({dubShownDir: project.project_dir, dubSeenSelected: state.projectDir});
  await openProject();
  toast('Video importado. Elige los idiomas destino y comienza el doblaje.', 'success', 4500);
}
