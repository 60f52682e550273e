// The home panel: tenant, FFmpeg and token summary, the saved video count and
// the card that resumes the latest project where it was left.
import { resumeProject } from '../projects.js';
import { state } from '../state.js';
import { $ } from '../util.js';

export function initHome() {
  $('btn-resume').addEventListener('click', () => {
    if (state.resumeProject) resumeProject(state.resumeProject);
  });
}
