// Navigation between the nine panels, their step badges, the prerequisite
// banners and the buttons that depend on the state. The badges, banners and
// buttons follow every change of the client state.
import { state, store, allSegmentsVoiced } from './state.js';
import { $, esc } from './util.js';
import { bannersFor } from './banners.js';
import { VOICE_AGAIN, VOICE_ALL } from './texts.js';

// Panel key, label and badge at rest, in navigation order, under their captions.
export const NAV_GROUPS = [
  {
    caption: 'Panel',
    panels: [
      ['home', 'Panel Principal', '⌂'],
      ['connect', 'Conexión Tenant', '1'],
      ['brandkit', 'Kit de Marca', '🎨'],
    ],
  },
  {
    caption: 'Herramientas',
    panels: [
      ['record', 'Tutorial AI: Generación Manual', '2'],
      ['autopilot', 'Tutorial AI: Generación Automática', '✦'],
      ['eduguide', 'Guía PDF + Quiz Educativo', '📄'],
      ['dubbing', 'Doblaje Multiidioma IA', '🌍'],
    ],
  },
  {
    caption: 'Producción',
    panels: [
      ['script', 'Guion y Voz IA', '3'],
      ['publish', 'Render y Publicar', '4'],
    ],
  },
];

// What each panel asks for when it opens (see registerPanels) and who loads
// each kind of data a panel may need.
const panels = {};
const loaders = {};

// `descriptors`: { key, needs, onEnter, onLoaded } per panel. `needs` names the
// data loaded (in that order) each time the panel opens; `onEnter` runs as it
// opens, `onLoaded` once its needs have been loaded.
export function registerPanels(descriptors) {
  for (const d of descriptors) panels[d.key] = d;
}
// `byNeed`: need name → function that loads it (answers a promise).
export function provideNeeds(byNeed) {
  Object.assign(loaders, byNeed);
}

function loadNeed(key, need) {
  const load = loaders[need];
  // A need nobody loads is a mistake in the page, not something to skip quietly.
  if (!load) throw new Error(`El panel ${key} necesita «${need}», que nadie carga`);
  return load();
}

export function buildNavigation() {
  const nav = $('nav-items');
  nav.replaceChildren();
  for (const group of NAV_GROUPS) {
    const caption = document.createElement('div');
    caption.className = 'nav-caption';
    caption.textContent = group.caption;
    nav.append(caption);
    for (const [key, label, badge] of group.panels) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'nav-item';
      button.dataset.panel = key;
      button.innerHTML = `<span class="nav-badge" data-rest="${esc(badge)}">${esc(badge)}</span><span class="nav-label">${esc(label)}</span>`;
      button.addEventListener('click', () => showPanel(key));
      nav.append(button);
    }
  }
  // The open panel (state.panel) is the one shown.
  store.subscribe(({panel}) => showOnly(panel), ['panel']);
  // Any element with data-goto opens that panel (banner actions, "Continuar a ..." buttons).
  document.addEventListener('click', (e) => {
    const target = e.target instanceof Element ? e.target.closest('[data-goto]') : null;
    if (target) showPanel(target.dataset.goto);
  });
}

// Shows the home panel once every panel is built; from then on the badges,
// banners and buttons follow the state.
export function openStartPanel() {
  showOnly(state.panel);
  refreshUi();
  store.subscribe(refreshUi, SHOWN_BY_NAVIGATION);
}

function showOnly(key) {
  for (const panel of document.querySelectorAll('.panel')) panel.hidden = panel.dataset.panel !== key;
  for (const item of document.querySelectorAll('.nav-item')) item.classList.toggle('active', item.dataset.panel === key);
}

// Shows one panel and hides the others.
export async function showPanel(key, { scrollTop = false } = {}) {
  // Panels share one scroll area: a panel opened anew starts at its top.
  const changed = key !== state.panel;
  store.set({panel: key});
  if (scrollTop || changed) $('content')?.scrollTo?.({ top: 0 });
  const panel = panels[key] || {};
  panel.onEnter?.();
  await Promise.all((panel.needs || []).map((need) => loadNeed(key, need)));
  await panel.onLoaded?.();
}

function setBadge(key, done) {
  const item = document.querySelector(`.nav-item[data-panel="${key}"]`);
  if (!item) return;
  const badge = item.querySelector('.nav-badge');
  badge.textContent = done ? '✓' : badge.dataset.rest;
  badge.classList.toggle('done', done);
  item.classList.toggle('done', done);
}

// Fills a panel's banner slot; null empties it.
export function setBanner(key, banner) {
  const slot = $(`banner-${key}`);
  if (!slot) return;
  if (!banner) {
    slot.replaceChildren();
    slot.hidden = true;
    return;
  }
  const box = document.createElement('div');
  box.className = `banner${banner.variant ? ` banner-${banner.variant}` : ''}`;
  const text = document.createElement('div');
  text.className = 'banner-text';
  const title = document.createElement('strong');
  title.className = 'banner-title';
  title.textContent = banner.title;
  const detail = document.createElement('p');
  detail.className = 'banner-detail';
  detail.textContent = banner.detail;
  text.append(title, detail);
  box.append(text);
  if (banner.action && banner.target) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'btn btn-small banner-action';
    button.textContent = banner.action;
    button.dataset.goto = banner.target;
    box.append(button);
  }
  slot.replaceChildren(box);
  slot.hidden = false;
}

function computeBanners() {
  for (const [key, banner] of Object.entries(bannersFor(state))) setBanner(key, banner);
}

function enable(id, on) {
  const el = $(id);
  if (el) el.disabled = !on;
}

function computeButtons() {
  const hasProject = !!state.projectDir;
  const hasSegments = state.segments.length > 0;
  const voiced = allSegmentsVoiced();
  enable('btn-analyze', state.connected && hasProject);
  enable('btn-voice-all', state.connected && hasSegments);
  const voice = $('btn-voice-all');
  if (voice) voice.textContent = voiced ? VOICE_AGAIN : VOICE_ALL;
  $('btn-script-continue')?.classList.toggle('ready', voiced);
  enable('btn-autopilot-start', state.connected);
  enable('btn-render', hasProject && hasSegments);
  enable('btn-publish', state.connected && hasProject);
}

function computeBadges() {
  const withRaw = !!state.projectDir && !!state.rawVideoPath;
  setBadge('connect', state.connected);
  setBadge('record', withRaw && state.sourceMode !== 'autopilot');
  setBadge('autopilot', withRaw && state.sourceMode === 'autopilot');
  setBadge('script', allSegmentsVoiced());
  setBadge('publish', !!state.finalVideoPath);
  setBadge('eduguide', !!(state.eduGuide && Array.isArray(state.eduGuide.steps) && state.eduGuide.steps.length));
  setBadge('dubbing', state.dubVersions.some((v) => v && v.has_video));
}

// The state the badges, banners and buttons are computed from.
const SHOWN_BY_NAVIGATION = [
  'connected',
  'sourceMode',
  'projectDir',
  'rawVideoPath',
  'finalVideoPath',
  'segments',
  'eduGuide',
  'dubVersions',
];

function refreshUi() {
  computeBadges();
  computeBanners();
  computeButtons();
}
