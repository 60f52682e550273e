// The Autopilot panel ("autopilot"). Its frame is in place: the banner slot,
// the start button whose enabling the navigation computes
// ("btn-autopilot-start"), the URL field the status fills ("autopilot-url"),
// the raw preview ("autopilot-preview"), the result card of a saved run and
// the grid of saved runs ("autopilot-projects") that the project listing fills.
//
// To be filled: the run form and its draft, starting and stopping a run, and
// the result of a finished run.
import { onProjectSelected } from '../projects.js';
import { $, setText } from '../util.js';

// Restores the form draft kept in the page's local storage.
export function restoreDraft() {}

export function initAutopilot() {
  // A project made by the Autopilot shows its run card ("Guardado" steps when
  // it has a script).
  onProjectSelected((p) => {
    const card = $('autopilot-result');
    if (!card) return;
    card.hidden = !p.has_recipe;
    if (p.has_recipe) setText('autopilot-steps', p.has_script ? 'Guardado' : '—');
  });
}
