// The guide panel ("eduguide"). The project listing hands it the projects for
// its selector, and opening the panel reloads the guide of the selection.
//
// To be filled: the selector, generation, the editor tabs, the live quiz and
// the export.
import { registerPanel } from '../nav.js';
import { onProjectsListed } from '../projects.js';

// Refills the project selector after every listing.
function fillProjects() {}

// Loads the guide of the selected project when the panel opens.
async function reloadSelection() {}

export function initEduGuide() {
  onProjectsListed(fillProjects);
  registerPanel('eduguide', { afterList: reloadSelection });
}
