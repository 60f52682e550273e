// The editor's part of each step card: the thumbnail strip with the cut
// stretches and the cursor over it, the voice's waveform, the buttons that
// edit the step and its list of cuts and boxes. Built once per card and
// redrawn from the page's and the editor's state on every change.
import { state } from '../../state.js';
import { esc, showValue } from '../../util.js';
import { editor, setIn } from './editor_state.js';
import { drawWave, stripKey, waveKey } from './media.js';
import { cutStretches, pictureSeconds, stretchLabel, stripFraction, timeAtFraction } from './ranges.js';

const round1 = (v) => Math.round((Number(v) || 0) * 10) / 10;

// Where "Dividir" splits: the cursor the user put, or the middle of the step.
export function cursorOf(step) {
  const c = editor.get().cursors[step.id];
  const start = Number(step.start_sec) || 0;
  const end = Number(step.end_sec) || 0;
  if (Number.isFinite(c) && c > start && c < end) return c;
  return round1((start + end) / 2);
}

// `edits`: the studio edits scripts (otherwise only the media and the voice
// show); `actions`: what the buttons do (edit, play, draw, record).
export function buildStepEditor(card, index, edits, actions) {
  const section = document.createElement('div');
  section.className = 'step-editor';
  section.innerHTML = `
    <div class="step-media">
      <div class="step-strip" title="${esc('Haz clic para poner el cursor del paso')}">
        <img class="step-strip-img" alt="" hidden>
        <div class="step-strip-cuts"></div>
        <div class="step-strip-cursor"></div>
      </div>
      <canvas class="step-wave" aria-label="Onda de la voz"></canvas>
      <span class="step-lengths muted"></span>
    </div>
    <div class="step-tools">
      <button type="button" class="btn btn-small btn-primary step-play">▶ Vista previa</button>
      <label class="inline">Desde <input type="number" class="step-from" step="0.1" min="0"></label>
      <label class="inline">Hasta <input type="number" class="step-to" step="0.1" min="0"></label>
      <button type="button" class="btn btn-small step-cut">Cortar</button>
      <button type="button" class="btn btn-small step-redact">Tapar zona</button>
      <button type="button" class="btn btn-small step-split">Dividir</button>
      <button type="button" class="btn btn-small step-merge">Unir con el siguiente</button>
      <button type="button" class="btn btn-small step-up">Subir</button>
      <button type="button" class="btn btn-small step-down">Bajar</button>
      <button type="button" class="btn btn-small step-record">Grabar mi voz</button>
      <button type="button" class="btn btn-small btn-danger step-delete">Eliminar paso</button>
    </div>
    <div class="step-marks"></div>`;
  const q = (sel) => section.querySelector(sel);
  const step = () => state.segments[index];
  const range = () => ({ start_sec: Number(q('.step-from').value) || 0, end_sec: Number(q('.step-to').value) || 0 });
  q('.step-play').addEventListener('click', () => actions.play(index, performance.now()));
  q('.step-strip').addEventListener('click', (e) => {
    const r = e.currentTarget.getBoundingClientRect();
    const s = step();
    if (s && r.width > 0) setIn('cursors', s.id, timeAtFraction(s, (e.clientX - r.left) / r.width));
  });
  q('.step-cut').addEventListener('click', () => actions.edit({ kind: 'cut', step: index, ...range() }));
  q('.step-redact').addEventListener('click', () => actions.draw(index, range()));
  q('.step-split').addEventListener('click', () => actions.edit({ kind: 'split', step: index, at_sec: cursorOf(step()) }));
  q('.step-merge').addEventListener('click', () => actions.edit({ kind: 'merge', step: index }));
  q('.step-up').addEventListener('click', () => actions.edit({ kind: 'move', step: index, to_step: index - 1 }));
  q('.step-down').addEventListener('click', () => actions.edit({ kind: 'move', step: index, to_step: index + 1 }));
  q('.step-delete').addEventListener('click', () => actions.edit({ kind: 'delete', step: index }));
  q('.step-record').addEventListener('click', () => actions.record(step()));
  q('.step-marks').addEventListener('click', (e) => {
    const chip = e.target.closest('[data-mark]');
    if (!chip) return;
    const kind = chip.dataset.mark === 'cut' ? 'uncut' : 'unredact';
    actions.edit({ kind, step: index, index: Number(chip.dataset.index) });
  });
  card.append(section);
  if (!edits) {
    for (const el of section.querySelectorAll('.step-tools label, .step-cut, .step-redact, .step-split, .step-merge, .step-up, .step-down, .step-delete')) {
      el.hidden = true;
    }
  }
}

function marksHtml(step) {
  const cuts = (step.cuts || []).map(
    (c, i) =>
      `<button type="button" class="mark mark-cut" data-mark="cut" data-index="${i}" title="Quitar este corte">✂ ${esc(
        stretchLabel(c.start_sec, c.end_sec),
      )} ✕</button>`,
  );
  const boxes = (step.redactions || []).map((r, i) => {
    const a = Number(r.start_sec);
    const b = Number(r.end_sec);
    const whole = (a === 0 && b === 0) || (a <= Number(step.start_sec) && b >= Number(step.end_sec));
    const when = whole ? 'todo el paso' : stretchLabel(a, b);
    return `<button type="button" class="mark mark-box" data-mark="box" data-index="${i}" title="Quitar esta zona tapada">⬛ ${esc(
      `Zona tapada · ${when}`,
    )} ✕</button>`;
  });
  return [...cuts, ...boxes].join('');
}

// Redraws the editor part of the card at `index` from the current state.
export function showStepEditor(card, index) {
  const section = card.querySelector(':scope > .step-editor');
  const step = state.segments[index];
  if (!section || !step) return;
  const ed = editor.get();
  const q = (sel) => section.querySelector(sel);
  const count = state.segments.length;
  const dir = state.projectDir;

  const strip = ed.strips[stripKey(dir, step)];
  const img = q('.step-strip-img');
  if (strip?.image && img.getAttribute('src') !== strip.image) img.src = strip.image;
  img.hidden = !strip?.image;
  q('.step-strip-cuts').innerHTML = cutStretches(step)
    .map((s) => `<div class="step-strip-cut" style="left:${s.left * 100}%;width:${s.width * 100}%"></div>`)
    .join('');
  q('.step-strip-cursor').style.left = `${stripFraction(step, cursorOf(step)) * 100}%`;

  const wave = ed.waves[waveKey(dir, step)];
  const canvas = q('.step-wave');
  const peaksKey = wave ? `${wave.duration_sec}:${wave.peaks?.length}:${waveKey(dir, step)}` : '';
  if (canvas.dataset.key !== peaksKey) {
    canvas.dataset.key = peaksKey;
    drawWave(canvas, wave?.peaks);
  }
  canvas.hidden = !step.audio_path;
  const picture = pictureSeconds(step);
  q('.step-lengths').textContent = step.audio_path
    ? `Imagen ${picture.toFixed(1)} s · Voz ${(Number(step.audio_dur_sec) || 0).toFixed(1)} s`
    : `Imagen ${picture.toFixed(1)} s`;

  // The stretch fields start as the step's range, and keep what the user
  // typed until the range itself changes.
  const rangeKey = `${step.start_sec}:${step.end_sec}`;
  if (section.dataset.range !== rangeKey) {
    section.dataset.range = rangeKey;
    showValue(q('.step-from'), round1(step.start_sec));
    showValue(q('.step-to'), round1(step.end_sec));
  }
  const busy = ed.editing;
  const recording = ed.recording[step.id];
  const anyRecording = Object.keys(ed.recording).length > 0;
  for (const sel of ['.step-cut', '.step-redact', '.step-split', '.step-delete']) q(sel).disabled = busy;
  q('.step-merge').disabled = busy || index >= count - 1;
  q('.step-up').disabled = busy || index === 0;
  q('.step-down').disabled = busy || index >= count - 1;
  q('.step-split').title = `Dividir en ${cursorOf(step).toFixed(1)} s`;
  const rec = q('.step-record');
  rec.textContent = recording === 'on' ? '■ Detener grabación' : recording === 'starting' ? 'Preparando micrófono…' : 'Grabar mi voz';
  rec.classList.toggle('btn-rec', recording === 'on');
  rec.disabled = recording === 'starting' || (anyRecording && !recording);
  const playingHere = ed.previewIndex === index && ed.playing;
  q('.step-play').textContent = playingHere ? '■ Detener' : '▶ Vista previa';
  q('.step-redact').classList.toggle('active', ed.drawingIndex === index);
  const marks = marksHtml(step);
  const marksBox = q('.step-marks');
  if (marksBox.dataset.html !== marks) {
    marksBox.dataset.html = marks;
    marksBox.innerHTML = marks;
  }
  marksBox.hidden = !marks;
  card.classList.toggle('previewing', ed.previewIndex === index);
}
