// The project selectors of the guide and dubbing panels: their row's markup,
// the text of an entry, which project a selector shows, and paths inside a
// project. Free of the DOM and the bridge.
import { REFRESH } from '../texts.js';

// The selector entry of a project: title (or creation time), folder name and
// what it already has.
export function projectEntry(p, extra) {
  const label = p.title || p.created_at || p.name || '';
  return `${label} (${p.name || ''})${p.has_script ? ' · Con guion' : ''}${extra(p)}`;
}

// The selector row of a panel: the list (`${prefix}-project`), its refresh
// button and the import button.
export function projectPickerMarkup(prefix, label) {
  return `<label>${label}
    <div class="row">
      <select id="${prefix}-project"></select>
      <button type="button" class="btn btn-small" id="${prefix}-refresh">${REFRESH}</button>
      <button type="button" class="btn btn-small" id="${prefix}-import">📂 Importar video propio</button>
    </div>
  </label>`;
}

// A selector's entries as [value, label] pairs: a prompt and one entry per
// project, or a single note when there is none yet.
export function projectChoices(projects, extra) {
  if (!projects.length) return [['', 'No hay grabaciones todavía (graba o importa un video)']];
  return [['', 'Selecciona una grabación o proyecto...'], ...projects.map((p) => [p.project_dir, projectEntry(p, extra)])];
}

// The project a panel's selector should show: a project newly selected in
// the studio (`selectedDir` other than `seenSelected`, the selection the panel
// last followed) wins; otherwise the panel keeps its own choice while it is
// listed; else the studio's selection, else the first project.
export function pickProject(projects, selectedDir, currentDir, seenSelected) {
  const listed = (dir) => !!dir && projects.some((p) => p.project_dir === dir);
  if (listed(selectedDir) && selectedDir !== seenSelected) return selectedDir;
  if (listed(currentDir)) return currentDir;
  if (listed(selectedDir)) return selectedDir;
  return projects[0] ? projects[0].project_dir : '';
}

// A path inside the project folder, written with the folder's own separator.
export function projectSubPath(projectDir, ...parts) {
  const dir = String(projectDir ?? '');
  const sep = dir.includes('\\') && !dir.includes('/') ? '\\' : '/';
  return [dir.replace(/[\\/]+$/, ''), ...parts].join(sep);
}
