// The pictures under each step: its thumbnail strip and its voice's
// waveform, asked of the studio once per version of the step (its range, its
// clip) and kept in the editor's state. Two requests at a time, so a long
// script does not start a crowd of FFmpeg runs at once.
import { call, has } from '../../bridge.js';
import { state } from '../../state.js';
import { editor, setIn } from './editor_state.js';

export const WAVE_BUCKETS = 240;
const AT_ONCE = 2;

export const stripKey = (dir, step) => `${dir}|${step.id}|${step.start_sec}|${step.end_sec}`;
export const waveKey = (dir, step) =>
  `${dir}|${step.id}|${step.audio_path || ''}|${step.audio_dur_sec || 0}|${editor.get().voiceVersions[step.id] || 0}`;

function pump() {
  for (;;) {
    const { mediaRunning, mediaWaiting } = editor.get();
    if (mediaRunning >= AT_ONCE || !mediaWaiting.length) return;
    const [job, ...rest] = mediaWaiting;
    editor.set({ mediaWaiting: rest, mediaRunning: mediaRunning + 1 });
    job().finally(() => {
      editor.update((s) => ({ mediaRunning: s.mediaRunning - 1 }));
      pump();
    });
  }
}

function ask(map, key, method, ...args) {
  const name = `${map}:${key}`;
  if (editor.get().mediaAsked[name]) return;
  setIn('mediaAsked', name, true);
  const job = async () => {
    let answer = null;
    try {
      answer = await call(method, ...args);
    } catch (err) {
      console.warn(`${method}:`, err);
    }
    setIn(map, key, answer);
  };
  editor.update((s) => ({ mediaWaiting: [...s.mediaWaiting, job] }));
  pump();
}

// Asks for what the steps of the list lack.
export function requestMedia() {
  const dir = state.projectDir;
  if (!dir) return;
  for (const step of state.segments) {
    if (has('GetStepThumbnails')) ask('strips', stripKey(dir, step), 'GetStepThumbnails', dir, step.id);
    if (step.audio_path && has('GetStepWaveform')) {
      ask('waves', waveKey(dir, step), 'GetStepWaveform', dir, step.id, WAVE_BUCKETS);
    }
  }
}

// Draws `peaks` (0..1) as a mirrored outline across the canvas.
export function drawWave(canvas, peaks) {
  const width = canvas.clientWidth || 300;
  const height = canvas.clientHeight || 28;
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext('2d');
  g.clearRect(0, 0, width, height);
  if (!peaks || !peaks.length) return;
  g.fillStyle = '#60a5fa';
  const mid = height / 2;
  const step = width / peaks.length;
  peaks.forEach((p, i) => {
    const h = Math.max(1, p * (height - 2));
    g.fillRect(i * step, mid - h / 2, Math.max(1, step - 0.5), h);
  });
}
