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

let box;
let video;
let voice;
// An element of the preview, also while it is out of the page (its card
// was drawn anew and the preview not yet put in the new one).
const part = (id) => (id === 'step-preview' ? box : box.querySelector(`#${id}`));
// Where the preview waits while no step shows it.
let holder;
let loadedVideo = '';
// The step being played: its record and kept pieces, and what has ended.
let run = null;

function build() {
  box = document.createElement('div');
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
  holder = box.parentElement;
  video = part('step-video');
  voice = part('step-voice');
}

// The recording of the selected project, loaded ahead of the first click.
function loadRecording() {
  const path = state.rawVideoPath || '';
  if (path === loadedVideo) return;
  stop();
  stopDrawing();
  home(-1);
  editor.set({ previewIndex: -1 });
  loadedVideo = path;
  if (path) {
    video.src = mediaUrl(path);
    video.load();
  } else {
    video.removeAttribute('src');
    video.load();
  }
}

// Puts the preview in the card of the step at `index` (back in its holder,
// hidden, for none).
function home(index) {
  const card = index >= 0 ? $('segments').querySelectorAll(':scope > .segment-card')[index] : null;
  const place = card?.querySelector(':scope > .step-editor');
  if (place) {
    if (box.parentElement !== place) place.append(box);
    box.hidden = false;
  } else {
    if (box.parentElement !== holder) holder.prepend(box);
    box.hidden = true;
  }
}

function shapeStage() {
  if (video.videoWidth && video.videoHeight) {
    part('step-stage').style.aspectRatio = `${video.videoWidth} / ${video.videoHeight}`;
  }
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

// Follows the picture: over the cuts, held at the end while the voice speaks.
function tick() {
  if (!run) return;
  run.frame = 0;
  const t = video.currentTime;
  drawBoxes(run.step, t);
  showTime(t);
  if (!run.pictureDone) {
    const move = nextMove(run.kept, t);
    if (move?.seek !== undefined) {
      video.currentTime = move.seek;
    } else if (move?.end) {
      run.pictureDone = true;
      video.pause();
    }
  }
  if (run.pictureDone && (run.voiceDone || !run.hasVoice)) {
    finish();
    return;
  }
  if (!video.paused || !run.pictureDone) run.frame = requestAnimationFrame(tick);
}

function finish() {
  if (!run) return;
  cancelAnimationFrame(run.frame);
  const id = run.step.id;
  run = null;
  video.pause();
  voice.pause();
  part('step-caption').hidden = true;
  // "Dividir" splits where the preview stopped.
  setIn('cursors', id, Math.round(video.currentTime * 10) / 10);
  editor.set({ playing: false });
}

export function stop() {
  if (!run) return;
  finish();
}

// Plays the step at `index` of the store's list from its first kept frame.
// `startedAt` is the click's time, to measure how long the start took.
export function playStep(index, startedAt = performance.now()) {
  const step = state.segments[index];
  if (!step || !loadedVideo) return;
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
  run = { step, kept, pictureDone: false, voiceDone: !hasVoice, hasVoice, frame: 0 };
  const mine = run;
  editor.set({ previewIndex: index, playing: true });
  video.addEventListener(
    'playing',
    () => {
      if (run === mine) part('step-preview').dataset.startMs = (performance.now() - startedAt).toFixed(1);
    },
    { once: true },
  );
  video.currentTime = kept[0][0];
  drawBoxes(step, kept[0][0]);
  const playing = video.play();
  if (playing) playing.catch(() => {});
  if (hasVoice) {
    const version = editor.get().voiceVersions[step.id] || 0;
    voice.src = `${mediaUrl(step.audio_path)}&v=${version}`;
    voice.currentTime = 0;
    const spoken = voice.play();
    if (spoken) spoken.catch(() => {});
    voice.onended = () => {
      if (run === mine) {
        mine.voiceDone = true;
        if (mine.pictureDone) finish();
      }
    };
  }
  run.frame = requestAnimationFrame(tick);
}

// Shows the step's first kept frame, paused, for drawing a box over it.
export function showStill(index) {
  const step = state.segments[index];
  if (!step || !loadedVideo) return false;
  stop();
  home(index);
  part('step-preview-title').textContent = `Paso #${step.id}`;
  const kept = keptRanges(step);
  const at = kept.length ? kept[0][0] : Number(step.start_sec) || 0;
  video.pause();
  video.currentTime = at;
  drawBoxes(step, at);
  showTime(at);
  editor.set({ previewIndex: index });
  return true;
}

// Drawing a box: `done(box)` gets the rectangle in fractions of the frame.
let drawDone = null;
export function startDrawing(index, done) {
  if (!showStill(index)) return;
  drawDone = done;
  part('step-draw').hidden = false;
  part('step-draw-hint').hidden = false;
  editor.set({ drawingIndex: index });
}

export function stopDrawing() {
  drawDone = null;
  part('step-draw').hidden = true;
  part('step-draw-box').hidden = true;
  part('step-draw-hint').hidden = true;
  if (editor.get().drawingIndex !== -1) editor.set({ drawingIndex: -1 });
}

function wireDrawing() {
  const layer = part('step-draw');
  const shape = part('step-draw-box');
  let from = null;
  const at = (e) => {
    const r = layer.getBoundingClientRect();
    return [(e.clientX - r.left) / r.width, (e.clientY - r.top) / r.height];
  };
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
    from = at(e);
    layer.setPointerCapture?.(e.pointerId);
    e.preventDefault();
  });
  layer.addEventListener('pointermove', (e) => {
    if (from) place(from, at(e));
  });
  layer.addEventListener('pointerup', (e) => {
    if (!from) return;
    const to = at(e);
    const rect = boxFromDrag(from[0], from[1], to[0], to[1]);
    from = null;
    const done = drawDone;
    stopDrawing();
    if (rect && done) done(rect);
  });
}

export function initPreview() {
  build();
  video.addEventListener('loadedmetadata', shapeStage);
  video.addEventListener('timeupdate', () => {
    if (run && !run.frame) tick();
  });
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
    if (run) stop();
    if (editor.get().drawingIndex !== -1) stopDrawing();
    const index = editor.get().previewIndex;
    if (index >= state.segments.length) editor.set({ previewIndex: -1 });
    home(editor.get().previewIndex);
  }, ['segments']);
  loadRecording();
}
