// The studio's status and the tenant's account: the status box, the home
// panel's summary and the connection panel follow GetStatus; when connected,
// GetAccountInfo adds the tokens, the voices and the social accounts.
import { call } from './bridge.js';
import { state, store } from './state.js';
import { $, errorText, setText } from './util.js';
import { FFMPEG_INSTALL_HINT, FFMPEG_MISSING, FFMPEG_READY } from './texts.js';

const LOOPBACK = /^http:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d+)?(\/|$)/;
const originOf = (url) => {
  try {
    return new URL(url).origin;
  } catch {
    return '';
  }
};

// The address the Autopilot form offers: the last one used, else the
// tenant's. A last address on another development cloud of this machine was
// yesterday's demo, gone with it: today's demo tenant serves the demo
// application at its own address.
export function autopilotAddress(status) {
  const last = status.last_autopilot_url || '';
  const tenant = status.tenant_url || '';
  if (last && tenant && LOOPBACK.test(last) && LOOPBACK.test(tenant) && originOf(last) !== originOf(tenant)) return tenant;
  return last || tenant;
}

// fn(status) after every GetStatus answer.
export function onStatus(fn) { store.subscribe(({status}) => fn(status), ['status']); }

// Filled by the panels that show account data.
const accountListeners = [];
export function onAccount(fn) { accountListeners.push(fn); }

// The status box and the home panel's summary follow the studio's status.
store.subscribe(renderStatus, ['status']);

function renderStatus({status, connected}) {
  setText('status-tenant', connected ? status.tenant_name || status.tenant_url : 'Desconectado');
  setText('status-ffmpeg', status.ffmpeg_ready ? FFMPEG_READY : FFMPEG_MISSING);
  setText('home-tenant', connected ? status.tenant_name || status.tenant_url : 'Sin conectar');
  setText('home-ffmpeg', status.ffmpeg_ready ? FFMPEG_READY : FFMPEG_MISSING);
  for (const id of ['status-ffmpeg-hint', 'home-ffmpeg-hint']) {
    const hint = $(id);
    if (!hint) continue;
    hint.textContent = status.ffmpeg_ready ? '' : FFMPEG_INSTALL_HINT;
    hint.hidden = !!status.ffmpeg_ready;
  }
  const autopilotUrl = $('autopilot-url');
  // Filled while empty or still holding what was offered before (not typed),
  // so a new session offers its own address.
  if (autopilotUrl && (!autopilotUrl.value || autopilotUrl.value === autopilotUrl.dataset.offered)) {
    autopilotUrl.dataset.offered = autopilotAddress(status);
    autopilotUrl.value = autopilotUrl.dataset.offered;
  }
}

export function setTokens(text) {
  for (const id of ['status-tokens', 'home-tokens', 'connect-tokens']) setText(id, text);
}

export async function loadStatus() {
  let status;
  try {
    status = await call('GetStatus');
  } catch (err) {
    console.error('No se pudo leer el estado:', err);
    return;
  }
  if (!status) return;
  // The status box, the summary and the panels that follow the status
  // (onStatus) draw it as it is set.
  store.set({status, connected: !!status.connected, tenantAnswer: ''});
  document.body.dataset.status = 'ready';
  if (state.connected) await loadAccount();
}

// Reads the account; answers whether it could. A failure is logged and kept
// as the tenant's answer, so the connection panel can tell a saved session
// that no longer answers from a live one.
export async function loadAccount() {
  try {
    const me = await call('GetAccountInfo');
    if (!me) return false;
    applyAccount(me);
    return true;
  } catch (err) {
    console.warn('No se pudo consultar /api/studio/me:', err);
    store.set({ tenantAnswer: errorText(err) || 'sin respuesta' });
    return false;
  }
}

export function applyAccount(me) {
  store.set({ tenantAnswer: 'ok' });
  const balance = me.tokens_balance;
  setTokens(balance === undefined || balance === null ? '—' : String(balance));
  store.set({ socialAccounts: Array.isArray(me.social_accounts) ? me.social_accounts : [] });
  const voices = Array.isArray(me.voices) ? me.voices : [];
  for (const fn of accountListeners) fn(me, voices);
}
