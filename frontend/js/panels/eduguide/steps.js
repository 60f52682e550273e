// The guide's steps: screenshot (with its marker and the second to capture it
// again), title, description and tip.
import {call} from '../../bridge.js';
import {drawCards} from '../../cards.js';
import {reportError, toast} from '../../feedback.js';
import {state, store} from '../../state.js';
import {patchAt} from '../../store.js';
import {$, esc, mediaUrl, showValue} from '../../util.js';

import {markerStyle, recaptureToast} from './logic.js';
import {editItem, emptyNote, guide, removeItem} from './shared.js';

// Cards are built anew for another guide, another set of steps or a new
// capture; an edit of a step's text refreshes the fields only.
export function renderSteps() {
  const steps = guide().steps;
  drawCards($('edu-steps'), steps, {
    shape: `${state.eduGuideLoad}|${state.eduShotsTaken}|${steps.map((s) => s.id).join(',')}`,
    build: stepCard,
    refresh: showStep,
    empty: emptyNote('No hay pasos todavía. Pulsa «+ Agregar paso».'),
  });
}

function showStep(card, step) {
  showValue(card.querySelector('.edu-step-title'), step.title);
  showValue(card.querySelector('.edu-step-description'), step.description);
  showValue(card.querySelector('.edu-step-tip'), step.tip);
}

function stepCard(step, index) {
  const card = document.createElement('article');
  card.className = 'edu-step';
  card.dataset.id = String(step.id);
  const marker = markerStyle(step.highlight_box);
  const shot = step.screenshot_path ?
      `<div class="edu-shot"><img class="edu-shot-img" alt="" src="${esc(mediaUrl(step.screenshot_path))}">${
          marker ? `<div class="edu-marker" style="left:${marker.left};top:${marker.top};width:${marker.width};height:${
                       marker.height}"></div>` :
                   ''}</div>` :
      `<div class="edu-shot edu-shot-empty"><strong>${esc('Sin captura todavía.')}</strong><span>${
          esc(
              'Ajusta el segundo y pulsa Recapturar.',
              )}</span></div>`;
  card.innerHTML = `
    <div class="edu-step-media">
      ${shot}
      <div class="row edu-recapture">
        <input type="number" class="edu-seconds" step="0.5" min="0" aria-label="${
      esc(`Segundo del video para la captura del paso ${index + 1}`)}">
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
  // Values are set as properties so the user's text is never parsed as markup.
  for (const key of ['title', 'description', 'tip']) {
    const field = card.querySelector(`.edu-step-${key}`);
    field.value = step[key] ?? '';
    field.addEventListener('input', () => editItem('steps', index, {[key]: field.value}));
  }
  card.querySelector('.edu-recapture-btn').addEventListener('click', () => recapture(index, seconds));
  card.querySelector('.edu-delete').addEventListener('click', () => removeItem('steps', index));
  return card;
}

// Where the step `id` is now (steps can be deleted while a capture runs).
const stepIndex = (id, fallback) => {
  const steps = guide()?.steps || [];
  return steps[fallback]?.id === id ? fallback : steps.findIndex((s) => s.id === id);
};

async function recapture(index, field) {
  const step = guide().steps[index];
  const number = index + 1;
  const seconds = Math.max(0, Number(field.value) || 0);
  editItem('steps', index, {timestamp_sec: seconds});
  let path;
  try {
    path = await call('RecaptureGuideFrame', state.eduGuideDir, Number(step.id) || number, seconds);
  } catch (err) {
    reportError(err, 'edu-status');
    return;
  }
  if (!path) return;
  const at = stepIndex(step.id, index);
  // The file may keep its name: the count of captures has the cards load the
  // new picture.
  if (at >= 0) {
    store.update((s) => ({
                   eduGuide: {...s.eduGuide, steps: patchAt(s.eduGuide.steps, at, {screenshot_path: path})},
                   eduShotsTaken: s.eduShotsTaken + 1,
                 }));
  }
  toast(recaptureToast(number, seconds), 'success', 2500);
}
