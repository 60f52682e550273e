// The home panel: tenant, FFmpeg and token summary, the saved video count and
// the card that resumes the latest project where it was left.
import { resumeProject } from '../projects.js';
import { state } from '../state.js';
import { $ } from '../util.js';

// Opening the panel refreshes the window list and the saved projects.
export const homePanel = { key: 'home', needs: ['windows', 'projects'] };

export function initHome() {
  $('btn-resume').addEventListener('click', () => {
    if (state.resumeProject) resumeProject(state.resumeProject);
  });
}
