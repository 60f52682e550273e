// The bridge between the page and the studio: the exact list of bound methods
// the studio offers (a renamed or dropped method turns this red before a
// panel silently loses it), and the page's call of a method the studio does
// not offer, which rejects instead of answering nothing.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

// The application's methods and the shell's StartWindowMove, in sorted order.
const BOUND_METHODS = [
  'AnalyzeRecording', 'CanMoveToTrash', 'CancelDubbing', 'CancelJob', 'ConnectTenant', 'ConnectWithCode',
  'ContinueAutopilot', 'DeleteProject', 'DeleteProjectDub', 'DisconnectTenant', 'EditScript', 'EnterFloatingBar',
  'ExitFloatingBar', 'ExportEduGuide', 'GenerateDubVoices', 'GenerateEduGuide', 'GenerateNarration',
  'GetAccountInfo', 'GetBrandKit', 'GetCaptureLimits', 'GetDiagnostics', 'GetDubLanguages', 'GetPageChoices', 'GetScriptEditState', 'GetStatus',
  'GetStepThumbnails', 'GetStepWaveform',
  'ImportVideoFile', 'LeaveRecordedArea', 'ListMediaDevices', 'ListOpenWindows', 'ListProjectDubs', 'ListProjects',
  'LoadEduGuide', 'LoadProjectDub',
  'LoadProjectScript', 'MinimizeApp', 'OpenExternalURL', 'OpenFolder', 'OpenLocalFile', 'PauseRecording',
  'PlayVideo', 'PublishToKorvel', 'RecaptureGuideFrame', 'RedoScriptEdit', 'RenderDubVideo', 'RenderSegmentedVideo',
  'RestoreApp', 'RestoreFromTrash', 'ResumeRecording', 'SaveBrandKit', 'SaveEduGuide', 'SavePageChoices', 'SaveProjectDub',
  'SaveScript', 'SelectBrandFile', 'StartAutopilot', 'StartRecording', 'StartStepVoiceRecording', 'StartWindowMove', 'StopAutopilot',
  'StopRecording', 'StopStepVoiceRecording', 'SyncBrandKitFromCloud', 'TranslateProjectDub', 'UndoScriptEdit',
];

let studio;
before(async () => {
  studio = await startStudio();
});
after(async () => {
  await studio?.stop();
});

test('the studio offers exactly the bound methods the page is written against', async () => {
  // The E2E... names are the test studio's own controls.
  const offered = (await studio.methods()).filter((name) => !name.startsWith('E2E')).sort();
  assert.deepEqual(offered, BOUND_METHODS);
  // The page carries the same list from the start.
  const embedded = await studio.page.evaluate(() => JSON.parse(document.getElementById('bridge-methods').textContent));
  assert.deepEqual(embedded.filter((name) => !name.startsWith('E2E')).sort(), BOUND_METHODS);
  // A method outside the list is refused by the studio too.
  const unknown = await studio.page.evaluate(async () => {
    const res = await fetch('/bridge/call/RenameProject', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: '[]',
    });
    return { status: res.status, text: await res.text() };
  });
  assert.deepEqual(unknown, { status: 404, text: 'método desconocido: RenameProject' });
});

test("the page's call of a method the studio does not offer rejects, naming it, and sends nothing", async () => {
  const sent = [];
  const saved = { document: globalThis.document, fetch: globalThis.fetch };
  globalThis.document = { getElementById: () => ({ textContent: '["GetStatus"]' }) };
  globalThis.fetch = async (url) => {
    sent.push(url);
    return { ok: true, json: async () => ({ result: { connected: false } }) };
  };
  try {
    const bridge = await import('../../frontend/js/bridge.js');
    await assert.rejects(bridge.call('RenameProject', '/tmp/x'), { message: 'Función no disponible: RenameProject' });
    assert.deepEqual(sent, []);
    assert.equal(bridge.has('RenameProject'), false);
    assert.deepEqual(await bridge.call('GetStatus'), { connected: false });
    assert.deepEqual(sent, ['/bridge/call/GetStatus']);
  } finally {
    globalThis.document = saved.document;
    globalThis.fetch = saved.fetch;
  }
});
