// The page's start: builds the navigation, wires every panel, listens to the
// studio's events and loads the first data in a fixed order.
import { initAbout } from './about.js';
import { on } from './bridge.js';
import { hideLoading, initFeedback, openIntervention, showLoading } from './feedback.js';
import { buildNavigation, openStartPanel, provideNeeds, registerPanels } from './nav.js';
import { listProjects } from './projects.js';
import { loadStatus, onAccount } from './status.js';
import { autopilotPanel, initAutopilot, restoreDraft } from './panels/autopilot.js';
import { initBrandKit, loadBrandKit } from './panels/brandkit.js';
import { initConnect } from './panels/connect.js';
import { dubbingPanel, initDubbing, loadDubLanguages } from './panels/dubbing.js';
import { eduGuidePanel, initEduGuide } from './panels/eduguide.js';
import { homePanel, initHome } from './panels/home.js';
import { initPublish } from './panels/publish.js';
import { detectDevices, initRecord, recordPanel, refreshWindows, stopRecording, togglePause } from './panels/record.js';
import { initScript, setVoices } from './panels/script.js';
import { initValidationTexts } from './validation.js';
import { restoreChoices } from './remembered.js';
import { PROCESSING } from './texts.js';

// The shared feedback, for the console and the page tests: the page is served
// as one bundled module, so these are reached with import('/app.js').
export { hideLoading, openIntervention, showLoading, toast } from './feedback.js';
export { enterFloating, leaveFloating, setFloatingPaused, setFloatingTime } from './floating.js';

window.addEventListener('error', (e) => {
  console.error('Error de interfaz:', e.error || e.message);
  hideLoading();
});
window.addEventListener('unhandledrejection', (e) => {
  console.error('Promesa rechazada:', e.reason);
  hideLoading();
});
// A lone Alt would move the focus to the (absent) menu bar in some web views.
document.addEventListener('keyup', (e) => {
  if (e.key === 'Alt') e.preventDefault();
});

on('studio:progress', (p) => {
  const payload = p || {};
  showLoading(payload.title || PROCESSING, payload.detail, payload.percent);
});
on('studio:autopilot:needs_user', (p) => openIntervention(p));
on('studio:hotkey:pause', () => togglePause());
on('studio:hotkey:stop', () => stopRecording());

buildNavigation();
initValidationTexts();
initFeedback();
initAbout();
initHome();
initConnect();
initRecord();
initScript();
initPublish();
initAutopilot();
initBrandKit();
initEduGuide();
initDubbing();
onAccount((me, voices) => {
  if (voices.length) setVoices(voices);
});
provideNeeds({ projects: listProjects, windows: () => refreshWindows(false) });
registerPanels([homePanel, recordPanel, autopilotPanel, eduGuidePanel, dubbingPanel]);
openStartPanel();

async function start() {
  await loadDubLanguages();
  await loadStatus();
  await refreshWindows(false);
  await listProjects();
  await loadBrandKit();
  await detectDevices(false);
  restoreDraft();
  await restoreChoices();
  document.body.dataset.loaded = 'true';
}

start();
