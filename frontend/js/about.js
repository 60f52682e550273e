// "Acerca de / Copiar diagnóstico": the studio's diagnostics (version, the
// programs it runs, the last job lines; never the token) in a dialog, with a
// button that copies them for a bug report.
import { call } from './bridge.js';
import {copyText} from './clipboard.js';
import { reportError, toast } from './feedback.js';
import { DIAGNOSTICS_COPIED, DIAGNOSTICS_NOT_COPIED } from './texts.js';
import { $ } from './util.js';

function close() {
  $('about').hidden = true;
  document.removeEventListener('keydown', onKey);
  $('btn-about').focus();
}

function onKey(e) {
  if (e.key === 'Escape') close();
}

async function open() {
  let text;
  try {
    text = await call('GetDiagnostics');
  } catch (err) {
    reportError(err);
    return;
  }
  $('about-text').value = text || '';
  $('about').hidden = false;
  document.addEventListener('keydown', onKey);
  $('about-copy').focus();
}

export function initAbout() {
  $('btn-about').addEventListener('click', open);
  $('about-close').addEventListener('click', close);
  $('about-copy').addEventListener('click', async () => {
    const copied = await copyText($('about-text'));
    toast(copied ? DIAGNOSTICS_COPIED : DIAGNOSTICS_NOT_COPIED, copied ? 'success' : 'warning', 4000);
  });
}
