// The guide panel against the studio: local and cloud guides of an imported
// video, editing and saving, recapturing a screenshot, the live quiz and the
// export of the guide package.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

let studio;
before(async () => {
  studio = await startStudio();
  await studio.importFixtureVideo();
});
after(async () => {
  await studio?.stop();
});

const page = () => studio.page;
const steps = () => page().locator('#edu-steps .edu-step');
const questions = () => page().locator('#edu-quiz .edu-question');

async function generate() {
  await page().click('#edu-generate');
  await page().waitForFunction(() => document.getElementById('edu-status').textContent.startsWith('¡Listo!'), null, {
    timeout: 120000,
  });
  await page().waitForSelector('#loading-overlay', { state: 'hidden' });
}

async function counts() {
  return page().$$eval('.edu-count', (els) => els.map((e) => Number(e.textContent)));
}

test('a project without a guide: the selector lists it and the workspace waits', async () => {
  // The page before entering looks the same: look once the panel has asked for the guide.
  await studio.afterAnswer('LoadEduGuide', () => studio.openPanel('eduguide'));
  const [project] = await studio.call('ListProjects');
  assert.equal(await page().inputValue('#edu-project'), project.project_dir);
  const entries = await page().$eval('#edu-project', (s) => [...s.options].map((o) => o.text));
  assert.deepEqual(entries, ['Selecciona una grabación o proyecto...', `${project.created_at} (${project.name})`]);
  assert.equal(await page().isVisible('#banner-eduguide'), false);
  assert.equal(await page().isVisible('#edu-workspace'), false);
  assert.equal(
    await page().textContent('#edu-status'),
    'Selecciona un proyecto grabado o importado y pulsa «Generar Guía Ilustrada + Quiz».',
  );
});

test('the local builder makes an illustrated guide with its quiz', async () => {
  await studio.openPanel('eduguide');
  await page().uncheck('#edu-use-ai');
  await generate();
  const n = await steps().count();
  assert.ok(n >= 1);
  assert.equal(
    await page().textContent('#edu-status'),
    `¡Listo! Generado con motor local estructurado: ${n} pasos, ${(await counts())[1]} términos y 5 preguntas.`,
  );
  assert.deepEqual(await counts(), [n, (await counts())[1], 5]);
  await studio.toast('success', `Guía educativa lista (${n} pasos · 5 preguntas).`);
  // Screenshots come from the recording, through the local media address.
  const src = await steps().first().locator('.edu-shot-img').getAttribute('src');
  assert.match(src, /^\/local-media\?path=.*step_001\.png&t=\d+$/);
  assert.equal(await page().textContent('.nav-item[data-panel="eduguide"] .nav-badge'), '✓');
  await page().click('[data-edu-tab="quiz"]');
  assert.equal(await questions().count(), 5);
});

test('connected, the cloud writes the guide; institution and author come from the tenant', async () => {
  await studio.connectWithDemoCode();
  await studio.openPanel('eduguide');
  await page().waitForFunction(() => document.getElementById('edu-institution').value !== '');
  assert.equal(await page().inputValue('#edu-institution'), 'KORVEL Demo');
  assert.equal(await page().inputValue('#edu-author'), 'Demo KORVEL');
  await page().check('#edu-use-ai');
  await page().selectOption('#edu-questions', '10');
  await generate();
  assert.match(await page().textContent('#edu-status'), /^¡Listo! Generado con IA de KORVEL Cloud: \d+ pasos, \d+ términos y 10 preguntas\.$/);
  assert.equal((await counts())[2], 10);
  const [project] = await studio.call('ListProjects');
  const saved = await studio.call('LoadEduGuide', project.project_dir);
  assert.equal(saved.source, 'ai');
  assert.equal(saved.institution, 'KORVEL Demo');
  assert.equal(saved.quiz.length, 10);
});

test('edited step and question survive saving and a reload of the page', async () => {
  await studio.openPanel('eduguide');
  await page().click('[data-edu-tab="steps"]');
  // Typed key by key before the text already there: the card follows each key
  // without taking the focus or the caret away.
  const title = steps().first().locator('.edu-step-title');
  await title.fill('el <menú> "Archivo"');
  await title.press('Home');
  await title.pressSequentially('Abrir ');
  assert.equal(await title.inputValue(), 'Abrir el <menú> "Archivo"');
  assert.equal(await title.evaluate((el) => el === document.activeElement), true);
  await page().click('[data-edu-tab="quiz"]');
  const q = questions().first();
  await q.locator('.edu-question-text').fill('¿Qué menú se abre primero?');
  await q.locator('.edu-correct').nth(1).check();
  await page().click('#edu-save');
  await studio.toast('success', 'Cambios de la guía y quiz guardados.');

  await page().reload();
  await page().waitForSelector('body[data-loaded="true"]');
  await studio.openPanel('eduguide');
  await page().waitForSelector('#edu-workspace:not([hidden])');
  await page().click('[data-edu-tab="steps"]');
  assert.match(await page().textContent('#edu-status'), /^Guía guardada cargada \(\d+ pasos · 10 preguntas\)\.$/);
  assert.equal(await steps().first().locator('.edu-step-title').inputValue(), 'Abrir el <menú> "Archivo"');
  await page().click('[data-edu-tab="quiz"]');
  assert.equal(await questions().first().locator('.edu-question-text').inputValue(), '¿Qué menú se abre primero?');
  assert.equal(await questions().first().locator('.edu-correct').nth(1).isChecked(), true);
});

test('deleting a step renumbers the cards and keeps the other ids; a new step takes a free id', async () => {
  await studio.openPanel('eduguide');
  await page().click('[data-edu-tab="steps"]');
  await page().click('#edu-add-step');
  await page().click('#edu-add-step');
  const before = await steps().evaluateAll((els) => els.map((e) => Number(e.dataset.id)));
  assert.ok(before.length >= 3);
  await steps().nth(1).locator('.edu-delete').click();
  const numbers = await steps().locator('.edu-number').allTextContents();
  assert.deepEqual(numbers, before.slice(1).map((_, i) => String(i + 1)));
  const ids = await steps().evaluateAll((els) => els.map((e) => Number(e.dataset.id)));
  assert.deepEqual(ids, [before[0], ...before.slice(2)]);
  await page().click('#edu-add-step');
  const added = await steps().last().getAttribute('data-id');
  assert.equal(new Set([...ids, Number(added)]).size, ids.length + 1, 'the new step repeats an id');
  assert.equal(await steps().last().locator('.edu-step-title').inputValue(), `Paso ${added}`);
  assert.equal(await steps().last().locator('.edu-shot-empty').textContent(), 'Sin captura todavía.Ajusta el segundo y pulsa Recapturar.');
  assert.equal((await counts())[0], ids.length + 1);
  // Visiting another panel keeps the unsaved steps: looked at once the panel
  // has handled its entry (the workspace shows throughout).
  await studio.openPanel('home');
  await studio.afterAnswer('ListProjects', () => studio.openPanel('eduguide'));
  await page().waitForSelector('#edu-workspace:not([hidden])');
  assert.equal(await steps().last().getAttribute('data-id'), added);
});

test('recapturing a step shows the frame of the new second', async () => {
  await studio.openPanel('eduguide');
  await page().click('[data-edu-tab="steps"]');
  const card = steps().first();
  const bytes = (src) =>
    page().evaluate(async (s) => Array.from(new Uint8Array(await (await fetch(s)).arrayBuffer())).join(','), src);
  const oldSrc = await card.locator('.edu-shot-img').getAttribute('src');
  const oldBytes = await bytes(oldSrc);
  await card.locator('.edu-seconds').fill('2.5');
  await card.locator('.edu-recapture-btn').click();
  await studio.toast('success', 'Captura del paso 1 actualizada (2.5s).');
  const fresh = steps().first();
  assert.equal(await fresh.locator('.edu-seconds').inputValue(), '2.5');
  const newSrc = await fresh.locator('.edu-shot-img').getAttribute('src');
  assert.notEqual(newSrc, oldSrc);
  assert.notEqual(await bytes(newSrc), oldBytes, 'the screenshot did not change');
});

test('live quiz: an unanswered question stops grading; 7 of 10 right passes with 70%', async () => {
  await studio.openPanel('eduguide');
  await page().click('[data-edu-tab="quiz"]');
  // The right answers as the editor shows them.
  const right = await questions().evaluateAll((cards) =>
    cards.map((c) => Number(c.querySelector('.edu-correct:checked').value)),
  );
  assert.equal(right.length, 10);
  await page().click('[data-edu-tab="live"]');
  const live = page().locator('#edu-live .edu-live-question');
  assert.equal(await live.count(), 10);
  assert.match(await live.first().locator('.edu-live-option').first().textContent(), /^A\. /);
  const pick = (i, option) => live.nth(i).locator('.edu-live-option').nth(option).click();
  const wrong = (i) => (right[i] === 0 ? 1 : 0);
  for (let i = 0; i < 9; i++) await pick(i, i < 7 ? right[i] : wrong(i));
  await page().click('#edu-grade');
  await studio.toast('warning', 'Responde todas las preguntas antes de calificar.');
  assert.equal(await page().isVisible('#edu-score'), false);
  assert.equal(await page().locator('#edu-live .edu-feedback').count(), 0);

  await pick(9, wrong(9));
  await page().click('#edu-grade');
  assert.equal(await page().textContent('#edu-score .edu-score-percent'), '70%');
  assert.equal(await page().textContent('#edu-score .edu-verdict'), '✓ Aprobado');
  assert.equal(await page().textContent('#edu-score .edu-score-line'), 'Acertaste 7 de 10 preguntas.');
  const feedback = await page().locator('#edu-live .edu-feedback').allTextContents();
  assert.equal(feedback.filter((f) => f.startsWith('✓ Correcta')).length, 7);
  assert.equal(feedback.filter((f) => f.startsWith('✕ Incorrecta')).length, 3);
  // The right option shows on a wrong question, beside the wrong choice.
  assert.equal(await live.nth(9).locator('.edu-live-option.correct').count(), 1);
  assert.equal(await live.nth(9).locator('.edu-live-option.wrong').count(), 1);
  // Graded answers no longer change; resetting starts again.
  await pick(9, right[9]);
  assert.equal(await page().textContent('#edu-score .edu-score-percent'), '70%');
  await page().click('#edu-reset');
  assert.equal(await page().isVisible('#edu-score'), false);
  assert.equal(await page().locator('#edu-live .edu-live-option.chosen').count(), 0);
});

test('exporting shows the result box with the PDF button when the PDF was made', async () => {
  await studio.openPanel('eduguide');
  await page().click('#edu-export');
  await page().waitForSelector('#edu-result:not([hidden])', { timeout: 120000 });
  await page().waitForSelector('#loading-overlay', { state: 'hidden' });
  const summary = await page().textContent('#edu-result-summary');
  const [project] = await studio.call('ListProjects');
  assert.match(summary, /^PDF ilustrado \(\d+ pasos\), Guía Web HTML y Quiz Interactivo \(10 preguntas\) exportados correctamente\.$/);
  assert.equal(await page().isVisible('#edu-open-pdf'), true);
  await studio.toast('success', '¡Guía PDF y Quiz Interactivo exportados con éxito!');
  assert.equal(project.has_pdf, true);
  assert.ok(readdirSync(`${project.project_dir}/guide`).some((f) => f.endsWith('.pdf')), 'no PDF in the guide folder');
  for (const id of ['#edu-open-quiz', '#edu-open-guide', '#edu-open-folder']) assert.equal(await page().isVisible(id), true);
  // The project list now tells the guide's PDF is ready, once the listing
  // the export starts has answered.
  await page().waitForFunction(() => document.getElementById('edu-project').options[1]?.text.endsWith(' · PDF listo'), null, {
    timeout: 30000,
  });
  const entries = await page().$eval('#edu-project', (s) => [...s.options].map((o) => o.text));
  assert.ok(entries[1].endsWith(' · PDF listo'), entries[1]);
});

test('importing from the panel selects the new video; choosing the first one again shows its guide', async () => {
  await studio.openPanel('eduguide');
  const [first] = await studio.call('ListProjects');
  await studio.call('E2EQueueDialogAnswer', studio.info.video);
  await page().click('#edu-import');
  await studio.toast('success', 'Video importado. Ya puedes generar tu Guía PDF + Quiz.');
  const projects = await studio.call('ListProjects');
  assert.equal(projects.length, 2);
  const fresh = projects.find((p) => p.project_dir !== first.project_dir);
  assert.equal(await page().inputValue('#edu-project'), fresh.project_dir);
  assert.equal(await page().isVisible('#edu-workspace'), false);

  await page().selectOption('#edu-project', first.project_dir);
  await page().waitForSelector('#edu-workspace:not([hidden])');
  assert.match(await page().textContent('#edu-status'), /^Guía guardada cargada \(\d+ pasos · 10 preguntas\)\.$/);
  assert.equal(await page().isVisible('#edu-result'), false);
  await page().selectOption('#edu-project', fresh.project_dir);
  await page().waitForSelector('#edu-workspace', { state: 'hidden' });
  assert.equal(
    await page().textContent('#edu-status'),
    'Proyecto seleccionado. Pulsa «Generar Guía Ilustrada + Quiz» para crear el material educativo.',
  );
});
