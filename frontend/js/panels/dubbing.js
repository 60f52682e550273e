// The dubbing panel ("dubbing"): pick a project and one or more target
// languages, translate, edit the bilingual script, voice, render and publish
// the dubbed videos, one language at a time or as a batch. The dub being
// edited lives in state.activeDub and is changed in place by its fields.
import { call } from '../bridge.js';
import { reportError, showLoading, toast, withOverlay } from '../feedback.js';
import { openForUser } from '../opener.js';
import { setBanner } from '../nav.js';
import { importVideoFile, listProjects, selectProject } from '../projects.js';
import { state, store } from '../state.js';
import { loadAccount, onAccount } from '../status.js';
import { $, errorText, esc, mediaUrl, splitTags } from '../util.js';
import {
  BUILT_IN_LANGUAGES,
  chipStatus,
  dubNote,
  keptVoice,
  languageInfo,
  pacePill,
  segmentTiming,
  selectionCounter,
  selectionForSource,
  sourceBadge,
  subtitlesLabel,
  syncLabel,
  toggleLanguage,
  versionMeta,
  versionPill,
  voiceChoices,
  voiceProgress,
} from './dubbing/logic.js';
import { DUBBING_MARKUP } from './dubbing/markup.js';
import { pickProject, projectChoices, projectSubPath } from './project_selector.js';
import { refillSelect } from '../choices.js';
import { deleteWithUndo } from '../trash.js';
import { DUB_DRAFT, GO_TO_RECORD, GO_TO_STEP_1 } from '../texts.js';

// The project the selector shows and the studio selection it last followed.
let shownDir = '';
let seenSelected = '';
let accountVoices = [];

const lang = (code) => languageInfo(code, state.dubLanguages);
const flagName = (code) => `${lang(code).flag} ${lang(code).name}`;
const seconds = (v) => `${(Number(v) || 0).toFixed(2)}s`;

// The status area belongs to a project: each project keeps its last status,
// shown again when it is chosen, so a finished batch never shows under another.
const statusByDir = new Map();
function status(text, dir = shownDir) {
  statusByDir.set(dir, text);
  if (dir === shownDir) $('dub-status').textContent = text;
}
function showStatusOf(dir) {
  $('dub-status').textContent = statusByDir.get(dir) || '';
}
// A failed call: an error toast, and its text as the project's status.
function fail(err, dir = shownDir) {
  status(reportError(err), dir);
}

// ---- Languages ----

// The built-in list serves at once; the studio's own list replaces it when
// it answers.
export async function loadDubLanguages() {
  useBuiltInLanguages();
  try {
    const languages = await call('GetDubLanguages');
    if (Array.isArray(languages) && languages.length) store.set({ dubLanguages: languages });
  } catch (err) {
    console.warn('No se pudo leer los idiomas de doblaje:', err);
  }
}

function useBuiltInLanguages() {
  if (!state.dubLanguages.length) store.set({ dubLanguages: BUILT_IN_LANGUAGES.map((l) => ({ ...l })) });
}

function renderChips() {
  const box = $('dub-chips');
  if (!box) return;
  const source = $('dub-source').value;
  const languages = (state.dubLanguages.length ? state.dubLanguages : BUILT_IN_LANGUAGES).filter((l) => l.code !== source);
  box.replaceChildren(
    ...languages.map((l) => {
      const chip = document.createElement('button');
      chip.type = 'button';
      chip.className = 'dub-chip';
      chip.dataset.code = l.code;
      chip.classList.toggle('selected', state.dubSelectedLangs.includes(l.code));
      const summary = state.dubVersions.find((v) => v.language === l.code);
      const chipState = chipStatus(summary);
      chip.innerHTML = `<span class="dub-flag">${esc(l.flag)}</span>
        <span class="dub-chip-names"><strong>${esc(l.name)}</strong><small>${esc(l.native_name)}</small></span>
        ${chipState ? `<span class="dub-chip-status">${esc(chipState)}</span>` : ''}`;
      chip.addEventListener('click', () => {
        store.update((s) => ({ dubSelectedLangs: toggleLanguage(s.dubSelectedLangs, l.code) }));
      });
      return chip;
    }),
  );
  $('dub-counter').textContent = selectionCounter(state.dubSelectedLangs.length);
}

function changeSource() {
  store.update((s) => ({ dubSelectedLangs: selectionForSource(s.dubSelectedLangs, $('dub-source').value) }));
}

// The account's voices replace the built-in ones.
function setVoices(voices) {
  accountVoices = voices;
  const select = $('dub-voice');
  const choices = voiceChoices(accountVoices);
  refillSelect(select, choices, keptVoice(select.value, choices));
}

// ---- Project ----

function fillProjects(projects) {
  const select = $('dub-project');
  shownDir = pickProject(projects, state.projectDir, shownDir, seenSelected);
  refillSelect(select, projectChoices(projects, dubNote));
  select.value = shownDir;
}

// Opening the panel redraws the picker and, once the projects are listed,
// shows the chosen project's dubs.
export const dubbingPanel = { key: 'dubbing', needs: ['projects'], onEnter: redrawOnEnter, onLoaded: reloadProject };

function redrawOnEnter() {
  renderChips();
  if (state.projects.length) fillProjects(state.projects);
}

// Entering the panel, after the project listing.
async function reloadProject() {
  fillProjects(state.projects);
  seenSelected = state.projectDir;
  await openProject();
}

async function chooseProject() {
  shownDir = $('dub-project').value;
  seenSelected = state.projectDir;
  await openProject();
}

function setBannerFor() {
  if (!shownDir) {
    setBanner('dubbing', {
      title: 'Aún no tienes un video seleccionado para doblar',
      detail: 'Graba tu pantalla, usa el Piloto Automático o pulsa «Importar video propio» para doblarlo a múltiples idiomas.',
      action: GO_TO_RECORD,
      target: 'record',
    });
  } else if (!state.connected) {
    setBanner('dubbing', {
      title: 'Conecta tu tenant de KORVEL Cloud para traducción y voces IA',
      detail: 'Puedes editar borradores localmente, pero necesitas estar conectado para traducir con IA y sintetizar voces.',
      action: GO_TO_STEP_1,
      target: 'connect',
    });
  } else {
    setBanner('dubbing', null);
  }
}

// Shows the project's dubs and opens one.
async function openProject() {
  setBannerFor();
  showStatusOf(shownDir);
  if (!shownDir) {
    store.set({ dubVersions: [] });
    setActiveDub(null);
    return;
  }
  const dir = shownDir;
  await listDubs();
  if (dir !== shownDir) return;
  // The dub being edited stays as it is, unsaved edits included, while its
  // language is still there; else the first dub opens.
  const active = state.activeDub;
  const keep = active && active.project_dir === dir && state.dubVersions.some((v) => v.language === active.target_language);
  if (keep) {
    collectDub();
    setActiveDub(active);
  } else if (state.dubVersions.length) await openDub(state.dubVersions[0].language);
  else setActiveDub(null);
}

async function listDubs() {
  const dir = shownDir;
  let dubs = [];
  try {
    dubs = (await call('ListProjectDubs', dir)) || [];
  } catch (err) {
    console.warn('No se pudo listar los doblajes:', err);
    dubs = [];
  }
  if (dir !== shownDir) return;
  store.set({ dubVersions: Array.isArray(dubs) ? dubs : [] });
}

async function openDub(code) {
  let dub;
  try {
    dub = await call('LoadProjectDub', shownDir, code);
  } catch (err) {
    fail(err);
    return;
  }
  if (dub) setActiveDub(dub);
}

async function importVideo() {
  const project = await importVideoFile();
  if (!project) return;
  await selectProject(project, { quiet: true });
  await listProjects();
  shownDir = project.project_dir;
  seenSelected = state.projectDir;
  $('dub-project').value = shownDir;
  await openProject();
  toast('Video importado. Elige los idiomas destino y comienza el doblaje.', 'success', 4500);
}

// ---- Versions ----

function renderVersions() {
  const card = $('dub-versions-card');
  card.hidden = !state.dubVersions.length;
  $('dub-versions').replaceChildren(
    ...state.dubVersions.map((v) => {
      const item = document.createElement('button');
      item.type = 'button';
      item.className = 'dub-version';
      item.dataset.code = v.language;
      const l = lang(v.language);
      const pill = versionPill(v);
      item.innerHTML = `<span class="dub-flag">${esc(v.flag || l.flag)}</span>
        <strong class="dub-version-label">${esc(v.label || l.name)}</strong>
        <span class="pill dub-version-pill${pill === DUB_DRAFT ? '' : ' ready'}">${esc(pill)}</span>
        <span class="dub-version-meta">${esc(versionMeta(v))}</span>`;
      item.addEventListener('click', () => openDub(v.language));
      return item;
    }),
  );
}

// ---- Workspace ----

function setActiveDub(dub) {
  store.set({ activeDub: dub });
  $('dub-workspace').hidden = !dub;
  for (const item of document.querySelectorAll('.dub-version')) {
    item.classList.toggle('active', !!dub && item.dataset.code === dub.target_language);
  }
  renderOutput();
  if (!dub) return;
  const l = lang(dub.target_language);
  $('dub-work-flag').textContent = l.flag;
  $('dub-work-name').textContent = `${l.name} (${l.native_name})`;
  $('dub-work-source').textContent = sourceBadge(dub.source);
  $('dub-title').value = dub.title || '';
  $('dub-tags').value = Array.isArray(dub.tags) ? dub.tags.join(', ') : '';
  $('dub-description').value = dub.description || '';
  renderSegments();
}

function renderVoiceProgress() {
  const dub = state.activeDub;
  const progress = voiceProgress(dub.segments || []);
  const badge = $('dub-work-voices');
  badge.textContent = progress.text;
  badge.classList.toggle('done', progress.done);
}

function renderSegments() {
  const dub = state.activeDub;
  if (!dub) return;
  if (!Array.isArray(dub.segments)) dub.segments = [];
  renderVoiceProgress();
  const source = String(dub.source_language || '').toUpperCase();
  const name = lang(dub.target_language).name;
  $('dub-segments').replaceChildren(...dub.segments.map((seg) => segmentCard(seg, source, name)));
}

function updatePace(card, seg) {
  const pace = pacePill(seg, $('dub-sync').value);
  const pill = card.querySelector('.dub-pace');
  pill.textContent = pace.text;
  pill.dataset.kind = pace.kind;
}

function segmentCard(seg, source, name) {
  const card = document.createElement('article');
  card.className = 'dub-segment';
  card.dataset.id = String(seg.id);
  card.innerHTML = `
    <div class="dub-segment-head">
      <strong class="dub-step">Paso #${esc(seg.id)}</strong>
      <span class="muted dub-timing">${esc(segmentTiming(seg))}</span>
      <span class="pill dub-pace"></span>
      <span class="spacer"></span>
      ${seg.audio_path ? `<audio class="dub-audio" controls preload="metadata" src="${esc(mediaUrl(seg.audio_path))}"></audio>` : ''}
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
        <textarea class="dub-narration" rows="3" aria-label="${esc(`Narración en ${name} del paso #${seg.id}`)}"></textarea>
        <input type="text" class="dub-caption" aria-label="${esc(`Subtítulo en ${name} del paso #${seg.id}`)}">
      </div>
    </div>`;
  updatePace(card, seg);
  const narration = card.querySelector('.dub-narration');
  const caption = card.querySelector('.dub-caption');
  narration.value = seg.narration || '';
  caption.value = seg.caption || '';
  narration.addEventListener('input', () => {
    seg.narration = narration.value;
    // The clip spoke the old text: it no longer belongs to this segment.
    seg.audio_path = '';
    seg.audio_dur_sec = 0;
    card.querySelector('.dub-audio')?.remove();
    updatePace(card, seg);
    renderVoiceProgress();
  });
  caption.addEventListener('input', () => {
    seg.caption = caption.value;
  });
  card.querySelector('.dub-seg-voice').addEventListener('click', () => voiceDub([seg.id]));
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

function formSettings() {
  return {
    voice_id: $('dub-voice').value,
    voice_style: $('dub-style').value,
    sync_mode: $('dub-sync').value,
    mix_original_audio: $('dub-mix').checked,
    original_audio_volume: volume(),
    burn_subtitles: $('dub-burn').checked,
  };
}

// The workspace's fields into the active dub.
function collectDub() {
  const dub = state.activeDub;
  dub.title = $('dub-title').value;
  dub.description = $('dub-description').value;
  dub.tags = splitTags($('dub-tags').value);
  Object.assign(dub, formSettings());
  return dub;
}

function translateRequest(code) {
  const s = formSettings();
  return {
    project_dir: shownDir,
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

function renderRequest(dir, code) {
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

// The stop button of every dubbing overlay.
function cancelDubbing() {
  call('CancelDubbing').catch((err) => console.warn('No se pudo cancelar el doblaje:', err));
  toast('Cancelando operación de doblaje...', 'warning', 3500);
}

function overlay(title, detail, percent) {
  showLoading(title, detail, percent, cancelDubbing);
}

// Saves the active dub; `quiet` before another operation. Answers whether it could.
async function saveDub(quiet) {
  if (!state.activeDub) return false;
  try {
    await call('SaveProjectDub', collectDub());
  } catch (err) {
    fail(err);
    return false;
  }
  if (!quiet) toast('Cambios del doblaje guardados.', 'success', 3000);
  return true;
}

async function refreshAfterJob() {
  await listDubs();
  await listProjects();
  await loadAccount();
}

// ---- Translation and the automatic batch ----

function checkBatch() {
  if (!shownDir) {
    toast('Selecciona o importa un video primero.', 'warning');
    return null;
  }
  const codes = [...state.dubSelectedLangs];
  if (!codes.length) {
    toast('Selecciona al menos un idioma destino.', 'warning');
    return null;
  }
  return codes;
}

async function translateSelection() {
  const codes = checkBatch();
  if (!codes) return;
  let last = null;
  try {
    await withOverlay(async () => {
      for (const [i, code] of codes.entries()) {
        overlay(
          `Traduciendo a ${flagName(code)} (${i + 1}/${codes.length})`,
          'Adaptando narración y subtítulos preservando el ritmo de cada escena',
          15,
        );
        last = (await call('TranslateProjectDub', translateRequest(code))) || last;
      }
    });
  } catch (err) {
    fail(err);
    await refreshAfterJob();
    return;
  }
  if (last) setActiveDub(last);
  await refreshAfterJob();
  const names = codes.map(flagName).join(', ');
  status(`Traducción completada para: ${names}\nRevisa el guion bilingüe abajo y genera las voces IA.`);
  toast(`Traducción lista (${names}).`, 'success');
}

// A batch that stopped at `code`: what failed, what is ready and which
// languages were never tried, so the user knows what to run again.
export function batchStopText(failure, code, doneCodes, untried, name = (c) => c) {
  const parts = [`${failure.replace(/[.\s]+$/, '')}.`];
  if (doneCodes.length) parts.push(`Listos: ${doneCodes.map(name).join(', ')}.`);
  if (untried.length) {
    parts.push(`Sin intentar: ${untried.map(name).join(', ')}. Vuelve a lanzar el doblaje con esos idiomas cuando se resuelva.`);
  }
  return parts.join(' ');
}

async function fullDubbing() {
  const codes = checkBatch();
  if (!codes) return;
  if (!state.connected) {
    toast('Conecta tu tenant de KORVEL Cloud en el Paso 1 para el doblaje automático completo.', 'warning');
    return;
  }
  const dir = shownDir;
  const done = [];
  let stopped = null;
  let at = 0;
  const untried = () => codes.slice(at + 1);
  const langName = (c) => lang(c).name;
  try {
    await withOverlay(async () => {
      for (const [i, code] of codes.entries()) {
        at = i;
        const place = `[${i + 1}/${codes.length}]`;
        overlay(`${place} Traduciendo a ${flagName(code)}`, 'Paso 1 de 3: Traducción y adaptación de guion', 10);
        const dub = await call('TranslateProjectDub', translateRequest(code));
        if (!dub) return;
        if (dub.source === 'manual') {
          stopped = { code, dub };
          return;
        }
        overlay(`${place} Sintetizando voz (${flagName(code)})`, 'Paso 2 de 3: Generando narración IA', 10);
        await call('GenerateDubVoices', {
          project_dir: dir,
          target_language: code,
          voice_id: dub.voice_id,
          voice_style: dub.voice_style,
          segment_ids: [],
        });
        overlay(`${place} Renderizando HD (${flagName(code)})`, 'Paso 3 de 3: Ensamblando MP4 + SRT + WebVTT', 10);
        const rendered = await call('RenderDubVideo', renderRequest(dir, code));
        done.push({ code, result: rendered || {} });
      }
    });
  } catch (err) {
    const failure = `No se pudo doblar a ${langName(codes[at])}: ${errorText(err)}`;
    const text = batchStopText(failure, codes[at], done.map((d) => d.code), untried(), langName);
    status(text, dir);
    toast(text, 'error', 12000);
    await refreshAfterJob();
    return;
  }
  if (stopped) {
    const text = batchStopText(
      `No se pudo traducir automáticamente a ${langName(stopped.code)} (sin conexión al traductor). Revisa el guion antes de generar voces`,
      stopped.code,
      done.map((d) => d.code),
      untried(),
      langName,
    );
    setActiveDub(stopped.dub);
    await refreshAfterJob();
    status(text, dir);
    toast(text, 'warning', 7000);
    return;
  }
  if (!done.length) return;
  await refreshAfterJob();
  await openDub(done[done.length - 1].code);
  const lines = done.map(({ code, result }) => `• ${flagName(code)} (${seconds(result.total_duration_sec)})`);
  status(`Doblaje completo finalizado:\n${lines.join('\n')}`, dir);
  toast(`¡Doblaje completo listo para ${done.length} idioma(s)!`, 'success', 6500);
}

// ---- Voices, render, publish and delete of the active dub ----

async function voiceDub(ids) {
  const dub = state.activeDub;
  if (!dub) return;
  if (!state.connected) {
    toast('Conecta tu tenant de KORVEL Cloud en el Paso 1 para sintetizar voces IA.', 'warning');
    return;
  }
  if (!(await saveDub(true))) return;
  const code = dub.target_language;
  overlay(`Sintetizando voz IA (${flagName(code)})`, 'Generando clips de audio sincronizados', 10);
  let voiced;
  try {
    voiced = await withOverlay(() =>
      call('GenerateDubVoices', {
        project_dir: dub.project_dir,
        target_language: code,
        voice_id: dub.voice_id,
        voice_style: dub.voice_style,
        segment_ids: ids || [],
      }),
    );
  } catch (err) {
    fail(err);
    await listDubs();
    return;
  }
  if (!voiced) return;
  setActiveDub(voiced);
  await listDubs();
  await loadAccount();
  toast(`Voces en ${lang(code).name} generadas correctamente.`, 'success');
}

async function renderActive() {
  const dub = state.activeDub;
  if (!dub) return;
  if (!(await saveDub(true))) return;
  const code = dub.target_language;
  overlay(`Renderizando doblaje HD (${flagName(code)})`, 'Sincronizando audio doblado y subtítulos con FFmpeg', 10);
  let result;
  try {
    result = await withOverlay(() => call('RenderDubVideo', renderRequest(dub.project_dir, code)));
  } catch (err) {
    fail(err);
    return;
  }
  if (!result) return;
  await openDub(code);
  await listDubs();
  const name = lang(code).name;
  status(
    `Video doblado (${name}) listo: ${result.video_path}\n` +
      `Duración: ${seconds(result.total_duration_sec)} · Segmentos con ajuste de ritmo: ${result.speed_adjusted ?? 0} · Pausas agregadas: ${seconds(result.freeze_added_sec)}\n` +
      `Subtítulos: ${result.subtitles_srt_path}`,
  );
  $('dub-output').scrollIntoView?.({ behavior: 'smooth', block: 'start' });
  toast(`Video doblado en ${name} renderizado en HD.`, 'success', 5500);
}

async function publishActive() {
  const dub = state.activeDub;
  if (!dub || !dub.output_video_path) {
    toast('Renderiza primero el video doblado en HD.', 'warning');
    return;
  }
  if (!state.connected) {
    toast('Conecta tu tenant de KORVEL Cloud en el Paso 1 para publicar.', 'warning');
    return;
  }
  collectDub();
  const code = dub.target_language;
  const name = lang(code).name;
  showLoading(`Publicando doblaje (${flagName(code)})`, 'Subiendo video doblado a la Biblioteca de Medios de tu tenant');
  try {
    await withOverlay(() =>
      call('PublishToKorvel', {
        video_path: dub.output_video_path,
        title: dub.title || `Tutorial (${name})`,
        description: dub.description || '',
        tags: dub.tags || [],
        channel_account_ids: [],
        format: 'feed',
        mode: 'library',
      }),
    );
  } catch (err) {
    fail(err);
    return;
  }
  toast(`Versión doblada en ${name} subida a KORVEL Cloud.`, 'success');
}

async function deleteActive() {
  const dub = state.activeDub;
  if (!dub) return;
  const code = dub.target_language;
  const dir = dub.project_dir;
  const voiced = (dub.segments || []).filter((seg) => !!seg.audio_path).length;
  const holds = [`guion traducido (${(dub.segments || []).length} segmentos)`];
  if (voiced) holds.push(voiced === 1 ? '1 voz' : `${voiced} voces`);
  if (dub.output_video_path) holds.push('video doblado y subtítulos');
  const afterList = async () => {
    await listDubs();
    await listProjects();
  };
  await deleteWithUndo({
    path: projectSubPath(dir, 'dubs', code),
    title: '¿Eliminar este idioma?',
    name: `la versión doblada en ${flagName(code)}`,
    contents: `Incluye: ${holds.join(', ')}.`,
    remove: () => call('DeleteProjectDub', dir, code),
    afterRemove: async () => {
      setActiveDub(null);
      await afterList();
    },
    doneText: `Versión doblada en ${lang(code).name} eliminada.`,
    onRestored: async () => {
      await afterList();
      if (dir === shownDir) await openDub(code);
    },
  });
}

export function initDubbing() {
  const body = $('dubbing-body');
  body.className = 'dub-root';
  body.innerHTML = DUBBING_MARKUP;
  useBuiltInLanguages();
  setVoices([]);
  fillProjects([]);
  renderChips();
  renderVersions();
  $('dub-project').addEventListener('change', chooseProject);
  $('dub-refresh').addEventListener('click', () => listProjects());
  $('dub-import').addEventListener('click', importVideo);
  $('dub-source').addEventListener('change', changeSource);
  $('dub-volume').addEventListener('input', () => {
    $('dub-volume-label').textContent = `${$('dub-volume').value}%`;
  });
  // The pace pills show how the voices would fit under the chosen sync mode.
  $('dub-sync').addEventListener('change', renderSegments);
  $('dub-translate').addEventListener('click', translateSelection);
  $('dub-full').addEventListener('click', fullDubbing);
  $('dub-save').addEventListener('click', () => saveDub(false));
  $('dub-delete').addEventListener('click', deleteActive);
  $('dub-voice-all').addEventListener('click', () => voiceDub());
  $('dub-render').addEventListener('click', renderActive);
  $('dub-publish').addEventListener('click', publishActive);
  $('dub-play').addEventListener('click', () => openForUser('PlayVideo', state.activeDub?.output_video_path));
  $('dub-open-srt').addEventListener('click', () => openForUser('OpenLocalFile', state.activeDub?.subtitles_srt_path));
  $('dub-open-folder').addEventListener('click', () => {
    const dub = state.activeDub;
    if (dub) openForUser('OpenFolder', projectSubPath(dub.project_dir, 'dubs', dub.target_language));
  });
  store.subscribe(({ projects }) => fillProjects(projects), ['projects']);
  // The picker shows each language's dub state; the versions card the dubs.
  store.subscribe(renderChips, ['dubLanguages', 'dubSelectedLangs', 'dubVersions']);
  store.subscribe(renderVersions, ['dubVersions']);
  onAccount((me, voices) => {
    if (voices.length) setVoices(voices);
  });
}
