// The guide's workspace: its header fields (filled when a guide is opened,
// read back when saving or exporting), the counts on the tabs, the tabs, and
// saving and exporting with the export's result card.
import {call} from '../../bridge.js';
import {cancelJob, reportError, showLoading, toast, withOverlay} from '../../feedback.js';
import {listProjects} from '../../projects.js';
import {state, store} from '../../state.js';
import {$} from '../../util.js';

import {exportSummary, objectiveLines} from './logic.js';
import {editGuide, guide} from './shared.js';

// Fills the header fields from a newly opened guide.
export function renderWorkspace() {
  const workspace = $('edu-workspace');
  const load = String(state.eduGuideLoad);
  if (workspace.dataset.load === load) return;
  workspace.dataset.load = load;
  const g = guide();
  workspace.hidden = !g;
  if (!g) return;
  $('edu-title').value = g.title || '';
  $('edu-subtitle').value = g.subtitle || '';
  $('edu-summary').value = g.summary || '';
  $('edu-objectives').value = (Array.isArray(g.objectives) ? g.objectives : []).join('\n');
  if (g.institution) $('edu-institution').value = g.institution;
  if (g.author) $('edu-author').value = g.author;
}

export function renderCounts() {
  const g = guide();
  const n = (key) => String(g && Array.isArray(g[key]) ? g[key].length : 0);
  $('edu-count-steps').textContent = n('steps');
  $('edu-count-glossary').textContent = n('glossary');
  $('edu-count-quiz').textContent = n('quiz');
}

export function renderTabs() {
  const key = state.eduTab;
  for (const tab of document.querySelectorAll('[data-edu-tab]'))
    tab.classList.toggle('active', tab.dataset.eduTab === key);
  for (const body of document.querySelectorAll('[data-edu-body]')) body.hidden = body.dataset.eduBody !== key;
}

// The editor's header fields into the guide (saving and exporting).
function collectFields() {
  editGuide({
    title: $('edu-title').value,
    subtitle: $('edu-subtitle').value,
    summary: $('edu-summary').value,
    institution: $('edu-institution').value.trim(),
    author: $('edu-author').value.trim(),
    objectives: objectiveLines($('edu-objectives').value),
  });
  return guide();
}

export async function save() {
  if (!guide()) return;
  try {
    await call('SaveEduGuide', state.eduGuideDir, collectFields());
  } catch (err) {
    reportError(err, 'edu-status');
    return;
  }
  toast('Cambios de la guía y quiz guardados.', 'success', 3000);
}

export function renderExportResult() {
  const result = state.eduExportResult;
  $('edu-result').hidden = !result;
  if (!result) return;
  $('edu-open-pdf').hidden = !result.pdf_generated;
  $('edu-result-summary').textContent = exportSummary(result);
}

export async function exportGuide() {
  if (!guide()) {
    toast('Genera o carga una guía primero.', 'warning');
    return;
  }
  const collected = collectFields();
  showLoading(
      'Exportando Guía PDF + Quiz Interactivo...',
      'Compilando documento PDF en alta resolución y generando Quiz HTML5',
      undefined,
      cancelJob,
  );
  let result;
  try {
    result = await withOverlay(
        () => call('ExportEduGuide', {
          project_dir: state.eduGuideDir,
          guide: collected,
          include_quiz_in_pdf: $('edu-include-quiz').checked,
          include_answers_in_pdf: $('edu-include-answers').checked,
          accent_color: $('edu-accent').value || '#2563eb',
        }),
    );
  } catch (err) {
    reportError(err, 'edu-status');
    return;
  }
  if (!result) return;
  store.set({eduExportResult: result});
  if (result.warning)
    toast(result.warning, 'warning', 7000);
  else
    toast('¡Guía PDF y Quiz Interactivo exportados con éxito!', 'success');
  await listProjects();
}
