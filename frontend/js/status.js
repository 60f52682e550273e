// The studio's status and the tenant's account: the status box, the home
// panel's summary and the connection panel follow GetStatus; when connected,
// GetAccountInfo adds the tokens, the voices and the social accounts.
import { call } from './bridge.js';
import { state, store } from './state.js';
import { $, errorText, setText } from './util.js';
import { FFMPEG_INSTALL_HINT, FFMPEG_MISSING, FFMPEG_READY } from './texts.js';

// Filled by the panels that show status or account data.
const listeners = { status: [], account: [] };
export function onStatus(fn) {
  listeners.status.push(fn);
}
export function onAccount(fn) {
  listeners.account.push(fn);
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
  store.set({ status, connected: !!status.connected, tenantAnswer: '' });
  setText('status-tenant', state.connected ? status.tenant_name || status.tenant_url : 'Desconectado');
  setText('status-ffmpeg', status.ffmpeg_ready ? FFMPEG_READY : FFMPEG_MISSING);
  setText('home-tenant', state.connected ? status.tenant_name || status.tenant_url : 'Sin conectar');
  setText('home-ffmpeg', status.ffmpeg_ready ? FFMPEG_READY : FFMPEG_MISSING);
  for (const id of ['status-ffmpeg-hint', 'home-ffmpeg-hint']) {
    const hint = $(id);
    if (!hint) continue;
    hint.textContent = status.ffmpeg_ready ? '' : FFMPEG_INSTALL_HINT;
    hint.hidden = !!status.ffmpeg_ready;
  }
  const autopilotUrl = $('autopilot-url');
  if (autopilotUrl && !autopilotUrl.value) autopilotUrl.value = status.last_autopilot_url || status.tenant_url || '';
  for (const fn of listeners.status) fn(status);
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
  for (const fn of listeners.account) fn(me, voices);
}
