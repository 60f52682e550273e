// The guide panel ("eduguide"): pick a project, generate an illustrated guide
// with a quiz, edit its steps, glossary and questions, try the quiz, save, and
// export the guide package. The guide being edited lives in state.eduGuide and
// is changed in place by the editor's fields; a change the navigation shows (the
// steps) is told to the store by naming the guide.
import { call } from '../bridge.js';
import { cancelJob, reportError, showLoading, toast, withOverlay } from '../feedback.js';
import { openForUser } from '../opener.js';
import { setBanner } from '../nav.js';
import { importVideoFile, listProjects, selectProject } from '../projects.js';
import { state, store } from '../state.js';
import { DEFAULTS as BRAND_DEFAULTS } from './brandkit.js';
import { $, esc, mediaUrl } from '../util.js';
import {
  exportSummary,
  generatedStatus,
  generatedToast,
  gradeQuiz,
  hasContent,
  loadedStatus,
  markerStyle,
  newMultipleChoice,
  newStep,
  newTrueFalse,
  objectiveLines,
  optionLetter,
  questionFeedback,
  questionKind,
  recaptureToast,
  scoreLine,
  tenantDefaults,
  verdict,
} from './eduguide/logic.js';
import { GUIDE_MARKUP } from './eduguide/markup.js';
import { pickProject, projectChoices, projectSubPath } from './project_selector.js';
import { refillSelect } from '../choices.js';
import { GO_TO_RECORD } from '../texts.js';

// Opening the panel lists the projects, then shows the selected one's guide.
export const eduGuidePanel = { key: 'eduguide', needs: ['projects'], onLoaded: reloadSelection };

const INITIAL_STATUS = 'Selecciona un proyecto grabado o importado y pulsa «Generar Guía Ilustrada + Quiz».';

// The project the selector shows, the project the held guide belongs to, and
// the studio selection the selector last followed.
let shownDir = '';
let guideDir = '';
let seenSelected = '';

function status(text) {
  $('edu-status').textContent = text;
}

const guide = () => state.eduGuide;
const list = (key) => {
  const g = guide();
  if (!Array.isArray(g[key])) g[key] = [];
  return g[key];
};

// ---- Project selector ----

function fillProjects(projects) {
  const select = $('edu-project');
  shownDir = pickProject(projects, state.projectDir, shownDir, seenSelected);
  refillSelect(select, projectChoices(projects, (x) => (x.has_pdf ? ' · PDF listo' : '')));
  select.value = shownDir;
}

function prefillAuthor() {
  if (!state.connected) return;
  const defaults = tenantDefaults(state.status);
  if (!$('edu-institution').value) $('edu-institution').value = defaults.institution;
  if (!$('edu-author').value) $('edu-author').value = defaults.author;
}

function showNoProjectBanner(show) {
  setBanner(
    'eduguide',
    show
      ? {
          title: 'Aún no tienes una grabación seleccionada',
          detail:
            'Graba un tutorial, usa el Piloto Automático o pulsa «Importar video propio» para generar tu guía ilustrada en PDF y Quiz.',
          action: GO_TO_RECORD,
          target: 'record',
        }
      : null,
  );
}

// Entering the panel (after the project listing): the selector follows the
// studio's selection and the project's saved guide is shown. A guide already
// being edited for the same project stays, with its unsaved edits.
async function reloadSelection() {
  prefillAuthor();
  fillProjects(state.projects);
  seenSelected = state.projectDir;
  showNoProjectBanner(!shownDir);
  if (!shownDir) {
    setGuide(null);
    return;
  }
  if (guideDir === shownDir && guide()) return;
  await loadGuide(shownDir, false);
}

// Answers whether the project has a saved guide (now shown).
async function loadGuide(dir, announceNone) {
  let saved = null;
  try {
    saved = await call('LoadEduGuide', dir);
  } catch {
    saved = null; // no guide saved yet
  }
  if (dir !== shownDir) return false; // another project was chosen meanwhile
  if (hasContent(saved)) {
    guideDir = dir;
    setGuide(saved);
    status(loadedStatus(saved));
    return true;
  }
  setGuide(null);
  if (announceNone) status('Proyecto seleccionado. Pulsa «Generar Guía Ilustrada + Quiz» para crear el material educativo.');
  return false;
}

async function chooseProject() {
  shownDir = $('edu-project').value;
  seenSelected = state.projectDir;
  setExportResult(null);
  showNoProjectBanner(!shownDir);
  if (!shownDir) {
    setGuide(null);
    return;
  }
  await loadGuide(shownDir, true);
}

async function importVideo() {
  const project = await importVideoFile('edu-status');
  if (!project) return;
  await selectProject(project, { quiet: true });
  await listProjects();
  shownDir = project.project_dir;
  seenSelected = state.projectDir;
  $('edu-project').value = shownDir;
  setExportResult(null);
  showNoProjectBanner(false);
  await loadGuide(shownDir, false);
  toast('Video importado. Ya puedes generar tu Guía PDF + Quiz.', 'success');
}

// ---- Generating ----

async function generate() {
  const dir = $('edu-project').value;
  if (!dir) {
    toast('Selecciona una grabación o importa un video primero.', 'warning');
    return;
  }
  status('Generando guía ilustrada, extrayendo capturas HD y creando cuestionario de repaso...');
  showLoading('Generando Guía PDF + Quiz...', 'Extrayendo capturas del video y estructurando contenido educativo');
  let made;
  try {
    made = await withOverlay(() =>
      call('GenerateEduGuide', {
        project_dir: dir,
        language: $('edu-language').value,
        audience: $('edu-audience').value,
        question_count: Number($('edu-questions').value) || 5,
        institution: $('edu-institution').value.trim(),
        author: $('edu-author').value.trim(),
        use_ai: $('edu-use-ai').checked,
      }),
    );
  } catch (err) {
    reportError(err, 'edu-status');
    return;
  }
  if (!made) return;
  shownDir = dir;
  guideDir = dir;
  setExportResult(null);
  setGuide(made);
  status(generatedStatus(made));
  toast(generatedToast(made), 'success');
  await listProjects();
}

// ---- Workspace ----

function setGuide(g) {
  store.set({ eduGuide: g, eduLiveAnswers: {}, eduLiveGraded: false });
  $('edu-workspace').hidden = !g;
  if (g) {
    $('edu-title').value = g.title || '';
    $('edu-subtitle').value = g.subtitle || '';
    $('edu-summary').value = g.summary || '';
    $('edu-objectives').value = (Array.isArray(g.objectives) ? g.objectives : []).join('\n');
    if (g.institution) $('edu-institution').value = g.institution;
    if (g.author) $('edu-author').value = g.author;
    renderSteps();
    renderGlossary();
    renderQuiz();
  }
  updateCounts();
}

function updateCounts() {
  const g = guide();
  const n = (key) => String(g && Array.isArray(g[key]) ? g[key].length : 0);
  $('edu-count-steps').textContent = n('steps');
  $('edu-count-glossary').textContent = n('glossary');
  $('edu-count-quiz').textContent = n('quiz');
}

// The editor's header fields into the guide (saving and exporting).
function collectFields() {
  const g = guide();
  g.title = $('edu-title').value;
  g.subtitle = $('edu-subtitle').value;
  g.summary = $('edu-summary').value;
  g.institution = $('edu-institution').value.trim();
  g.author = $('edu-author').value.trim();
  g.objectives = objectiveLines($('edu-objectives').value);
}

function showTab(key) {
  for (const tab of document.querySelectorAll('[data-edu-tab]')) tab.classList.toggle('active', tab.dataset.eduTab === key);
  for (const body of document.querySelectorAll('[data-edu-body]')) body.hidden = body.dataset.eduBody !== key;
  if (key === 'live') renderLive();
}

// Binds a field to a property of `target`; values are set as properties so the
// user's text is never parsed as markup.
function bindField(el, target, key, convert = (v) => v) {
  el.value = target[key] ?? '';
  el.addEventListener('input', () => {
    target[key] = convert(el.value);
  });
}

function emptyNote(text) {
  return `<p class="empty">${esc(text)}</p>`;
}

// ---- Steps ----

function renderSteps() {
  const box = $('edu-steps');
  const steps = list('steps');
  if (!steps.length) {
    box.innerHTML = emptyNote('No hay pasos todavía. Pulsa «+ Agregar paso».');
    return;
  }
  box.replaceChildren(...steps.map((step, i) => stepCard(step, i)));
}

function stepCard(step, index) {
  const card = document.createElement('article');
  card.className = 'edu-step';
  card.dataset.id = String(step.id);
  const marker = markerStyle(step.highlight_box);
  const shot = step.screenshot_path
    ? `<div class="edu-shot"><img class="edu-shot-img" alt="" src="${esc(mediaUrl(step.screenshot_path))}">${
        marker
          ? `<div class="edu-marker" style="left:${marker.left};top:${marker.top};width:${marker.width};height:${marker.height}"></div>`
          : ''
      }</div>`
    : `<div class="edu-shot edu-shot-empty"><strong>${esc('Sin captura todavía.')}</strong><span>${esc(
        'Ajusta el segundo y pulsa Recapturar.',
      )}</span></div>`;
  card.innerHTML = `
    <div class="edu-step-media">
      ${shot}
      <div class="row edu-recapture">
        <input type="number" class="edu-seconds" step="0.5" min="0" aria-label="${esc(`Segundo del video para la captura del paso ${index + 1}`)}">
        <span class="muted">s</span>
        <button type="button" class="btn btn-small edu-recapture-btn">📷 Recapturar</button>
      </div>
    </div>
    <div class="edu-step-fields">
      <div class="row">
        <span class="edu-number">${index + 1}</span>
        <input type="text" class="edu-step-title" placeholder="Título del paso">
        <button type="button" class="btn btn-small btn-danger edu-delete" title="Eliminar">✕</button>
      </div>
      <textarea class="edu-step-description" rows="3" placeholder="Qué debe hacer el estudiante"></textarea>
      <input type="text" class="edu-step-tip" placeholder="Consejo (opcional)">
    </div>`;
  const seconds = card.querySelector('.edu-seconds');
  seconds.value = (Number(step.timestamp_sec) || 0).toFixed(1);
  bindField(card.querySelector('.edu-step-title'), step, 'title');
  bindField(card.querySelector('.edu-step-description'), step, 'description');
  bindField(card.querySelector('.edu-step-tip'), step, 'tip');
  card.querySelector('.edu-recapture-btn').addEventListener('click', () => recapture(step, seconds));
  card.querySelector('.edu-delete').addEventListener('click', () => {
    const steps = list('steps');
    steps.splice(steps.indexOf(step), 1);
    renderSteps();
    updateCounts();
    store.set({ eduGuide: guide() });
  });
  return card;
}

async function recapture(step, field) {
  const steps = list('steps');
  const number = steps.indexOf(step) + 1;
  const seconds = Math.max(0, Number(field.value) || 0);
  step.timestamp_sec = seconds;
  let path;
  try {
    path = await call('RecaptureGuideFrame', guideDir, Number(step.id) || number, seconds);
  } catch (err) {
    reportError(err, 'edu-status');
    return;
  }
  if (!path) return;
  step.screenshot_path = path;
  renderSteps();
  toast(recaptureToast(number, seconds), 'success', 2500);
}

// ---- Glossary ----

function renderGlossary() {
  const box = $('edu-glossary');
  const items = list('glossary');
  if (!items.length) {
    box.innerHTML = emptyNote('No hay términos en el glosario. Pulsa «+ Agregar término».');
    return;
  }
  box.replaceChildren(
    ...items.map((item) => {
      const row = document.createElement('div');
      row.className = 'edu-term row';
      row.innerHTML = `<input type="text" class="edu-term-name" placeholder="Término"><input type="text" class="edu-term-definition" placeholder="Definición">
        <button type="button" class="btn btn-small btn-danger edu-delete" title="Eliminar">✕</button>`;
      bindField(row.querySelector('.edu-term-name'), item, 'term');
      bindField(row.querySelector('.edu-term-definition'), item, 'definition');
      row.querySelector('.edu-delete').addEventListener('click', () => {
        items.splice(items.indexOf(item), 1);
        renderGlossary();
        updateCounts();
      });
      return row;
    }),
  );
}

// ---- Quiz editor ----

let radioGroup = 0;

function renderQuiz() {
  const box = $('edu-quiz');
  const quiz = list('quiz');
  if (!quiz.length) {
    box.innerHTML = emptyNote('No hay preguntas todavía. Agrega preguntas de opción múltiple o Verdadero/Falso.');
    return;
  }
  box.replaceChildren(...quiz.map((q, i) => questionCard(q, i)));
}

// The live quiz answers by position: a question added or removed starts a
// new attempt.
function quizChanged() {
  store.set({ eduLiveAnswers: {}, eduLiveGraded: false });
  renderQuiz();
  updateCounts();
}

function questionCard(q, index) {
  const card = document.createElement('article');
  card.className = 'edu-question';
  card.dataset.id = String(q.id);
  const group = `edu-correct-${++radioGroup}`;
  if (!Array.isArray(q.options)) q.options = [];
  card.innerHTML = `
    <div class="row">
      <span class="edu-number">${index + 1}</span>
      <input type="text" class="edu-question-text" placeholder="Pregunta">
      <span class="pill edu-kind">${esc(questionKind(q))}</span>
      <button type="button" class="btn btn-small btn-danger edu-delete" title="Eliminar">✕</button>
    </div>
    <div class="edu-options">${q.options
      .map(
        (_, i) => `<div class="edu-option row">
          <input type="radio" name="${group}" class="edu-correct" value="${i}"${i === Number(q.correct_index) ? ' checked' : ''} aria-label="${esc(`Respuesta correcta de la pregunta ${index + 1}: opción ${optionLetter(i)}`)}">
          <span class="edu-letter">${esc(optionLetter(i))}</span>
          <input type="text" class="edu-option-text" data-index="${i}" aria-label="${esc(`Pregunta ${index + 1}, opción ${optionLetter(i)}`)}">
        </div>`,
      )
      .join('')}</div>
    <input type="text" class="edu-explanation" placeholder="Explicación (se muestra al calificar)">`;
  bindField(card.querySelector('.edu-question-text'), q, 'question');
  bindField(card.querySelector('.edu-explanation'), q, 'explanation');
  for (const input of card.querySelectorAll('.edu-option-text')) bindField(input, q.options, Number(input.dataset.index));
  for (const radio of card.querySelectorAll('.edu-correct')) {
    radio.addEventListener('change', () => {
      if (radio.checked) q.correct_index = Number(radio.value);
    });
  }
  card.querySelector('.edu-delete').addEventListener('click', () => {
    const quiz = list('quiz');
    quiz.splice(quiz.indexOf(q), 1);
    quizChanged();
  });
  return card;
}

// ---- Live quiz ----

function renderLive() {
  const box = $('edu-live');
  const quiz = guide() ? list('quiz') : [];
  const score = $('edu-score');
  $('edu-live-actions').hidden = !quiz.length;
  if (!quiz.length) {
    box.innerHTML = emptyNote('Agrega preguntas en «Editor de Quiz» para probar el cuestionario aquí.');
    score.hidden = true;
    return;
  }
  const grade = state.eduLiveGraded ? gradeQuiz(quiz, state.eduLiveAnswers) : null;
  box.replaceChildren(
    ...quiz.map((q, qi) => {
      const card = document.createElement('article');
      card.className = 'edu-live-question';
      const chosen = state.eduLiveAnswers[qi];
      const right = grade && grade.complete ? grade.results[qi] : null;
      if (right !== null) card.classList.add(right ? 'right' : 'wrong');
      card.innerHTML = `<p class="edu-live-text"><span class="edu-number">${qi + 1}</span> ${esc(q.question)}</p>
        <div class="edu-live-options">${(q.options || [])
          .map((opt, oi) => {
            const cls = ['btn', 'edu-live-option'];
            if (chosen === oi) cls.push('chosen');
            if (grade && oi === Number(q.correct_index)) cls.push('correct');
            if (grade && chosen === oi && oi !== Number(q.correct_index)) cls.push('wrong');
            return `<button type="button" class="${cls.join(' ')}" data-option="${oi}">${esc(`${optionLetter(oi)}. ${opt}`)}</button>`;
          })
          .join('')}</div>
        ${right !== null ? `<p class="edu-feedback">${esc(questionFeedback(q, right))}</p>` : ''}`;
      for (const button of card.querySelectorAll('.edu-live-option')) {
        button.addEventListener('click', () => {
          if (state.eduLiveGraded) return;
          store.update((s) => ({ eduLiveAnswers: { ...s.eduLiveAnswers, [qi]: Number(button.dataset.option) } }));
        });
      }
      return card;
    }),
  );
  score.hidden = !(grade && grade.complete);
  if (grade && grade.complete) {
    score.className = `edu-score ${grade.passed ? 'passed' : 'review'}`;
    score.innerHTML = `<strong class="edu-score-count">${grade.correct} / ${grade.total}</strong>
      <span class="edu-score-percent">${grade.percent}%</span>
      <span class="edu-verdict">${esc(verdict(grade))}</span>
      <p class="edu-score-line">${esc(scoreLine(grade))}</p>`;
  }
}

function gradeAttempt() {
  const quiz = list('quiz');
  const grade = gradeQuiz(quiz, state.eduLiveAnswers);
  if (!grade.complete) {
    toast('Responde todas las preguntas antes de calificar.', 'warning');
    return;
  }
  store.set({ eduLiveGraded: true });
}

function resetAttempt() {
  store.set({ eduLiveAnswers: {}, eduLiveGraded: false });
}

// ---- Saving and exporting ----

async function save() {
  if (!guide()) return;
  collectFields();
  try {
    await call('SaveEduGuide', guideDir, guide());
  } catch (err) {
    reportError(err, 'edu-status');
    return;
  }
  toast('Cambios de la guía y quiz guardados.', 'success', 3000);
}

function setExportResult(result) {
  store.set({ eduExportResult: result });
  $('edu-result').hidden = !result;
  if (!result) return;
  $('edu-open-pdf').hidden = !result.pdf_generated;
  $('edu-result-summary').textContent = exportSummary(result);
}

async function exportGuide() {
  if (!guide()) {
    toast('Genera o carga una guía primero.', 'warning');
    return;
  }
  collectFields();
  showLoading(
    'Exportando Guía PDF + Quiz Interactivo...',
    'Compilando documento PDF en alta resolución y generando Quiz HTML5',
    undefined,
    cancelJob,
  );
  let result;
  try {
    result = await withOverlay(() =>
      call('ExportEduGuide', {
        project_dir: guideDir,
        guide: guide(),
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
  setExportResult(result);
  if (result.warning) toast(result.warning, 'warning', 7000);
  else toast('¡Guía PDF y Quiz Interactivo exportados con éxito!', 'success');
  await listProjects();
}

export function initEduGuide() {
  const body = $('eduguide-body');
  body.className = 'edu-root';
  body.innerHTML = GUIDE_MARKUP;
  status(INITIAL_STATUS);
  fillProjects([]);
  $('edu-project').addEventListener('change', chooseProject);
  $('edu-refresh').addEventListener('click', () => listProjects());
  $('edu-import').addEventListener('click', importVideo);
  $('edu-accent').addEventListener('input', () => {
    $('edu-accent-hex').textContent = $('edu-accent').value;
  });
  $('edu-generate').addEventListener('click', generate);
  for (const tab of document.querySelectorAll('[data-edu-tab]')) tab.addEventListener('click', () => showTab(tab.dataset.eduTab));
  $('edu-add-step').addEventListener('click', () => {
    list('steps').push(newStep(list('steps')));
    renderSteps();
    updateCounts();
    store.set({ eduGuide: guide() });
  });
  $('edu-add-term').addEventListener('click', () => {
    list('glossary').push({ term: '', definition: '' });
    renderGlossary();
    updateCounts();
  });
  $('edu-add-mc').addEventListener('click', () => {
    list('quiz').push(newMultipleChoice(list('quiz')));
    quizChanged();
  });
  $('edu-add-tf').addEventListener('click', () => {
    list('quiz').push(newTrueFalse(list('quiz'), guide().language));
    quizChanged();
  });
  $('edu-grade').addEventListener('click', gradeAttempt);
  $('edu-reset').addEventListener('click', resetAttempt);
  $('edu-save').addEventListener('click', save);
  $('edu-export').addEventListener('click', exportGuide);
  $('edu-open-pdf').addEventListener('click', () => openForUser('OpenLocalFile', state.eduExportResult?.pdf_path));
  $('edu-open-quiz').addEventListener('click', () => openForUser('OpenLocalFile', state.eduExportResult?.quiz_html_path));
  $('edu-open-guide').addEventListener('click', () => openForUser('OpenLocalFile', state.eduExportResult?.guide_html_path));
  $('edu-open-folder').addEventListener('click', () => openForUser('OpenFolder', projectSubPath(guideDir, 'guide')));
  store.subscribe(({ projects }) => fillProjects(projects), ['projects']);
  // The live quiz follows the attempt's answers and grading (shown with a guide only).
  store.subscribe(() => {
    if (guide()) renderLive();
  }, ['eduLiveAnswers', 'eduLiveGraded']);
  // The PDF's accent colour follows the saved brand kit.
  store.subscribe(({ brandKit }) => {
    const accent = $('edu-accent');
    accent.value = (brandKit && brandKit.primary_color) || BRAND_DEFAULTS.primary_color;
    accent.dispatchEvent(new Event('input', { bubbles: true }));
  }, ['brandKit']);
}
