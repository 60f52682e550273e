// The dubbing panel's jobs: translating the chosen languages, the automatic
// batch (translate, voice, render), and voicing, rendering, publishing,
// saving and deleting the active dub.
import {call} from '../../bridge.js';
import {showLoading, toast, withOverlay} from '../../feedback.js';
import {listProjects} from '../../projects.js';
import {state} from '../../state.js';
import {loadAccount} from '../../status.js';
import {deleteWithUndo} from '../../trash.js';
import {$, errorText} from '../../util.js';
import {projectSubPath} from '../project_selector.js';

import {listDubs, openDub} from './project.js';
import {fail, flagName, lang, seconds, setActiveDub, shownDir, status} from './shared.js';
import {collectDub, renderRequest, translateRequest} from './workspace.js';

// The stop button of every dubbing overlay.
function cancelDubbing() {
  call('CancelDubbing').catch((err) => console.warn('No se pudo cancelar el doblaje:', err));
  toast('Cancelando operación de doblaje...', 'warning', 3500);
}

function overlay(title, detail, percent) { showLoading(title, detail, percent, cancelDubbing); }

// Saves the active dub; `quiet` before another operation. Answers whether it could.
export async function saveDub(quiet) {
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
  if (!shownDir()) {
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

export async function translateSelection() {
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
        last = (await call('TranslateProjectDub', translateRequest(shownDir(), code))) || last;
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
    parts.push(`Sin intentar: ${
        untried.map(name).join(', ')}. Vuelve a lanzar el doblaje con esos idiomas cuando se resuelva.`);
  }
  return parts.join(' ');
}

export async function fullDubbing() {
  const codes = checkBatch();
  if (!codes) return;
  if (!state.connected) {
    toast('Conecta tu tenant de KORVEL Cloud en el Paso 1 para el doblaje automático completo.', 'warning');
    return;
  }
  const dir = shownDir();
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
        const dub = await call('TranslateProjectDub', translateRequest(dir, code));
        if (!dub) return;
        if (dub.source === 'manual') {
          stopped = {code, dub};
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
        done.push({code, result: rendered || {}});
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
        `No se pudo traducir automáticamente a ${
            langName(stopped.code)} (sin conexión al traductor). Revisa el guion antes de generar voces`,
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
  const lines = done.map(({code, result}) => `• ${flagName(code)} (${seconds(result.total_duration_sec)})`);
  status(`Doblaje completo finalizado:\n${lines.join('\n')}`, dir);
  toast(`¡Doblaje completo listo para ${done.length} idioma(s)!`, 'success', 6500);
}

// ---- Voices, render, publish and delete of the active dub ----

export async function voiceDub(ids) {
  if (!state.activeDub) return;
  if (!state.connected) {
    toast('Conecta tu tenant de KORVEL Cloud en el Paso 1 para sintetizar voces IA.', 'warning');
    return;
  }
  if (!(await saveDub(true))) return;
  // The dub as saved, with the form's voice.
  const dub = state.activeDub;
  const code = dub.target_language;
  overlay(`Sintetizando voz IA (${flagName(code)})`, 'Generando clips de audio sincronizados', 10);
  let voiced;
  try {
    voiced = await withOverlay(
        () => call('GenerateDubVoices', {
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

export async function renderActive() {
  if (!state.activeDub) return;
  if (!(await saveDub(true))) return;
  const dub = state.activeDub;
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
          `Duración: ${seconds(result.total_duration_sec)} · Segmentos con ajuste de ritmo: ${
              result.speed_adjusted ?? 0} · Pausas agregadas: ${seconds(result.freeze_added_sec)}\n` +
          `Subtítulos: ${result.subtitles_srt_path}`,
  );
  $('dub-output').scrollIntoView?.({behavior: 'smooth', block: 'start'});
  toast(`Video doblado en ${name} renderizado en HD.`, 'success', 5500);
}

export async function publishActive() {
  if (!state.activeDub || !state.activeDub.output_video_path) {
    toast('Renderiza primero el video doblado en HD.', 'warning');
    return;
  }
  if (!state.connected) {
    toast('Conecta tu tenant de KORVEL Cloud en el Paso 1 para publicar.', 'warning');
    return;
  }
  const dub = collectDub();
  const code = dub.target_language;
  const name = lang(code).name;
  showLoading(
      `Publicando doblaje (${flagName(code)})`, 'Subiendo video doblado a la Biblioteca de Medios de tu tenant');
  try {
    await withOverlay(
        () => call('PublishToKorvel', {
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

export async function deleteActive() {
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
      if (dir === shownDir()) await openDub(code);
    },
  });
}
