// The step preview: a step plays in the page, without a render, close to what
// the render makes of it: its picture from the recording with its cuts
// skipped, held on its last frame while the voice still speaks, its voice
// clip alongside, its caption over the picture and its redaction boxes
// covering their regions. The recording is loaded once per project, so a
// click only seeks and plays. The preview shows inside the card of its step.
import { state, store } from '../../state.js';
import { $, esc, mediaUrl } from '../../util.js';
import { editor, setIn } from './editor_state.js';
import { boxesAt, boxFromDrag, keptRanges, nextMove } from './ranges.js';

// The preview's element, and one of its parts, also while it is out of the
// page (its card was drawn anew and the preview not yet put in the new one).
const previewBox = () => editor.get().previewBox;
const part = (id) => previewBox().querySelector(`#${id}`);
const video = () => part('step-video');
const voice = () => part('step-voice');
// Where the preview waits while no step shows it: before the list.
const holder = () => $('segments').parentElement;

function build() {
  const box = document.createElement('div');
  box.className = 'step-preview';
  box.id = 'step-preview';
  box.hidden = true;
  box.innerHTML = `
    <div class="step-stage" id="step-stage">
      <video id="step-video" muted playsinline preload="auto"></video>
      <div class="step-boxes" id="step-boxes"></div>
      <div class="step-caption" id="step-caption" hidden></div>
      <div class="step-draw" id="step-draw" hidden><div class="step-draw-box" id="step-draw-box" hidden></div></div>
    </div>
    <audio id="step-voice" preload="auto"></audio>
    <div class="step-preview-bar">
      <strong id="step-preview-title"></strong>
      <span class="muted" id="step-preview-time"></span>
      <span class="spacer"></span>
      <span class="muted" id="step-draw-hint" hidden>${esc('Arrastra sobre la imagen para tapar una zona.')}</span>
      <button type="button" class="btn btn-small" id="btn-step-preview-stop">Detener</button>
      <button type="button" class="btn btn-small" id="btn-step-preview-close">Cerrar vista previa</button>
    </div>`;
  $('segments').before(box);
  editor.set({ previewBox: box });
}

// Puts the preview in the card of the step at `index` (back before the list,
// hidden, for none).
function home(index) {
  const box = previewBox();
  const card = index >= 0 ? $('segments').querySelectorAll(':scope > .segment-card')[index] : null;
  const place = card?.querySelector(':scope > .step-editor');
  if (place) {
    if (box.parentElement !== place) place.append(box);
    box.hidden = false;
  } else {
    if (box.parentElement !== holder()) $('segments').before(box);
    box.hidden = true;
  }
}

// The recording of the selected project, loaded ahead of the first click.
function loadRecording() {
  const path = state.rawVideoPath || '';
  if (path === editor.get().previewVideo) return;
  stop();
  stopDrawing();
  home(-1);
  editor.set({ previewIndex: -1, previewVideo: path });
  const v = video();
  if (path) {
    v.src = mediaUrl(path);
  } else {
    v.removeAttribute('src');
  }
  v.load();
}

function shapeStage() {
  const v = video();
  if (v.videoWidth && v.videoHeight) part('step-stage').style.aspectRatio = `${v.videoWidth} / ${v.videoHeight}`;
}

function drawBoxes(step, t) {
  const layer = part('step-boxes');
  const boxes = step ? boxesAt(step, t) : [];
  const key = JSON.stringify(boxes);
  if (layer.dataset.key === key) return;
  layer.dataset.key = key;
  layer.replaceChildren(
    ...boxes.map((r) => {
      const el = document.createElement('div');
      el.className = 'step-redaction';
      el.style.left = `${r.x * 100}%`;
      el.style.top = `${r.y * 100}%`;
      el.style.width = `${r.width * 100}%`;
      el.style.height = `${r.height * 100}%`;
      return el;
    }),
  );
}

function showTime(t) {
  part('step-preview-time').textContent = `${t.toFixed(1)} s`;
}

const setRun = (patch) => editor.update((s) => ({ run: s.run && { ...s.run, ...patch } }));

// Follows the picture of the run `token` on every frame: over the cuts, held
// at the end while the voice speaks. A run replaced or stopped ends its loop.
function tick(token) {
  const mine = editor.get().run;
  if (mine?.token !== token) return;
  const v = video();
  const t = v.currentTime;
  drawBoxes(mine.step, t);
  showTime(t);
  if (!mine.pictureDone) {
    const move = nextMove(mine.kept, t);
    if (move?.seek !== undefined) {
      v.currentTime = move.seek;
    } else if (move?.end) {
      v.pause();
      setRun({ pictureDone: true });
    }
  }
  const now = editor.get().run;
  if (!now) return;
  if (now.pictureDone && now.voiceDone) {
    finish();
    return;
  }
  // Held on the last frame, the voice's end finishes the run.
  if (!now.pictureDone) requestAnimationFrame(() => tick(token));
}

function finish() {
  const { run } = editor.get();
  if (!run) return;
  const v = video();
  v.pause();
  voice().pause();
  part('step-caption').hidden = true;
  editor.set({ run: null, playing: false });
  // "Dividir" splits where the preview stopped.
  setIn('cursors', run.step.id, Math.round(v.currentTime * 10) / 10);
}

export function stop() {
  finish();
}

// Plays the step at `index` of the store's list from its first kept frame.
// `startedAt` is the click's time, to measure how long the start took.
export function playStep(index, startedAt = performance.now()) {
  const step = state.segments[index];
  if (!step || !editor.get().previewVideo) return;
  stop();
  stopDrawing();
  const kept = keptRanges(step);
  if (!kept.length) return;
  home(index);
  part('step-preview-title').textContent = `Paso #${step.id}`;
  const caption = part('step-caption');
  caption.textContent = step.caption || '';
  caption.hidden = !step.caption;
  const hasVoice = !!step.audio_path;
  // The run's token stays the same while its flags change.
  const token = {};
  editor.set({ run: { token, step, kept, pictureDone: false, voiceDone: !hasVoice }, previewIndex: index, playing: true });
  const v = video();
  const box = previewBox();
  delete box.dataset.startMs;
  v.addEventListener(
    'playing',
    () => {
      if (editor.get().run?.token === token) box.dataset.startMs = (performance.now() - startedAt).toFixed(1);
    },
    { once: true },
  );
  v.currentTime = kept[0][0];
  drawBoxes(step, kept[0][0]);
  v.play()?.catch(() => {});
  if (hasVoice) {
    const a = voice();
    a.src = `${mediaUrl(step.audio_path)}&v=${editor.get().voiceVersions[step.id] || 0}`;
    a.currentTime = 0;
    a.play()?.catch(() => {});
    a.onended = () => {
      if (editor.get().run?.token !== token) return;
      setRun({ voiceDone: true });
      if (editor.get().run.pictureDone) finish();
    };
  }
  requestAnimationFrame(() => tick(token));
}

// Shows the step's first kept frame, paused, for drawing a box over it.
function showStill(index) {
  const step = state.segments[index];
  if (!step || !editor.get().previewVideo) return false;
  stop();
  home(index);
  part('step-preview-title').textContent = `Paso #${step.id}`;
  const kept = keptRanges(step);
  const at = kept.length ? kept[0][0] : Number(step.start_sec) || 0;
  const v = video();
  v.pause();
  v.currentTime = at;
  drawBoxes(step, at);
  showTime(at);
  editor.set({ previewIndex: index });
  return true;
}

// Drawing a box: `done(box)` gets the rectangle in fractions of the frame.
export function startDrawing(index, done) {
  if (!showStill(index)) return;
  part('step-draw').hidden = false;
  part('step-draw-hint').hidden = false;
  editor.set({ drawingIndex: index, drawDone: done });
}

export function stopDrawing() {
  part('step-draw').hidden = true;
  part('step-draw-box').hidden = true;
  part('step-draw-hint').hidden = true;
  if (editor.get().drawingIndex !== -1 || editor.get().drawDone) editor.set({ drawingIndex: -1, drawDone: null });
}

function wireDrawing() {
  const layer = part('step-draw');
  const shape = part('step-draw-box');
  const at = (e) => {
    const r = layer.getBoundingClientRect();
    return [(e.clientX - r.left) / r.width, (e.clientY - r.top) / r.height];
  };
  // The corner the drag started from, kept on the layer while it lasts.
  const from = () => (layer.dataset.from ? JSON.parse(layer.dataset.from) : null);
  const place = (a, b) => {
    const rect = boxFromDrag(a[0], a[1], b[0], b[1], 0);
    if (!rect) return;
    Object.assign(shape.style, {
      left: `${rect.x * 100}%`,
      top: `${rect.y * 100}%`,
      width: `${rect.width * 100}%`,
      height: `${rect.height * 100}%`,
    });
    shape.hidden = false;
  };
  layer.addEventListener('pointerdown', (e) => {
    layer.dataset.from = JSON.stringify(at(e));
    layer.setPointerCapture?.(e.pointerId);
    e.preventDefault();
  });
  layer.addEventListener('pointermove', (e) => {
    if (from()) place(from(), at(e));
  });
  layer.addEventListener('pointerup', (e) => {
    const start = from();
    if (!start) return;
    delete layer.dataset.from;
    const to = at(e);
    const rect = boxFromDrag(start[0], start[1], to[0], to[1]);
    const done = editor.get().drawDone;
    stopDrawing();
    if (rect && done) done(rect);
  });
}

export function initPreview() {
  build();
  video().addEventListener('loadedmetadata', shapeStage);
  part('btn-step-preview-stop').addEventListener('click', stop);
  part('btn-step-preview-close').addEventListener('click', () => {
    stop();
    stopDrawing();
    home(-1);
    editor.set({ previewIndex: -1 });
  });
  wireDrawing();
  store.subscribe(loadRecording, ['rawVideoPath']);
  // A list drawn anew: the preview stops and stays with the step at its place
  // (the card may be a new one), or goes when there is none.
  store.subscribe(() => {
    stop();
    stopDrawing();
    if (editor.get().previewIndex >= state.segments.length) editor.set({ previewIndex: -1 });
    home(editor.get().previewIndex);
  }, ['segments']);
  loadRecording();
}
