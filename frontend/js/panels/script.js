// The script panel: analysing the recording, editing the title, tags,
// description and segments, and voicing all segments or one, after which the
// script is saved with its clips.
import {call} from '../bridge.js';
import {drawCards} from '../cards.js';
import {optionsHtml, refillSelect, TONES} from '../choices.js';
import {cancelJob, reportError, showLoading, toast, withOverlay} from '../feedback.js';
import {openForUser} from '../opener.js';
import {listProjects, onScriptLoaded} from '../projects.js';
import {state, store} from '../state.js';
import {loadAccount} from '../status.js';
import {patchAt, removeAt} from '../store.js';
import {RECORD_FIRST} from '../texts.js';
import {$, esc, showValue, splitTags} from '../util.js';

import {discardProject} from './record.js';
import {attachStepEditor, initScriptEditor, voicesReplaced} from './script-editor/editor.js';

const BUILT_IN_VOICES = ['Aoede', 'Puck', 'Charon', 'Kore'];

function output(text) {
  $('script-output').textContent = text;
}

// Fills the editor from a script (null empties it); the segment list follows
// the store.
export function fillScript(script) {
  const s = script || {};
  $('script-title').value = s.title || '';
  $('script-description').value = s.description || '';
  $('script-tags').value = Array.isArray(s.tags) ? s.tags.join(', ') : '';
  store.set({segments: Array.isArray(s.segments) ? s.segments.map((seg) => ({...seg})) : []});
}

function voiceBadge(seg) {
  return seg.audio_path ? `Voz lista (${Number(seg.audio_dur_sec) || 0}s)` : 'Sin audio';
}

const highlighted = (seg) => !!seg.highlight_box && Number(seg.highlight_box.w) > 0;

// Draws the segments of the store (subscribed to "segments"); a card's
// markup depends on its id and highlight.
export function renderSegments() {
  const segments = state.segments;
  drawCards($('segments'), segments, {
    shape: segments.map((seg) => `${seg.id}:${highlighted(seg)}`).join(','),
    build: segmentCard,
    refresh: showSegment,
    empty: `<p class="empty">${esc('Sin segmentos todavía. Analiza una grabación o agrega uno manualmente.')}</p>`,
  });
}

function showSegment(card, seg) {
  showValue(card.querySelector('.seg-start'), seg.start_sec);
  showValue(card.querySelector('.seg-end'), seg.end_sec);
  showValue(card.querySelector('.seg-narration'), seg.narration || '');
  showValue(card.querySelector('.seg-caption'), seg.caption || '');
  const badge = card.querySelector('.voice-badge');
  badge.textContent = voiceBadge(seg);
  badge.classList.toggle('ready', !!seg.audio_path);
}

// The segment at `index` with `patch` applied.
function editSegment(index, patch) { store.update('segments', (segments) => patchAt(segments, index, patch)); }

function segmentCard(seg, index) {
  const card = document.createElement('article');
  card.className = 'segment-card';
  card.dataset.id = String(seg.id);
  card.innerHTML = `
    <div class="segment-head">
      <strong class="segment-step">Paso #${esc(seg.id)}</strong>
      <label class="inline">Inicio <input type="number" class="seg-start" step="0.1" min="0" value="${
      esc(seg.start_sec)}"></label>
      <label class="inline">Fin <input type="number" class="seg-end" step="0.1" min="0" value="${
      esc(seg.end_sec)}"></label>
      <span class="voice-badge${seg.audio_path ? ' ready' : ''}">${esc(voiceBadge(seg))}</span>
      ${highlighted(seg) ? `<span class="pill">${esc('🎯 Área resaltada')}</span>` : ''}
      <span class="spacer"></span>
      <button type="button" class="btn btn-small seg-voice">Regenerar voz</button>
      <button type="button" class="btn btn-small btn-danger seg-delete">Eliminar</button>
    </div>
    <textarea class="seg-narration" rows="3" placeholder="Narración" aria-label="Narración del paso #${
      esc(seg.id)}"></textarea>
    <input type="text" class="seg-caption" placeholder="Subtítulo en pantalla" aria-label="Subtítulo del paso #${
      esc(seg.id)}">`;
  // Values are set as properties so the user's text is never parsed as markup.
  card.querySelector('.seg-narration').value = seg.narration || '';
  card.querySelector('.seg-caption').value = seg.caption || '';
  const number = (v) => Math.max(0, Number(v) || 0);
  card.querySelector('.seg-start')
      .addEventListener('change', (e) => { editSegment(index, {start_sec: number(e.target.value)}); });
  card.querySelector('.seg-end')
      .addEventListener('change', (e) => { editSegment(index, {end_sec: number(e.target.value)}); });
  card.querySelector('.seg-narration').addEventListener('input', (e) => {
    // The clip spoke the old text: it no longer belongs to this segment.
    editSegment(index, {narration: e.target.value, audio_path: '', audio_dur_sec: 0});
  });
  card.querySelector('.seg-caption')
      .addEventListener('input', (e) => { editSegment(index, {caption: e.target.value}); });
  card.querySelector('.seg-voice').addEventListener('click', () => voice([state.segments[index].id]));
  card.querySelector('.seg-delete')
      .addEventListener('click', () => { store.update('segments', (segments) => removeAt(segments, index)); });
  attachStepEditor(card, index);
  return card;
}

function addSegment() {
  const last = state.segments[state.segments.length - 1];
  const start = last ? Number(last.end_sec) || 0 : 0;
  const added = {
    id: last ? (Number(last.id) || 0) + 1 : 1,
    start_sec: start,
    end_sec: start + 3,
    narration: '',
    caption: '',
  };
  store.update('segments', (segments) => [...segments, added]);
}

async function analyze() {
  if (!state.projectDir) {
    toast(RECORD_FIRST, 'warning');
    return;
  }
  output('Enviando proxy liviano a KORVEL Cloud para análisis con Gemini...');
  showLoading(
    'Analizando grabación con IA...',
    'Gemini está observando el video y redactando el guion paso a paso',
    undefined,
    cancelJob,
  );
  let script;
  try {
    script = await withOverlay(() =>
      call('AnalyzeRecording', state.projectDir, $('script-lang').value, $('script-tone').value, $('script-context').value),
    );
  } catch (err) {
    reportError(err, 'script-output');
    return;
  }
  if (!script) return;
  fillScript(script);
  const steps = state.segments.length;
  output(`Guion generado con ${steps} pasos (tokens usados: ${script.tokens_used ?? 0}).`);
  toast(`Guion generado (${steps} pasos).`, 'success');
  await loadAccount();
}

// The segments with the clips of a narration answer (the first segment of
// each clip's id takes it).
function withClips(segments, clips) {
  const voiced = new Map();
  for (const clip of clips) {
    const seg = segments.find((s) => s.id === clip.id);
    if (seg) voiced.set(seg, { audio_path: clip.local_path || '', audio_dur_sec: Number(clip.duration_sec) || 0 });
  }
  return segments.map((seg) => (voiced.has(seg) ? { ...seg, ...voiced.get(seg) } : seg));
}

// Voices the segments with these ids (all when `ids` is absent).
async function voice(ids) {
  if (!state.segments.length) {
    toast('Agrega o genera al menos un segmento primero.', 'warning');
    return;
  }
  if (!state.projectDir) {
    toast(RECORD_FIRST, 'warning');
    return;
  }
  const chosen = ids ? state.segments.filter((s) => ids.includes(s.id)) : state.segments;
  const count = chosen.length;
  output(`Generando voz para ${count} segmento(s)...`);
  showLoading('Generando narración con IA...', `Sintetizando ${count} segmento(s) de audio con Gemini`, undefined, cancelJob);
  const dir = state.projectDir;
  let tts;
  try {
    tts = await withOverlay(async () => {
      const answer = await call(
        'GenerateNarration',
        dir,
        $('script-voice').value,
        $('script-style').value,
        chosen.map((s) => ({ id: s.id, narration: s.narration || '' })),
      );
      if (!answer) return answer;
      store.update('segments', (segments) => withClips(segments, Array.isArray(answer.clips) ? answer.clips : []));
      await call('SaveScript', dir, {
        title: $('script-title').value,
        description: $('script-description').value,
        tags: splitTags($('script-tags').value),
        segments: state.segments,
        tokens_used: answer.tokens_used ?? 0,
      });
      voicesReplaced((answer.clips || []).map((c) => c.id));
      return answer;
    });
  } catch (err) {
    reportError(err, 'script-output');
    return;
  }
  if (!tts) return;
  const clips = Array.isArray(tts.clips) ? tts.clips.length : 0;
  output(`Voces generadas (${clips} clips · tokens usados: ${tts.tokens_used ?? 0}).`);
  toast('Narración generada correctamente.', 'success');
  await loadAccount();
  await listProjects();
}

// The account's voices replace the built-in choices; the current choice
// stays when the account still offers it.
export function setVoices(voices) {
  const list = voices.length
    ? voices.map((v) => [v.id, v.label || v.id])
    : BUILT_IN_VOICES.map((v) => [v, v]);
  refillSelect($('script-voice'), list);
}

export function initScript() {
  $('script-tone').innerHTML = optionsHtml(TONES, 'didactico');
  setVoices([]);
  $('btn-analyze').addEventListener('click', analyze);
  $('btn-voice-all').addEventListener('click', () => voice());
  $('btn-add-segment').addEventListener('click', addSegment);
  $('btn-script-open').addEventListener('click', () => openForUser('PlayVideo', state.rawVideoPath));
  $('btn-script-discard').addEventListener('click', discardProject);
  onScriptLoaded(fillScript);
  output('Aún no se ha generado un guion.');
  store.subscribe(renderSegments, ['segments']);
  renderSegments();
  initScriptEditor();
}
