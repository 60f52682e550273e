// The brand kit panel ("brandkit"): the editor of the saved brand kit with a
// live preview of the generated cards, saving, syncing from the cloud and
// choosing the logo and the intro and outro clips. The saved kit lives in the
// client state, where the render request takes it from.
import { call } from '../bridge.js';
import { reportError, toast } from '../feedback.js';
import { state, store } from '../state.js';
import { onStatus } from '../status.js';
import { $, esc, mediaUrl, setText } from '../util.js';
import { CORNERS } from '../texts.js';

export const DEFAULTS = {
  primary_color: '#2563eb',
  secondary_color: '#0f172a',
  text_color: '#f8fafc',
  watermark_position: 'top-right',
  watermark_opacity: 0.78,
  watermark_scale: 0.1,
  intro_duration_sec: 2.5,
  outro_duration_sec: 3,
};

const COLOURS = [
  ['brand-primary', 'primary_color', 'Color principal (barras)'],
  ['brand-secondary', 'secondary_color', 'Color de fondo'],
  ['brand-text', 'text_color', 'Color del texto'],
];

const POSITIONS = Object.entries(CORNERS);

// The render panel's one-line summary of what the kit adds to a video.
export function brandSummary(kit) {
  const k = kit || {};
  const active = [];
  if (k.intro_enabled) active.push('Intro');
  if (k.watermark_enabled && k.logo_path) active.push('Marca de agua');
  if (k.outro_enabled) active.push('Outro');
  if (active.length) return `${k.brand_name || 'Tu marca'} · Activo: ${active.join(', ')}`;
  return `${k.brand_name || 'Sin nombre'} · Activa Intro, Outro o Logo en Kit de Marca.`;
}

function pathField(id, label, button, kind) {
  return `
    <label>${esc(label)}
      <div class="row">
        <input type="text" id="${id}" readonly spellcheck="false">
        <button type="button" class="btn btn-small" data-brand-file="${kind}" data-field="${id}">${esc(button)}</button>
        <button type="button" class="btn btn-small" data-brand-clear="${id}" title="Quitar">✕</button>
      </div>
    </label>`;
}

function cardSection(key, title, duration) {
  return `
    <div class="brand-section">
      <label class="check"><input type="checkbox" id="brand-${key}"> ${esc(title)}</label>
      <div class="grid-2">
        <label>Duración de la tarjeta (segundos)
          <input type="number" id="brand-${key}-duration" min="1" max="10" step="0.5" value="${duration}">
        </label>
        ${pathField(`brand-${key}-video`, 'Video propio (opcional)', 'MP4...', key)}
      </div>
    </div>`;
}

const MARKUP = `
  <div class="card-head">
    <p class="muted">Tu identidad visual para las intros, outros y la marca de agua de tus tutoriales.</p>
    <button type="button" class="btn" id="btn-brand-sync">☁ Sincronizar desde KORVEL Cloud</button>
  </div>
  <label class="check"><input type="checkbox" id="brand-enabled"> Activar Kit de Marca por defecto en los renders HD</label>
  <div class="brand-layout">
    <div class="brand-form">
      <label>Nombre de la marca <input type="text" id="brand-name"></label>
      <label>Eslogan o sitio web (aparece en el Outro) <input type="text" id="brand-tagline"></label>
      <div class="brand-colours">
        ${COLOURS.map(
          ([id, , label]) => `
          <label>${esc(label)}
            <div class="row"><input type="color" id="${id}"><code class="hex" id="${id}-hex"></code></div>
          </label>`,
        ).join('')}
      </div>
      ${pathField('brand-logo', 'Logo', 'Elegir logo...', 'logo')}
    </div>
    <div class="brand-preview" id="brand-preview">
      <div class="brand-bar" id="brand-preview-top"></div>
      <div class="brand-preview-body">
        <img id="brand-preview-logo" alt="" hidden>
        <strong id="brand-preview-name"></strong>
        <span id="brand-preview-tagline"></span>
      </div>
      <div class="brand-bar" id="brand-preview-bottom"></div>
    </div>
  </div>
  <div class="brand-section">
    <label class="check"><input type="checkbox" id="brand-watermark" checked> Marca de agua (logo sobre el video)</label>
    <div class="grid-3">
      <label>Posición
        <select id="brand-wm-position">${POSITIONS.map(([v, l]) => `<option value="${v}">${esc(l)}</option>`).join('')}</select>
      </label>
      <label class="slider">Opacidad
        <input type="range" id="brand-wm-opacity" min="15" max="100" step="5" value="78">
        <span class="slider-value" id="brand-wm-opacity-value">78%</span>
      </label>
      <label class="slider">Tamaño
        <input type="range" id="brand-wm-scale" min="5" max="22" step="1" value="10">
        <span class="slider-value" id="brand-wm-scale-value">10%</span>
      </label>
    </div>
  </div>
  ${cardSection('intro', 'Intro de marca (opcional)', '2.5')}
  ${cardSection('outro', 'Outro / Cierre de marca (opcional)', '3.0')}
  <div class="actions">
    <button type="button" class="btn btn-primary" id="btn-brand-save">💾 Guardar Kit de Marca</button>
  </div>`;

// The address the saved kit's logo came from: it stays the logo's while the
// logo field still holds the file downloaded from it (choosing or clearing the
// logo forgets it).
function logoOrigin() {
  const k = state.brandKit || {};
  return {path: k.logo_path || '', url: k.logo_url || ''};
}

const percent = (fraction, fallback) => Math.round((Number(fraction) || fallback) * 100);

// The exact percentage a slider stands for (its data-exact). A stored 78%
// sits between two steps of the opacity slider: it is shown and saved as 78
// until the user moves the slider, so opening and saving the kit does not
// change it.
function setPercent(id, value) {
  $(id).dataset.exact = String(value);
  $(id).value = String(value);
  showPercent(id);
}

function showPercent(id) { setText(`${id}-value`, `${$(id).dataset.exact ?? $(id).value}%`); }

function percentOf(id) { return Number($(id).dataset.exact ?? $(id).value); }

// The preview card follows the controls as they are edited.
function updatePreview() {
  for (const [id] of COLOURS) setText(`${id}-hex`, $(id).value);
  const card = $('brand-preview');
  card.style.background = $('brand-secondary').value;
  card.style.color = $('brand-text').value;
  $('brand-preview-top').style.background = $('brand-primary').value;
  $('brand-preview-bottom').style.background = $('brand-primary').value;
  setText('brand-preview-name', $('brand-name').value.trim() || 'KORVEL Studio');
  setText('brand-preview-tagline', $('brand-tagline').value.trim() || 'Tutorial oficial');
  showLogo($('brand-logo').value);
}

// The preview loads a logo once (its data-path), until the controls are filled anew.
function showLogo(path) {
  const img = $('brand-preview-logo');
  if (img.dataset.path === path) return;
  img.dataset.path = path;
  if (!path) {
    img.hidden = true;
    img.removeAttribute('src');
    return;
  }
  // A downloaded logo lives outside the projects folder, which is all the
  // media address serves; the address it was downloaded from shows the same picture.
  const origin = logoOrigin();
  const fallback = origin.path === path && /^https?:\/\//.test(origin.url) ? origin.url : '';
  img.onerror = () => {
    if (fallback && img.src !== fallback) img.src = fallback;
    else img.hidden = true;
  };
  img.onload = () => {
    img.hidden = false;
  };
  img.src = mediaUrl(path);
}

function fillControls(kit) {
  const k = kit || {};
  $('brand-enabled').checked = !!k.enabled;
  $('brand-name').value = k.brand_name || '';
  $('brand-tagline').value = k.tagline || '';
  for (const [id, key] of COLOURS) $(id).value = k[key] || DEFAULTS[key];
  $('brand-logo').value = k.logo_path || '';
  $('brand-watermark').checked = k.watermark_enabled !== false;
  $('brand-wm-position').value = POSITIONS.some(([v]) => v === k.watermark_position)
    ? k.watermark_position
    : DEFAULTS.watermark_position;
  setPercent('brand-wm-opacity', percent(k.watermark_opacity, DEFAULTS.watermark_opacity));
  setPercent('brand-wm-scale', percent(k.watermark_scale, DEFAULTS.watermark_scale));
  for (const key of ['intro', 'outro']) {
    $(`brand-${key}`).checked = !!k[`${key}_enabled`];
    $(`brand-${key}-duration`).value = String(Number(k[`${key}_duration_sec`]) || DEFAULTS[`${key}_duration_sec`]);
    $(`brand-${key}-video`).value = k[`${key}_video_path`] || '';
  }
  delete $('brand-preview-logo').dataset.path;
  updatePreview();
}

// The kit as the controls hold it; percentages become fractions again.
export function kitFromControls() {
  const logo = $('brand-logo').value;
  const kit = {
    enabled: $('brand-enabled').checked,
    brand_name: $('brand-name').value,
    tagline: $('brand-tagline').value,
    primary_color: $('brand-primary').value,
    secondary_color: $('brand-secondary').value,
    text_color: $('brand-text').value,
    logo_path: logo,
  };
  const origin = logoOrigin();
  if (origin.url && origin.path === logo) kit.logo_url = origin.url;
  Object.assign(kit, {
    watermark_enabled: $('brand-watermark').checked,
    watermark_position: $('brand-wm-position').value,
    watermark_opacity: percentOf('brand-wm-opacity') / 100,
    watermark_scale: percentOf('brand-wm-scale') / 100,
    intro_enabled: $('brand-intro').checked,
    intro_video_path: $('brand-intro-video').value,
    intro_duration_sec: Number($('brand-intro-duration').value) || DEFAULTS.intro_duration_sec,
    outro_enabled: $('brand-outro').checked,
    outro_video_path: $('brand-outro-video').value,
    outro_duration_sec: Number($('brand-outro-duration').value) || DEFAULTS.outro_duration_sec,
  });
  if (state.brandKit?.synced_from_cloud) kit.synced_from_cloud = true;
  return kit;
}

// Makes `kit` the saved kit of the page: the editor follows it, and so do
// the render panel's brand box and the guide's accent colour (subscribed).
function applyKit(kit) { store.set({brandKit: kit}); }

export async function loadBrandKit() {
  try {
    const kit = await call('GetBrandKit');
    if (kit) applyKit(kit);
  } catch (err) {
    console.warn('No se pudo leer el Kit de Marca:', err);
  }
}

async function save() {
  let saved;
  try {
    saved = await call('SaveBrandKit', kitFromControls());
  } catch (err) {
    reportError(err);
    return;
  }
  if (!saved) return;
  applyKit(saved);
  toast('Kit de Marca guardado correctamente.', 'success');
}

async function sync() {
  if (!state.connected) {
    toast('Conecta tu tenant de KORVEL Cloud primero en el Paso 1.', 'warning');
    return;
  }
  let kit;
  try {
    kit = await call('SyncBrandKitFromCloud');
  } catch (err) {
    reportError(err);
    return;
  }
  if (!kit) return;
  applyKit(kit);
  toast('Kit de Marca sincronizado desde KORVEL Cloud.', 'success', 4000);
}

async function chooseFile(kind, fieldId) {
  let path;
  try {
    path = await call('SelectBrandFile', kind);
  } catch (err) {
    reportError(err);
    return;
  }
  if (!path) return; // cancelled: the field keeps its file
  $(fieldId).value = path;
  updatePreview();
}

export function initBrandKit() {
  $('brandkit-body').innerHTML = MARKUP;
  $('btn-brand-sync').addEventListener('click', sync);
  $('btn-brand-save').addEventListener('click', save);
  for (const id of ['brand-wm-opacity', 'brand-wm-scale']) {
    $(id).addEventListener('input', () => setPercent(id, Number($(id).value)));
  }
  for (const id of ['brand-name', 'brand-tagline', 'brand-primary', 'brand-secondary', 'brand-text']) {
    $(id).addEventListener('input', updatePreview);
  }
  for (const button of document.querySelectorAll('#brandkit-body [data-brand-file]')) {
    button.addEventListener('click', () => chooseFile(button.dataset.brandFile, button.dataset.field));
  }
  for (const button of document.querySelectorAll('#brandkit-body [data-brand-clear]')) {
    button.addEventListener('click', () => {
      $(button.dataset.brandClear).value = '';
      updatePreview();
    });
  }
  store.subscribe(({brandKit}) => fillControls(brandKit), ['brandKit']);
  fillControls(null);
  // Connecting or disconnecting writes a fresh settings file without the old
  // kit: the page must not keep rendering with it.
  let session = null;
  onStatus((status) => {
    const now = `${!!status.connected}|${status.tenant_url || ''}`;
    if (session !== null && session !== now) loadBrandKit();
    session = now;
  });
}
