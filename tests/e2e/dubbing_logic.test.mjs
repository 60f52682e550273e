// Rules of the dubbing panel that need no studio: the pace pill, the language
// picker's selection, the voice list, and the labels of dubs and versions.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  BUILT_IN_LANGUAGES,
  chipStatus,
  keptVoice,
  languageInfo,
  pacePill,
  segmentTiming,
  selectionCounter,
  selectionForSource,
  sourceBadge,
  stripSpanishSuffix,
  toggleLanguage,
  versionPill,
  voiceChoices,
  voiceProgress,
} from '../../frontend/js/panels/dubbing/logic.js';
import { pickProject, projectEntry, projectSubPath } from '../../frontend/js/panels/project_selector.js';

const seg = (start, end, dur, audio = 'clip.wav') => ({ start_sec: start, end_sec: end, audio_path: audio, audio_dur_sec: dur });

test('pace pill: fits, faster speech capped at 1.32, or a pause; nothing before the voice', () => {
  const cases = [
    [seg(0, 2, 3.25), 'fit_speed', '⚡ Ritmo 1.32x'],
    [seg(0, 2, 3.25), 'freeze', '⏸ Pausa +1.4s'],
    [seg(0, 2, 2.5), 'fit_speed', '⚡ Ritmo 1.25x'],
    [seg(0, 2, 2.05), 'fit_speed', '✓ Encaja (2.05s / 2.00s)'],
    [seg(0, 2, 2.05), 'freeze', '✓ Encaja (2.05s / 2.00s)'],
    [seg(0, 2, 2.06), 'freeze', '⏸ Pausa +0.2s'],
    [seg(1, 1.1, 0.3), 'fit_speed', '✓ Encaja (0.30s / 0.25s)'], // a picture never counts below 0.25 s
    [seg(4, 2, 0.5), 'freeze', '⏸ Pausa +0.4s'], // an inverted segment counts as 0.25 s
    [seg(0, 2, 0, ''), 'fit_speed', 'Sin voz aún'],
    [{ start_sec: 0, end_sec: 2 }, 'freeze', 'Sin voz aún'],
  ];
  for (const [s, mode, want] of cases) assert.equal(pacePill(s, mode).text, want, JSON.stringify([s, mode]));
});

test('segment timing shows one decimal and the visual length', () => {
  assert.equal(segmentTiming({ start_sec: 1.25, end_sec: 3.5 }), '1.3s → 3.5s (2.3s)');
  assert.equal(segmentTiming({ start_sec: 2, end_sec: 2 }), '2.0s → 2.0s (0.3s)');
});

test('language picker: the last language stays, a new source leaves the selection', () => {
  assert.deepEqual(toggleLanguage(['en'], 'fr'), ['en', 'fr']);
  assert.deepEqual(toggleLanguage(['en', 'fr'], 'en'), ['fr']);
  assert.deepEqual(toggleLanguage(['fr'], 'fr'), ['fr']);
  assert.deepEqual(selectionForSource(['en'], 'en'), ['es']);
  assert.deepEqual(selectionForSource(['fr'], 'fr'), ['en']);
  assert.deepEqual(selectionForSource(['en', 'fr'], 'en'), ['fr']);
  assert.deepEqual(selectionForSource(['de'], 'es'), ['de']);
  assert.equal(selectionCounter(1), '1 idioma seleccionado');
  assert.equal(selectionCounter(3), '3 idiomas seleccionados');
});

test('voice list: automatic first, account voices without a Spanish suffix and marked multilingual', () => {
  assert.deepEqual(voiceChoices([]).map(([v]) => v), ['auto', 'Aoede', 'Puck', 'Charon', 'Kore']);
  assert.equal(voiceChoices([])[0][1], '✨ Automática según idioma destino (recomendado)');
  const labels = [
    ['Aoede - Español', 'Aoede'],
    ['Puck – español', 'Puck'],
    ['Kore (Español)', 'Kore'],
    ['Charon (espanol)', 'Charon'],
    ['Zephyr - Espanol', 'Zephyr'],
    ['Español neutro', 'Español neutro'],
    ['Aoede · femenina cálida', 'Aoede · femenina cálida'],
  ];
  for (const [label, want] of labels) assert.equal(stripSpanishSuffix(label), want, label);
  const choices = voiceChoices([{ id: 'v1', label: 'Aoede - Español' }, { id: 'v2', label: '' }]);
  assert.deepEqual(choices, [
    ['auto', '✨ Automática según idioma destino (recomendado)'],
    ['v1', 'Aoede · Multiidioma'],
    ['v2', 'v2 · Multiidioma'],
  ]);
  assert.equal(keptVoice('v2', choices), 'v2');
  assert.equal(keptVoice('Puck', choices), 'auto');
});

test('languages: the studio list first, then the built-in one, then the code itself', () => {
  assert.equal(BUILT_IN_LANGUAGES.length, 9);
  assert.deepEqual(languageInfo('fr'), { code: 'fr', name: 'Francés', native_name: 'Français', flag: '🇫🇷', default_voice: 'Kore' });
  assert.equal(languageInfo('fr', [{ code: 'fr', name: 'Francés (FR)', native_name: 'Français', flag: '🇫🇷' }]).name, 'Francés (FR)');
  assert.deepEqual(languageInfo('ptbr'), { code: 'ptbr', name: 'PTBR', native_name: 'PTBR', flag: '🌍', default_voice: 'Aoede' });
});

test('dub statuses: chips, version pills, sources and voice progress', () => {
  assert.equal(chipStatus(undefined), '');
  assert.equal(chipStatus({ has_video: true, voiced_count: 2, segments_count: 3 }), 'MP4');
  assert.equal(chipStatus({ voiced_count: 2, segments_count: 3 }), '🎙 2/3');
  assert.equal(chipStatus({ voiced_count: 0, segments_count: 3 }), 'Guion');
  assert.equal(versionPill({ has_video: true, voiced_count: 0, segments_count: 3 }), 'MP4 HD');
  assert.equal(versionPill({ voiced_count: 3, segments_count: 3 }), 'Voces listas');
  assert.equal(versionPill({ voiced_count: 0, segments_count: 0 }), 'Borrador');
  assert.equal(versionPill({ voiced_count: 2, segments_count: 3 }), 'Borrador');
  assert.equal(sourceBadge('ai_translate'), 'IA · Traducción directa');
  assert.equal(sourceBadge('auto_translate'), 'IA · Traducción automática');
  assert.equal(sourceBadge('ai_analyze'), 'IA · Adaptación nativa');
  assert.equal(sourceBadge('manual'), 'Edición manual');
  assert.deepEqual(voiceProgress([{ audio_path: 'a' }, {}]), { text: '1 / 2 voces', done: false, voiced: 1, total: 2 });
  assert.equal(voiceProgress([{ audio_path: 'a' }]).done, true);
  assert.equal(voiceProgress([]).done, false);
});

test('project selectors: entries, which project shows, and paths inside a project', () => {
  const p = { title: '', created_at: '17/12/2025 09:05', name: '20251217-090500', project_dir: '/p/a', has_script: true, dub_languages: ['en', 'fr'] };
  assert.equal(projectEntry(p, () => ' · PDF listo'), '17/12/2025 09:05 (20251217-090500) · Con guion · PDF listo');
  const projects = [{ project_dir: '/p/a' }, { project_dir: '/p/b' }];
  assert.equal(pickProject(projects, '', '', ''), '/p/a');
  assert.equal(pickProject(projects, '/p/b', '', ''), '/p/b');
  assert.equal(pickProject(projects, '/p/b', '/p/a', '/p/b'), '/p/a'); // the panel's own choice stays
  assert.equal(pickProject(projects, '/p/a', '/p/b', '/p/b'), '/p/a'); // a new studio selection wins
  assert.equal(pickProject(projects, '/p/gone', '/p/gone', ''), '/p/a');
  assert.equal(pickProject([], '/p/a', '/p/a', ''), '');
  assert.equal(projectSubPath('/home/u/Videos/KORVEL Studio/x/', 'dubs', 'en'), '/home/u/Videos/KORVEL Studio/x/dubs/en');
  assert.equal(projectSubPath('C:\\Videos\\x', 'guide'), 'C:\\Videos\\x\\guide');
});
