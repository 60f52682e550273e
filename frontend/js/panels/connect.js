// The connection panel: pairing-code and password log-in, the onboarding
// card, and the connected card with the tenant, tokens and social accounts.
import { call } from '../bridge.js';
import { reportError, showLoading, toast, withOverlay } from '../feedback.js';
import { openForUser } from '../opener.js';
import { state, store } from '../state.js';
import { applyAccount, loadAccount, loadStatus, onStatus, setTokens } from '../status.js';
import { $, esc, setText } from '../util.js';
import { FFMPEG_MISSING, FFMPEG_READY } from '../texts.js';

export const DEFAULT_CLOUD_SERVER = 'https://cloud.korvel.app';
// The pairing code of the development cloud's demo account (tools/cloud-dev).
const DEMO_PAIRING_CODE = 'KRV-DEMO-2026-0001';

// Where the onboarding steps send the user; the query tells the cloud the
// visit came from the studio.
const ONBOARDING = {
  servers: 'https://korvel.app/servidores',
  signup: 'https://cloud.korvel.app/registro',
  tenant: 'https://cloud.korvel.app/tenants/nuevo',
  code: 'https://cloud.korvel.app/ajustes/korvel-studio',
};

function onboardingURL(key) {
  const q = new URLSearchParams({
    perfil: 'creador',
    origen: 'korvel-studio',
    event: `studio_onboarding_${key}`,
    utm_source: 'korvel-studio',
    utm_medium: 'desktop-app',
  });
  return `${ONBOARDING[key]}?${q}`;
}

function setMode(mode) {
  const code = mode === 'code';
  $('mode-code').classList.toggle('active', code);
  $('mode-password').classList.toggle('active', !code);
  $('form-code').hidden = !code;
  $('form-password').hidden = code;
}

function renderAccounts() {
  const box = $('connected-accounts');
  const accounts = state.socialAccounts;
  setText('connected-social-count', String(accounts.length));
  if (!accounts.length) {
    box.innerHTML = `<p class="muted">${esc(
      'Sin redes conectadas aún (puedes guardar tus videos en la Biblioteca de Medios).',
    )}</p>`;
    return;
  }
  box.innerHTML = accounts
    .map((a) => `<span class="pill pill-social">${esc([a.channel, a.name].filter(Boolean).join(' · '))}</span>`)
    .join('');
}

const SUBTITLE_LIVE = 'Tu sesión está activa y sincronizada con tu espacio de trabajo en KORVEL Cloud.';
const SUBTITLE_DEAD = 'Tu sesión guardada no responde: reintenta cuando tu tenant vuelva a estar en marcha o conéctalo de nuevo.';
const SUBTITLE_OFF = 'Conecta tu base de datos (tenant) pegando tu código seguro o iniciando sesión con correo y contraseña.';

// True when the connected tenant failed its last account request.
function tenantDead() {
  return state.connected && !!state.tenantAnswer && state.tenantAnswer !== 'ok';
}

// The development cloud's address while it is offered, else ''.
function offeredDemoCloud() {
  const status = state.status || {};
  return !status.connected || tenantDead() ? status.demo_cloud_url || '' : '';
}

function renderStatus() {
  const status = state.status || {};
  const connected = !!status.connected;
  const dead = tenantDead();
  $('connected-card').hidden = !connected;
  $('connect-forms').hidden = connected;
  setText('connect-subtitle', connected ? (dead ? SUBTITLE_DEAD : SUBTITLE_LIVE) : SUBTITLE_OFF);
  setText('connected-tenant', status.tenant_name || 'Tenant KORVEL');
  setText('connected-url', status.tenant_url || '');
  setText('connected-user', status.user_name || '—');
  setText('connected-ffmpeg', status.ffmpeg_ready ? FFMPEG_READY : FFMPEG_MISSING);
  $('connected-card').classList.toggle('dead', dead);
  document.querySelector('#connected-card .connected-check').textContent = dead ? '!' : '✓';
  if (status.tenant_url) $('connect-url').value = status.tenant_url;
  // Offered only when the studio was started with a development cloud
  // (scripts/run.sh): before connecting, and again when the saved session
  // (yesterday's demo, say) no longer answers.
  const demoCloud = offeredDemoCloud();
  $('demo-card').hidden = connected || !demoCloud;
  setText('demo-cloud-url', demoCloud);
  $('tenant-dead').hidden = !dead;
  $('btn-demo-reconnect').hidden = !(dead && demoCloud);
  if (dead) {
    const why = state.tenantAnswer.replace(/[.\s]+$/, '');
    setText(
      'tenant-dead-text',
      demoCloud
        ? `No se pudo leer tu cuenta (${why}). Si era la nube de demostración de otro día, pulsa «Reconectar con la nube de demostración»; si es tu tenant, «Reintentar» cuando vuelva a estar en marcha o «Desconectar» y conéctalo de nuevo.`
        : `No se pudo leer tu cuenta (${why}). Pulsa «Reintentar» cuando tu tenant vuelva a estar en marcha, o «Desconectar» y conéctalo de nuevo con tu código seguro.`,
    );
  }
  renderAccounts();
}

async function retryTenant() {
  if (await loadAccount()) toast('Tu tenant vuelve a responder.', 'success', 2500);
  else toast('Tu tenant sigue sin responder. Revisa tu conexión o vuelve a conectarlo.', 'error');
}

async function connectWithCode(e) {
  e.preventDefault();
  const code = $('connect-code').value.trim();
  if (!code) {
    toast('Pega el código seguro generado en tu base de datos de KORVEL Cloud.', 'warning');
    return;
  }
  if (await pairWithCode(code, $('connect-server').value.trim())) {
    $('connect-code').value = '';
    toast('Tenant conectado correctamente con código seguro.', 'success');
  }
}

// True when the studio accepted the code; an error was shown otherwise.
async function pairWithCode(code, server) {
  showLoading('Conectando con código seguro...', 'Validando tu código en KORVEL Cloud y vinculando tu base de datos');
  try {
    await withOverlay(() => call('ConnectWithCode', code, server));
  } catch (err) {
    reportError(err);
    return false;
  }
  await loadStatus();
  return true;
}

async function connectToDemo() {
  const demoCloud = offeredDemoCloud();
  if (!demoCloud) return;
  if (await pairWithCode(DEMO_PAIRING_CODE, demoCloud)) {
    toast('Conectado a la nube de demostración: ya puedes grabar, generar el guion y publicar de prueba.', 'success');
  }
}

async function connectWithPassword(e) {
  e.preventDefault();
  showLoading('Conectando con KORVEL Cloud...', 'Verificando credenciales y permisos de tu tenant');
  try {
    await withOverlay(() =>
      call('ConnectTenant', $('connect-url').value.trim(), $('connect-email').value.trim(), $('connect-password').value),
    );
  } catch (err) {
    reportError(err);
    return;
  }
  $('connect-password').value = '';
  await loadStatus();
  toast('Conectado correctamente a KORVEL Cloud.', 'success');
}

async function disconnect() {
  try {
    await call('DisconnectTenant');
  } catch (err) {
    reportError(err);
    return;
  }
  setTokens('—');
  store.set({ socialAccounts: [] });
  await loadStatus();
  toast('Sesión desconectada.', 'success');
}

async function refreshAccount() {
  let me;
  try {
    me = await call('GetAccountInfo');
  } catch (err) {
    store.set({ tenantAnswer: reportError(err) || 'sin respuesta' });
    return;
  }
  if (me) applyAccount(me);
  toast('Datos de tu tenant actualizados.', 'success', 2500);
}

export function initConnect() {
  $('connect-server').value = DEFAULT_CLOUD_SERVER;
  $('mode-code').addEventListener('click', () => setMode('code'));
  $('mode-password').addEventListener('click', () => setMode('password'));
  $('form-code').addEventListener('submit', connectWithCode);
  $('form-password').addEventListener('submit', connectWithPassword);
  $('btn-demo-connect').addEventListener('click', connectToDemo);
  $('btn-demo-reconnect').addEventListener('click', connectToDemo);
  $('btn-retry-tenant').addEventListener('click', retryTenant);
  $('btn-disconnect').addEventListener('click', disconnect);
  $('btn-refresh-account').addEventListener('click', refreshAccount);
  for (const button of document.querySelectorAll('[data-onboarding]')) {
    button.addEventListener('click', () => openForUser('OpenExternalURL', onboardingURL(button.dataset.onboarding)));
  }
  onStatus(renderStatus);
  store.subscribe(renderStatus, ['tenantAnswer']);
  store.subscribe(renderAccounts, ['socialAccounts']);
  setMode('code');
}
