// The guide panel ("eduguide"): pick a project, generate an illustrated guide
// with a quiz, edit its steps, glossary and questions, try the quiz, save, and
// export the guide package. Its views (eduguide/*.js) draw from the store and
// follow it by subscribing; the guide being edited is state.eduGuide,
// replaced by each edit.
import {openForUser} from '../opener.js';
import {listProjects} from '../projects.js';
import {state, store} from '../state.js';
import {$} from '../util.js';

import {DEFAULTS as BRAND_DEFAULTS} from './brandkit.js';
import {renderGlossary} from './eduguide/glossary.js';
import {gradeAttempt, renderLive, resetAttempt} from './eduguide/live.js';
import {newMultipleChoice, newStep, newTrueFalse} from './eduguide/logic.js';
import {GUIDE_MARKUP} from './eduguide/markup.js';
import {chooseProject, followProjects, generate, importVideo, reloadSelection, renderBanner, renderProjectSelect,} from './eduguide/project.js';
import {renderQuiz} from './eduguide/quiz.js';
import {addItem, changeQuiz, guide, status} from './eduguide/shared.js';
import {renderSteps} from './eduguide/steps.js';
import {exportGuide, renderCounts, renderExportResult, renderTabs, renderWorkspace, save} from './eduguide/workspace.js';
import {projectSubPath} from './project_selector.js';

// Opening the panel lists the projects, then shows the selected one's guide.
export const eduGuidePanel = { key: 'eduguide', needs: ['projects'], onLoaded: reloadSelection };

const INITIAL_STATUS = 'Selecciona un proyecto grabado o importado y pulsa «Generar Guía Ilustrada + Quiz».';

// The editors of a guide, drawn only while there is one.
function renderEditors() {
  if (!guide()) return;
  renderSteps();
  renderGlossary();
  renderQuiz();
}

export function initEduGuide() {
  const body = $('eduguide-body');
  body.className = 'edu-root';
  body.innerHTML = GUIDE_MARKUP;
  status(INITIAL_STATUS);
  $('edu-project').addEventListener('change', () => chooseProject($('edu-project').value));
  $('edu-refresh').addEventListener('click', () => listProjects());
  $('edu-import').addEventListener('click', importVideo);
  $('edu-accent').addEventListener('input', () => {
    $('edu-accent-hex').textContent = $('edu-accent').value;
  });
  $('edu-generate').addEventListener('click', generate);
  for (const tab of document.querySelectorAll('[data-edu-tab]')) {
    tab.addEventListener('click', () => store.set({eduTab: tab.dataset.eduTab}));
  }
  $('edu-add-step').addEventListener('click', () => addItem('steps', newStep));
  $('edu-add-term').addEventListener('click', () => addItem('glossary', () => ({term: '', definition: ''})));
  $('edu-add-mc').addEventListener('click', () => changeQuiz((quiz) => [...quiz, newMultipleChoice(quiz)]));
  $('edu-add-tf')
      .addEventListener('click', () => changeQuiz((quiz) => [...quiz, newTrueFalse(quiz, guide().language)]));
  $('edu-grade').addEventListener('click', gradeAttempt);
  $('edu-reset').addEventListener('click', resetAttempt);
  $('edu-save').addEventListener('click', save);
  $('edu-export').addEventListener('click', exportGuide);
  $('edu-open-pdf').addEventListener('click', () => openForUser('OpenLocalFile', state.eduExportResult?.pdf_path));
  $('edu-open-quiz').addEventListener('click', () => openForUser('OpenLocalFile', state.eduExportResult?.quiz_html_path));
  $('edu-open-guide').addEventListener('click', () => openForUser('OpenLocalFile', state.eduExportResult?.guide_html_path));
  $('edu-open-folder')
      .addEventListener('click', () => openForUser('OpenFolder', projectSubPath(state.eduGuideDir, 'guide')));

  // Every view follows the part of the store it shows.
  store.subscribe(followProjects, ['projects']);
  store.subscribe(renderProjectSelect, ['projects', 'eduShownDir']);
  store.subscribe(renderBanner, ['eduShownDir']);
  store.subscribe(renderWorkspace, ['eduGuideLoad']);
  store.subscribe(renderEditors, ['eduGuide', 'eduGuideLoad', 'eduShotsTaken']);
  store.subscribe(renderCounts, ['eduGuide']);
  store.subscribe(renderTabs, ['eduTab']);
  store.subscribe(renderExportResult, ['eduExportResult']);
  // The live quiz follows the attempt's answers and grading and the open tab
  // (shown with a guide only).
  store.subscribe(
      () => {
        if (guide() && state.eduTab === 'live') renderLive();
      },
      ['eduGuide', 'eduLiveAnswers', 'eduLiveGraded', 'eduTab'],
  );
  // The PDF's accent colour follows the saved brand kit.
  store.subscribe(({ brandKit }) => {
    const accent = $('edu-accent');
    accent.value = (brandKit && brandKit.primary_color) || BRAND_DEFAULTS.primary_color;
    accent.dispatchEvent(new Event('input', { bubbles: true }));
  }, ['brandKit']);

  followProjects();
  renderProjectSelect();
  renderBanner();
}
