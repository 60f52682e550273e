// The dubbing panel ("dubbing"). It loads the dubbing languages at start and
// receives the projects and the account's voices; opening the panel redraws
// the language picker and reloads the dubs of its project.
//
// To be filled: the built-in language list, the picker, the project selector,
// translation, voices, rendering and publishing of dubs.
import { call } from '../bridge.js';
import { registerPanel } from '../nav.js';
import { onProjectsListed } from '../projects.js';
import { state } from '../state.js';
import { onAccount } from '../status.js';

export async function loadDubLanguages() {
  try {
    const languages = await call('GetDubLanguages');
    if (Array.isArray(languages) && languages.length) state.dubLanguages = languages;
  } catch (err) {
    console.warn('No se pudo leer los idiomas de doblaje:', err);
  }
}

// Refills the project selector after every listing.
function fillProjects() {}

// Redraws the language picker and, when projects are known, the selector.
function beforeShow() {}

// Reloads the dubs of the panel's project.
async function reloadProject() {}

// The account's voices replace the voice list of the panel.
function setVoices() {}

export function initDubbing() {
  onProjectsListed(fillProjects);
  onAccount((me, voices) => {
    if (voices.length) setVoices(voices);
  });
  registerPanel('dubbing', { beforeShow, afterList: reloadProject });
}
