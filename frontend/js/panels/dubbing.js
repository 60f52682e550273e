// The dubbing panel ("dubbing"): pick a project and one or more target
// languages, translate, edit the bilingual script, voice, render and publish
// the dubbed videos, one language at a time or as a batch. Its views
// (dubbing/*.js) draw from the store and follow it by subscribing; the dub
// being edited is state.activeDub, replaced by each edit.
import {call} from '../bridge.js';
import {openForUser} from '../opener.js';
import {listProjects} from '../projects.js';
import {state, store} from '../state.js';
import {onAccount} from '../status.js';
import {$} from '../util.js';

import {deleteActive, fullDubbing, publishActive, renderActive, saveDub, translateSelection, voiceDub} from './dubbing/jobs.js';
import {BUILT_IN_LANGUAGES} from './dubbing/logic.js';
import {DUBBING_MARKUP} from './dubbing/markup.js';
import {changeSource, followProjects, renderChips, renderProjectSelect, renderVoices} from './dubbing/picker.js';
import {chooseProject, importVideo, openDub, reloadProject, renderBanner} from './dubbing/project.js';
import {markActiveVersion, renderVersions} from './dubbing/versions.js';
import {renderWorkspace} from './dubbing/workspace.js';
import {projectSubPath} from './project_selector.js';

export {batchStopText} from './dubbing/jobs.js';

// ---- Languages ----

// The built-in list serves at once; the studio's own list replaces it when
// it answers.
export async function loadDubLanguages() {
  useBuiltInLanguages();
  try {
    const languages = await call('GetDubLanguages');
    if (Array.isArray(languages) && languages.length) store.set({ dubLanguages: languages });
  } catch (err) {
    console.warn('No se pudo leer los idiomas de doblaje:', err);
  }
}

function useBuiltInLanguages() {
  if (!state.dubLanguages.length) store.set({ dubLanguages: BUILT_IN_LANGUAGES.map((l) => ({ ...l })) });
}

// Opening the panel follows the studio's selection in the picker and, once
// the projects are listed, shows the chosen project's dubs.
export const dubbingPanel = {
  key: 'dubbing',
  needs: ['projects'],
  onEnter: () => {
    if (state.projects.length) followProjects();
  },
  onLoaded: reloadProject,
};

function showStatus() { $('dub-status').textContent = state.dubStatus[state.dubShownDir] || ''; }

export function initDubbing() {
  const body = $('dubbing-body');
  body.className = 'dub-root';
  body.innerHTML = DUBBING_MARKUP;
  $('dub-project').addEventListener('change', () => chooseProject($('dub-project').value));
  $('dub-refresh').addEventListener('click', () => listProjects());
  $('dub-import').addEventListener('click', importVideo);
  $('dub-source').addEventListener('change', () => changeSource($('dub-source').value));
  $('dub-volume').addEventListener('input', () => {
    $('dub-volume-label').textContent = `${$('dub-volume').value}%`;
  });
  // The pace pills show how the voices would fit under the chosen sync mode.
  $('dub-sync').addEventListener('change', () => store.set({dubSyncMode: $('dub-sync').value}));
  $('dub-translate').addEventListener('click', translateSelection);
  $('dub-full').addEventListener('click', fullDubbing);
  $('dub-save').addEventListener('click', () => saveDub(false));
  $('dub-delete').addEventListener('click', deleteActive);
  $('dub-voice-all').addEventListener('click', () => voiceDub());
  $('dub-render').addEventListener('click', renderActive);
  $('dub-publish').addEventListener('click', publishActive);
  $('dub-play').addEventListener('click', () => openForUser('PlayVideo', state.activeDub?.output_video_path));
  $('dub-open-srt').addEventListener('click', () => openForUser('OpenLocalFile', state.activeDub?.subtitles_srt_path));
  $('dub-open-folder').addEventListener('click', () => {
    const dub = state.activeDub;
    if (dub) openForUser('OpenFolder', projectSubPath(dub.project_dir, 'dubs', dub.target_language));
  });

  // Every view follows the part of the store it shows.
  store.subscribe(followProjects, ['projects']);
  store.subscribe(renderProjectSelect, ['projects', 'dubShownDir']);
  store.subscribe(showStatus, ['dubStatus', 'dubShownDir']);
  store.subscribe(renderBanner, ['dubShownDir', 'connected']);
  // The picker shows each language's dub state; the versions card the dubs.
  store.subscribe(renderChips, ['dubLanguages', 'dubSource', 'dubSelectedLangs', 'dubVersions']);
  store.subscribe(() => renderVersions(openDub), ['dubVersions']);
  store.subscribe(markActiveVersion, ['activeDub']);
  store.subscribe(() => renderWorkspace(voiceDub), ['activeDub', 'activeDubLoad', 'dubSyncMode']);
  store.subscribe(renderVoices, ['dubAccountVoices']);
  onAccount((me, voices) => {
    if (voices.length) store.set({dubAccountVoices: voices});
  });

  useBuiltInLanguages();
  renderVoices();
  followProjects();
  renderProjectSelect();
  renderBanner();
  renderChips();
  renderVersions(openDub);
}
