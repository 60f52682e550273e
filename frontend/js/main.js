// A first page: shows the studio's status until the full interface arrives.
import { call } from './bridge.js';

const fields = [
  ['connected', 'Conectado'],
  ['tenant_url', 'Tenant'],
  ['user_name', 'Usuario'],
  ['tenant_name', 'Organización'],
  ['ffmpeg_ready', 'FFmpeg listo'],
  ['ffmpeg_path', 'Ruta de FFmpeg'],
  ['is_recording', 'Grabando'],
];

function show(value) {
  if (value === true) return 'sí';
  if (value === false) return 'no';
  return value === '' || value == null ? '—' : String(value);
}

async function refresh() {
  const list = document.getElementById('status');
  try {
    const status = await call('GetStatus');
    list.replaceChildren(
      ...fields.map(([key, label]) => {
        const row = document.createElement('div');
        row.className = 'row';
        row.dataset.key = key;
        const name = document.createElement('dt');
        name.textContent = label;
        const value = document.createElement('dd');
        value.textContent = show(status[key]);
        row.append(name, value);
        return row;
      }),
    );
    document.body.dataset.status = 'ready';
  } catch (err) {
    list.textContent = `No se pudo leer el estado: ${err.message}`;
    document.body.dataset.status = 'error';
  }
}

refresh();
