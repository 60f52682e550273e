// The workspace of the active dub (state.activeDub): its header, localized
// fields, bilingual segments with their pace pills, and the rendered video.
// A newly loaded dub (state.activeDubLoad) fills everything anew; an edit only
// refreshes what it changed, so a field being typed in keeps its caret.
import {drawCards} from '../../cards.js';
import {state} from '../../state.js';
import {$, esc, mediaUrl, showValue, splitTags} from '../../util.js';

import {pacePill, segmentTiming, sourceBadge, subtitlesLabel, syncLabel, voiceProgress} from './logic.js';
import {editActiveDub, editDubSegment, lang, seconds} from './shared.js';

// onVoice(ids) when a segment's voice button is pressed.
export function renderWorkspace(onVoice) {
  const dub = state.activeDub;
  const workspace = $('dub-workspace');
  workspace.hidden = !dub;
  const load = String(state.activeDubLoad);
  const loaded = workspace.dataset.load !== load;
  workspace.dataset.load = load;
  if (loaded) renderOutput();
  if (!dub) return;
  if (loaded) {
    const l = lang(dub.target_language);
    $('dub-work-flag').textContent = l.flag;
    $('dub-work-name').textContent = `${l.name} (${l.native_name})`;
    $('dub-work-source').textContent = sourceBadge(dub.source);
    $('dub-title').value = dub.title || '';
    $('dub-tags').value = Array.isArray(dub.tags) ? dub.tags.join(', ') : '';
    $('dub-description').value = dub.description || '';
  }
  renderVoiceProgress(dub);
  const source = String(dub.source_language || '').toUpperCase();
  const name = lang(dub.target_language).name;
  // A newly opened dub builds its cards anew (its clips may keep their names).
  drawCards($('dub-segments'), dub.segments, {
    shape: `${load}|${dub.segments.map((seg) => seg.id).join(',')}`,
    build: (seg, i) => segmentCard(seg, i, source, name, onVoice),
    refresh: showSegment,
  });
}

function renderVoiceProgress(dub) {
  const progress = voiceProgress(dub.segments);
  const badge = $('dub-work-voices');
  badge.textContent = progress.text;
  badge.classList.toggle('done', progress.done);
}

function updatePace(card, seg) {
  const pace = pacePill(seg, state.dubSyncMode);
  const pill = card.querySelector('.dub-pace');
  pill.textContent = pace.text;
  pill.dataset.kind = pace.kind;
}

function showSegment(card, seg) {
  showValue(card.querySelector('.dub-narration'), seg.narration || '');
  showValue(card.querySelector('.dub-caption'), seg.caption || '');
  // The clip spoke the old text: it no longer belongs to this segment.
  if (!seg.audio_path) card.querySelector('.dub-audio')?.remove();
  updatePace(card, seg);
}

function segmentCard(seg, index, source, name, onVoice) {
  const card = document.createElement('article');
  card.className = 'dub-segment';
  card.dataset.id = String(seg.id);
  card.innerHTML = `
    <div class="dub-segment-head">
      <strong class="dub-step">Paso #${esc(seg.id)}</strong>
      <span class="muted dub-timing">${esc(segmentTiming(seg))}</span>
      <span class="pill dub-pace"></span>
      <span class="spacer"></span>
      ${
      seg.audio_path ?
          `<audio class="dub-audio" controls preload="metadata" src="${esc(mediaUrl(seg.audio_path))}"></audio>` :
          ''}
      <button type="button" class="btn btn-small dub-seg-voice">🎙 Voz</button>
    </div>
    <div class="dub-columns">
      <div class="dub-col">
        <span class="dub-col-title">${esc(`Original (${source})`)}</span>
        <p class="dub-original">${esc(seg.original_narration || '—')}</p>
        <p class="muted dub-original-caption">${esc(`Subtítulo: ${seg.original_caption || ''}`)}</p>
      </div>
      <div class="dub-col">
        <span class="dub-col-title">${esc(`Doblaje (${name})`)}</span>
        <textarea class="dub-narration" rows="3" aria-label="${
      esc(`Narración en ${name} del paso #${seg.id}`)}"></textarea>
        <input type="text" class="dub-caption" aria-label="${esc(`Subtítulo en ${name} del paso #${seg.id}`)}">
      </div>
    </div>`;
  updatePace(card, seg);
  const narration = card.querySelector('.dub-narration');
  const caption = card.querySelector('.dub-caption');
  narration.value = seg.narration || '';
  caption.value = seg.caption || '';
  narration.addEventListener(
      'input', () => { editDubSegment(index, {narration: narration.value, audio_path: '', audio_dur_sec: 0}); });
  caption.addEventListener('input', () => { editDubSegment(index, {caption: caption.value}); });
  card.querySelector('.dub-seg-voice').addEventListener('click', () => onVoice([seg.id]));
  return card;
}

function renderOutput() {
  const dub = state.activeDub;
  const card = $('dub-output');
  const video = $('dub-preview');
  const path = dub && dub.output_video_path;
  card.hidden = !path;
  if (!path) {
    video.removeAttribute('src');
    return;
  }
  video.src = mediaUrl(path);
  $('dub-out-duration').textContent = seconds(dub.total_duration_sec);
  $('dub-out-sync').textContent = syncLabel(dub.sync_mode);
  $('dub-out-subs').textContent = subtitlesLabel(!!dub.burn_subtitles);
}

// ---- Form and requests ----

const volume = () => Number($('dub-volume').value) / 100;

export function formSettings() {
  return {
    voice_id: $('dub-voice').value,
    voice_style: $('dub-style').value,
    sync_mode: $('dub-sync').value,
    mix_original_audio: $('dub-mix').checked,
    original_audio_volume: volume(),
    burn_subtitles: $('dub-burn').checked,
  };
}

// The workspace's fields into the active dub; answers the dub as it is now.
export function collectDub() {
  editActiveDub({
    title: $('dub-title').value,
    description: $('dub-description').value,
    tags: splitTags($('dub-tags').value),
    ...formSettings(),
  });
  return state.activeDub;
}

export function translateRequest(dir, code) {
  const s = formSettings();
  return {
    project_dir: dir,
    source_language: $('dub-source').value,
    target_language: code,
    tone: $('dub-tone').value,
    glossary_hint: $('dub-glossary').value,
    voice_id: s.voice_id,
    voice_style: s.voice_style,
    sync_mode: s.sync_mode,
    mix_original_audio: s.mix_original_audio,
    original_audio_volume: s.original_audio_volume,
    burn_subtitles: s.burn_subtitles,
  };
}

export function renderRequest(dir, code) {
  const s = formSettings();
  return {
    project_dir: dir,
    target_language: code,
    sync_mode: s.sync_mode,
    mix_original_audio: s.mix_original_audio,
    original_audio_volume: s.original_audio_volume,
    burn_subtitles: s.burn_subtitles,
  };
}
