// The render and publication panel ("publish"): the render options with their
// effect badges, the render request, the final preview, and the publication
// form with its destination, format, date and social accounts.
import {call} from '../bridge.js';
import {optionsHtml} from '../choices.js';
import {copyText} from '../clipboard.js';
import {cancelJob, reportError, showLoading, toast, withOverlay} from '../feedback.js';
import {openForUser} from '../opener.js';
import {listProjects, setFinalPreview} from '../projects.js';
import {state, store} from '../state.js';
import {onAccount} from '../status.js';
import {CHAPTERS_COPIED, CORNERS, DIAGNOSTICS_NOT_COPIED} from '../texts.js';
import {$, esc, localStamp, setText, splitTags} from '../util.js';

import {brandSummary} from './brandkit.js';

const MIX_SLIDERS = [
  ['mix-narration', 'Narración IA:', 100],
  ['mix-mic', 'Micrófono:', 85],
  ['mix-system', 'Audio sistema:', 45],
];

function check(id, text, on = false) {
  return `<label class="check"><input type="checkbox" id="${id}"${on ? ' checked' : ''}> ${text}</label>`;
}

function effectBox(id, title, badgeId, body, on = false) {
  return `
    <div class="effect-box" id="${id}-box">
      <div class="effect-head">
        ${check(id, esc(title), on)}
        ${badgeId ? `<span class="pill effect-badge" id="${badgeId}"></span>` : ''}
      </div>
      <fieldset class="effect-options" id="${id}-options" disabled>${body}</fieldset>
    </div>`;
}

const MARKUP = `
  <div class="card render-card">
    <h2>Render local</h2>
    ${check('opt-burn-subs', `Quemar subtítulos modernos en el video (además de generar <code>subtitles.srt</code>)`)}
    ${check('opt-highlight', esc('🎯 Resaltar las áreas marcadas en el guion'))}
    <div class="effects">
      ${
    effectBox(
        'opt-zoom',
        '🔍 Auto-Zoom cinematográfico',
        'zoom-badge',
        `<div class="grid-2">
          <label>Nivel de acercamiento
            <select id="zoom-factor">${
            optionsHtml(
                [
                  ['1.25', 'Suave (1.25x)'],
                  ['1.40', 'Cinematográfico (1.40x)'],
                  ['1.65', 'Pronunciado (1.65x)'],
                ],
                '1.40',
                )}</select>
          </label>
          <label>Transición suave
            <select id="zoom-smooth">${
            optionsHtml(
                [
                  ['0.35', 'Rápida (0.35s)'],
                  ['0.50', 'Suave (0.50s)'],
                  ['0.75', 'Lenta (0.75s)'],
                ],
                '0.50',
                )}</select>
          </label>
        </div>`,
        )}
      ${
    effectBox(
        'opt-webcam-bubble',
        '📷 Burbuja de Webcam',
        'webcam-badge',
        `<div class="grid-2">
          <label>Esquina
            <select id="webcam-position">${
            optionsHtml(
                [
                  ...['bottom-right', 'bottom-left', 'top-right', 'top-left'].map((c) => [c, CORNERS[c]]),
                ],
                'bottom-right',
                )}</select>
          </label>
          <label>Tamaño de burbuja
            <select id="webcam-size">${
            optionsHtml(
                [
                  ['160', '160 px'],
                  ['200', '200 px'],
                  ['260', '260 px'],
                ],
                '200',
                )}</select>
          </label>
        </div>`,
        )}
      <div class="effect-box" id="opt-brand-box">
        <div class="effect-head">
          ${
    check('opt-brand', `${esc('🎨 Aplicar Kit de Marca')} <span class="muted">(intro, outro y marca de agua)</span>`)}
          <button type="button" class="btn btn-small" data-goto="brandkit">Configurar →</button>
        </div>
        <p class="muted brand-summary" id="brand-summary"></p>
      </div>
      ${
    effectBox(
        'opt-mix',
        '🎚 Mezcla de Audio Multipista',
        'mix-badge',
        `${check('mix-include-mic', 'Incluir pista de Micrófono', true)}
        ${check('mix-include-system', 'Incluir audio del Sistema', true)}
        ${
            MIX_SLIDERS
                .map(
                    ([id, label, value]) => `
          <label class="slider">${esc(label)}
            <input type="range" id="${id}" min="0" max="150" step="5" value="${value}">
            <span class="slider-value" id="${id}-value">${value}%</span>
          </label>`,
                    )
                .join('')}
        ${check('mix-ducking', 'Auto-Ducking limpio:', true)}`,
        )}
      ${
    effectBox(
        'opt-input',
        '🖱 Cursor, clics y atajos de teclado',
        'input-badge',
        `${check('input-cursor', 'Cursor suavizado y más grande (grabaciones sin cursor)', true)}
        ${check('input-ripples', 'Resaltar cada clic', true)}
        ${check('input-keycaps', 'Mostrar los atajos de teclado', true)}`,
        true,
        )}
      ${
    effectBox(
        'opt-clean',
        '🔊 Sonido limpio (volumen normalizado para video en línea)',
        'clean-badge',
        `${check('clean-denoise', 'Reducir el ruido de fondo del micrófono')}`,
        true,
        )}
    </div>
    <div class="actions">
      <button type="button" class="btn btn-primary" id="btn-render" disabled>Renderizar video HD local</button>
      <p class="hint" id="render-hint"></p>
    </div>
    <video id="final-preview" controls preload="auto"></video>
    <pre class="output" id="render-output">Esperando render local...</pre>
    <div class="chapters-box" id="chapters-box" hidden>
      <label for="chapters-text">Capítulos para la descripción del video (uno por paso)</label>
      <textarea id="chapters-text" rows="5" readonly spellcheck="false"></textarea>
      <button type="button" class="btn btn-small" id="btn-copy-chapters">📋 Copiar capítulos</button>
    </div>
  </div>

  <div class="card publish-card">
    <h2>Autopublicación en KORVEL Cloud</h2>
    <div class="grid-2">
      <label>Destino en KORVEL Cloud
        <select id="publish-mode">${
    optionsHtml(
        [
          ['library', 'Solo Biblioteca de Medios'],
          ['draft', 'Crear borrador en Calendario Social'],
          ['schedule', 'Programar fecha y hora'],
          ['publish_now', 'Publicar ahora en cuentas elegidas'],
        ],
        'library',
        )}</select>
      </label>
      <label>Formato
        <select id="publish-format">${
    optionsHtml(
        [
          ['feed', 'feed'],
          ['reel', 'reel'],
        ],
        'feed',
        )}</select>
      </label>
    </div>
    <label id="publish-date-row" hidden>Fecha y hora programada (día/mes/año hora:minutos)
      <input type="text" id="publish-date" placeholder="dd/mm/aaaa hh:mm" inputmode="numeric" spellcheck="false" aria-describedby="publish-date-reading">
      <span class="muted" id="publish-date-reading"></span>
    </label>
    <div class="publish-accounts" id="publish-accounts"></div>
    <div class="actions">
      <button type="button" class="btn btn-primary" id="btn-publish" disabled>Subir y publicar en KORVEL Cloud</button>
      <button type="button" class="btn" data-goto="dubbing">🌍 Doblar este video a otros idiomas →</button>
      <button type="button" class="btn" data-goto="eduguide">📄 Crear Guía PDF + Quiz de este video →</button>
    </div>
    <div class="output" id="publish-output">Esperando publicación...</div>
  </div>`;

const checked = (id) => !!$(id)?.checked;
const value = (id) => $(id)?.value ?? '';

// Options of an effect can be changed only while its box is ticked. They stay
// in place (greyed out), so ticking a box moves nothing below it: the render
// button stays where the pointer is.
function syncOptions(id) {
  const opts = $(`${id}-options`);
  if (opts) opts.disabled = !checked(id);
}

function scriptTitle() {
  return value('script-title').trim();
}

// Beside the render button: the effects a first render most often misses.
export function renderHint() {
  const off = [];
  if (!checked('opt-burn-subs')) off.push('subtítulos quemados');
  if (!checked('opt-zoom')) off.push('Auto-Zoom');
  let text = '';
  if (off.length) {
    text = `💡 Sin ${off.join(' ni ')}: marca ${off.length > 1 ? 'sus casillas' : 'su casilla'} arriba si ${off.length > 1 ? 'los' : 'lo'} quieres en el video.`;
  } else if ((Number(state.selectedProjectMeta.clicks_count) || 0) === 0 && state.projectDir) {
    text = '💡 Esta grabación no tiene clics registrados: el Auto-Zoom solo seguirá las áreas resaltadas del guion.';
  }
  setText('render-hint', text);
  $('render-hint').hidden = !text;
}

// The badges and boxes that depend on the selected project and the brand kit.
export function refreshEffects() {
  const meta = state.selectedProjectMeta;
  const highlighted = state.segments.filter((s) => s.highlight_box && Number(s.highlight_box.w) > 0).length;
  const focal = (Number(meta.clicks_count) || 0) + highlighted;
  setText('zoom-badge', focal > 0 ? `${focal} punto(s) focales` : 'Sin clics');

  setText('webcam-badge', meta.has_webcam ? 'Webcam lista' : 'No grabada');
  // Without a webcam track there is nothing to put in the bubble.
  const webcam = $('opt-webcam-bubble');
  webcam.disabled = !meta.has_webcam;
  if (!meta.has_webcam) webcam.checked = false;
  syncOptions('opt-webcam-bubble');

  const tracks = [];
  if (meta.has_mic_track) tracks.push('Mic');
  if (meta.has_system_track) tracks.push('Sistema');
  setText('mix-badge', tracks.length ? tracks.join(' + ') : 'Sin pistas extra');
  setText('clean-badge', '−16 LUFS');
  const clicks = Number(meta.clicks_count) || 0;
  setText('input-badge', clicks > 0 ? `${clicks} clic(s)` : 'Sin clics');

  setText('brand-summary', brandSummary(state.brandKit));
  renderHint();
}

// The render request: each optional effect is present only when ticked.
export function buildRenderRequest() {
  const req = {
    project_dir: state.projectDir,
    raw_video_path: state.rawVideoPath,
    output_file_name: 'tutorial_final.mp4',
    video_title: scriptTitle(),
    burn_subtitles: checked('opt-burn-subs'),
    highlight_areas: checked('opt-highlight'),
    segments: state.segments,
  };
  if (checked('opt-zoom')) {
    req.auto_zoom = {
      enabled: true,
      zoom_factor: Number(value('zoom-factor')) || 1.4,
      smooth_sec: Number(value('zoom-smooth')) || 0.5,
    };
  }
  if (checked('opt-webcam-bubble')) {
    req.webcam = {
      enabled: true,
      position: value('webcam-position') || 'bottom-right',
      size: Number(value('webcam-size')) || 200,
    };
  }
  if (checked('opt-brand') && state.brandKit) {
    req.brand_kit = { ...state.brandKit, enabled: true };
  }
  if (checked('opt-mix')) {
    req.audio_mix = {
      enabled: true,
      narration_volume: Number(value('mix-narration')) / 100,
      mic_volume: Number(value('mix-mic')) / 100,
      system_volume: Number(value('mix-system')) / 100,
      include_mic: checked('mix-include-mic'),
      include_system_audio: checked('mix-include-system'),
      auto_ducking: checked('mix-ducking'),
      ducking_level: 0.22,
    };
  }
  if (checked('opt-clean')) {
    req.clean_sound = {enabled: true, mic_noise_reduction: checked('clean-denoise')};
  }
  // Sent either way: a render asked without it draws all three.
  const input = checked('opt-input');
  req.input_overlay = {
    cursor: input && checked('input-cursor'),
    cursor_scale: 1.5,
    click_ripples: input && checked('input-ripples'),
    keycaps: input && checked('input-keycaps'),
  };
  return req;
}

// The chapters of the last render, ready to paste into the video's description.
function showChapters(description) {
  $('chapters-text').value = description || '';
  $('chapters-box').hidden = !description;
}

function renderOutput(text) {
  setText('render-output', text);
}

async function render() {
  if (!state.rawVideoPath || !state.segments.length) {
    toast('Necesitas una grabación y al menos un segmento en el guion.', 'warning');
    return;
  }
  renderOutput('Renderizando video HD en tu PC con FFmpeg (aplicando pausas suaves y subtítulos)...');
  showChapters('');
  showLoading(
    'Renderizando video HD local...',
    'FFmpeg está sincronizando narración, pausas suaves y subtítulos en tu PC',
    undefined,
    cancelJob,
  );
  let result;
  try {
    result = await withOverlay(() => call('RenderSegmentedVideo', buildRenderRequest()));
  } catch (err) {
    reportError(err, 'render-output');
    return;
  }
  if (!result) return;
  store.set({ finalVideoPath: result.video_path || '' });
  playFinal(state.finalVideoPath);
  const lines = [
    `Video HD listo: ${result.video_path}`,
    `Duración final: ${result.total_duration_sec}s (freeze-frame agregado: ${result.freeze_added_sec}s)`,
  ];
  const effects = Array.isArray(result.applied_effects) ? result.applied_effects : [];
  if (effects.length) lines.push(`Efectos aplicados: ${effects.join(' · ')}`);
  lines.push(`Subtítulos: ${result.subtitles_path}`);
  renderOutput(lines.join('\n'));
  showChapters(result.chapters_description);
  toast('Video HD renderizado localmente.', 'success');
  await listProjects();
}

function playFinal(path) {
  setFinalPreview(path);
  const video = $('final-preview');
  if (!path || !video) return;
  // The web view may refuse to start sound on its own; the video stays ready to play.
  video.play?.()?.catch?.(() => {});
}

function renderAccounts() {
  const box = $('publish-accounts');
  if (!box) return;
  const accounts = state.socialAccounts;
  if (!accounts.length) {
    box.innerHTML = `<p class="empty">${esc(
      'No hay cuentas sociales conectadas en este tenant (puedes guardar en Biblioteca).',
    )}</p>`;
    return;
  }
  box.innerHTML = accounts
    .map((a) => {
      const label = [a.name, a.channel || a.type].filter(Boolean).join(' · ');
      return `<label class="check"><input type="checkbox" class="publish-account" value="${esc(a.id)}"> ${esc(label)}</label>`;
    })
    .join('');
}

// A date typed day-first ("1/3/2027 10:30", also with "-" or "."), or in the
// ISO form a paste may bring ("2027-03-01T10:30"), as "YYYY-MM-DDTHH:MM";
// null when it is no real date.
export function parseScheduleDate(text) {
  const t = String(text ?? '').trim();
  let m = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})[ ,T]+(\d{1,2}):(\d{2})$/.exec(t);
  let parts = m && { d: +m[1], mo: +m[2], y: +m[3], h: +m[4], mi: +m[5] };
  if (!parts) {
    m = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})$/.exec(t);
    parts = m && { y: +m[1], mo: +m[2], d: +m[3], h: +m[4], mi: +m[5] };
  }
  if (!parts) return null;
  const { y, mo, d, h, mi } = parts;
  const date = new Date(y, mo - 1, d, h, mi);
  if (date.getFullYear() !== y || date.getMonth() !== mo - 1 || date.getDate() !== d || h > 23 || mi > 59) return null;
  const two = (n) => String(n).padStart(2, '0');
  return `${y}-${two(mo)}-${two(d)}T${two(h)}:${two(mi)}`;
}

// The scheduled moment in words, to confirm what was typed.
function readDate() {
  const text = value('publish-date').trim();
  const iso = parseScheduleDate(text);
  let reading = '';
  if (iso) {
    reading = new Date(iso).toLocaleString('es-ES', { dateStyle: 'full', timeStyle: 'short' });
  } else if (text) {
    reading = 'Escribe la fecha como día/mes/año y la hora, por ejemplo 01/03/2027 10:30.';
  }
  setText('publish-date-reading', reading);
}

export function buildPublishRequest(videoPath) {
  const req = {
    video_path: videoPath,
    title: scriptTitle() || 'Tutorial KORVEL Studio',
    description: value('script-description'),
    tags: splitTags(value('script-tags')),
    channel_account_ids: [...document.querySelectorAll('#publish-accounts .publish-account:checked')].map((el) =>
      Number(el.value),
    ),
    format: value('publish-format'),
    mode: value('publish-mode'),
  };
  // Only a scheduled publication carries its date.
  const when = parseScheduleDate(value('publish-date'));
  if (req.mode === 'schedule' && when) req.scheduled_at = when;
  return req;
}

// Why the publication form cannot be sent as it is, or ''.
function publishProblem(req) {
  if (req.mode === 'publish_now' && !req.channel_account_ids.length) {
    return 'Marca al menos una cuenta social para «Publicar ahora en cuentas elegidas».';
  }
  if (req.mode === 'schedule') {
    if (!req.channel_account_ids.length) return 'Marca al menos una cuenta social para programar la publicación.';
    if (!req.scheduled_at) return 'Escribe la fecha y hora programada como día/mes/año hora:minutos, por ejemplo 01/03/2027 10:30.';
  }
  return '';
}

async function publish() {
  const video = state.finalVideoPath || state.rawVideoPath;
  if (!video) {
    toast('Renderiza o graba un video primero.', 'warning');
    return;
  }
  const req = buildPublishRequest(video);
  const problem = publishProblem(req);
  if (problem) {
    setText('publish-output', problem);
    toast(problem, 'warning');
    return;
  }
  setText('publish-output', 'Subiendo video final a KORVEL Cloud...');
  showLoading('Subiendo a KORVEL Cloud...', 'Guardando video en tu tenant y preparando publicación');
  let answer;
  try {
    answer = await withOverlay(() => call('PublishToKorvel', req));
  } catch (err) {
    reportError(err, 'publish-output');
    return;
  }
  if (answer === undefined) return;
  showPublished(answer, req, new Date());
  toast('Video enviado correctamente a KORVEL Cloud.', 'success');
}

const PUBLISH_STATES = {
  published: 'Publicado',
  scheduled: 'Programado',
  draft: 'Borrador creado',
  stored: 'Guardado en la Biblioteca',
  queued: 'En cola',
  processing: 'Procesando',
};
// What was asked decides the label where the cloud's word would claim more:
// a draft or a library upload is never "Publicado".
const ASKED_STATES = { draft: 'Borrador creado', library: 'Guardado en la Biblioteca' };

// The cloud's answer as a card: what became of the video, its public
// address and when it was sent (or when it is scheduled).
export function showPublished(answer, req, sentAt) {
  const a = answer || {};
  const box = $('publish-output');
  const card = document.createElement('div');
  card.className = 'publish-result';
  card.dataset.status = a.status || '';
  card.dataset.assetId = String(a.asset_id ?? '');
  const label = ASKED_STATES[req.mode] || PUBLISH_STATES[a.status] || a.status || 'Enviado';
  const lines = [`<span class="pill ready publish-status">${esc(label)}</span>`, `<strong class="publish-title">${esc(req.title)}</strong>`];
  const when = [`Enviado el ${localStamp(sentAt)}`];
  if (a.status === 'scheduled' && req.scheduled_at) when.push(`programado para el ${localStamp(req.scheduled_at)}`);
  card.innerHTML = `<div class="publish-result-head">${lines.join('')}</div>
    ${a.public_url ? `<a class="publish-link" href="${esc(a.public_url)}">${esc(a.public_url)}</a>` : '<span class="muted">Sin dirección pública todavía.</span>'}
    <span class="publish-date muted">${esc(when.join(' · '))}</span>
    <span class="publish-ids muted">${esc(`Recurso #${a.asset_id ?? '—'}${a.social_post_id ? ` · Publicación social #${a.social_post_id}` : ''}`)}</span>`;
  // The address opens in the user's browser, not inside the studio window.
  card.querySelector('.publish-link')?.addEventListener('click', (e) => {
    e.preventDefault();
    openForUser('OpenExternalURL', a.public_url);
  });
  box.replaceChildren(card);
}

function syncDateField() {
  $('publish-date-row').hidden = value('publish-mode') !== 'schedule';
}

export function initPublish() {
  $('publish-body').outerHTML = `<div id="publish-body" class="publish-body">${MARKUP}</div>`;
  for (const id of ['opt-zoom', 'opt-webcam-bubble', 'opt-mix', 'opt-clean', 'opt-input']) {
    $(id).addEventListener('change', () => syncOptions(id));
    syncOptions(id);
  }
  for (const id of ['opt-zoom', 'opt-burn-subs']) $(id).addEventListener('change', renderHint);
  for (const [id] of MIX_SLIDERS) {
    $(id).addEventListener('input', () => setText(`${id}-value`, `${value(id)}%`));
  }
  $('publish-mode').addEventListener('change', syncDateField);
  $('publish-date').addEventListener('input', readDate);
  syncDateField();
  $('btn-render').addEventListener('click', render);
  $('btn-publish').addEventListener('click', publish);
  $('btn-copy-chapters').addEventListener('click', async () => {
    const copied = await copyText($('chapters-text'));
    toast(copied ? CHAPTERS_COPIED : DIAGNOSTICS_NOT_COPIED, copied ? 'success' : 'warning', 4000);
  });

  // A kit saved as enabled ticks the brand box.
  store.subscribe(({ brandKit }) => {
    if (brandKit && brandKit.enabled) $('opt-brand').checked = true;
  }, ['brandKit']);
  store.subscribe(refreshEffects, ['selectedProjectMeta', 'segments', 'brandKit']);
  // The accounts follow each account reading (a disconnection keeps the last list).
  onAccount(renderAccounts);
  renderAccounts();
  refreshEffects();
}
