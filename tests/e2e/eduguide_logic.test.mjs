// Rules of the guide panel that need no studio: new entries and their ids,
// the marker over a screenshot, option letters, grading and the panel's texts.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  exportSummary,
  generatedStatus,
  gradeQuiz,
  loadedStatus,
  markerStyle,
  newMultipleChoice,
  newStep,
  newTrueFalse,
  objectiveLines,
  optionLetter,
  questionFeedback,
  recaptureToast,
  scoreLine,
  tenantDefaults,
  verdict,
} from '../../frontend/js/panels/eduguide/logic.js';

const quizOf = (n) => Array.from({ length: n }, (_, i) => ({ id: i + 1, correct_index: i % 4, options: ['a', 'b', 'c', 'd'] }));

test('grading: nothing with an unanswered question; 7 of 10 passes at 70%', () => {
  const quiz = quizOf(10);
  const answers = Object.fromEntries(quiz.map((q, i) => [i, q.correct_index]));
  delete answers[4];
  assert.deepEqual(gradeQuiz(quiz, answers), { complete: false });
  const seven = Object.fromEntries(quiz.map((q, i) => [i, i < 7 ? q.correct_index : (q.correct_index + 1) % 4]));
  const g = gradeQuiz(quiz, seven);
  assert.equal(g.complete, true);
  assert.equal(g.correct, 7);
  assert.equal(g.percent, 70);
  assert.equal(verdict(g), '✓ Aprobado');
  assert.equal(scoreLine(g), 'Acertaste 7 de 10 preguntas.');
  assert.deepEqual(g.results, [true, true, true, true, true, true, true, false, false, false]);
  // 2 of 3 is 67%: below the pass mark. Option 0 counts as an answer.
  const three = quizOf(3).map((q) => ({ ...q, correct_index: 0 }));
  const low = gradeQuiz(three, { 0: 0, 1: 0, 2: 1 });
  assert.equal(low.percent, 67);
  assert.equal(verdict(low), 'Requiere repaso');
});

test('new steps and questions: next ids that never repeat a kept one, language of true/false', () => {
  assert.deepEqual(newStep([{ id: 1 }, { id: 2 }]), { id: 3, title: 'Paso 3', description: '', tip: '', timestamp_sec: 0 });
  // After deleting step 2 of 1..3 the kept step 3 still owns its id (and its screenshot file).
  assert.equal(newStep([{ id: 1 }, { id: 3 }]).id, 4);
  assert.deepEqual(newMultipleChoice([]), {
    id: 1,
    type: 'multiple_choice',
    question: '',
    options: ['Opción A', 'Opción B', 'Opción C', 'Opción D'],
    correct_index: 0,
    explanation: '',
  });
  assert.deepEqual(newTrueFalse([{ id: 1 }], 'en').options, ['True', 'False']);
  assert.deepEqual(newTrueFalse([{ id: 1 }], 'es').options, ['Verdadero', 'Falso']);
  assert.equal(newTrueFalse([{ id: 1 }], 'es').type, 'true_false');
  assert.deepEqual([0, 5, 6, 9].map(optionLetter), ['A', 'F', '7', '10']);
});

test('marker box in percent of the screenshot, only with an area', () => {
  assert.deepEqual(markerStyle({ x: 0.1, y: 0.255, w: 0.3333, h: 0.5 }), { left: '10.00%', top: '25.50%', width: '33.33%', height: '50.00%' });
  assert.equal(markerStyle({ x: 0.1, y: 0.1, w: 0, h: 0.5 }), null);
  assert.equal(markerStyle(undefined), null);
});

test('texts of the panel', () => {
  const guide = { source: 'ai', steps: [1, 2], glossary: [1], quiz: [1, 2, 3] };
  assert.equal(loadedStatus(guide), 'Guía guardada cargada (2 pasos · 3 preguntas).');
  assert.equal(generatedStatus(guide), '¡Listo! Generado con IA de KORVEL Cloud: 2 pasos, 1 términos y 3 preguntas.');
  assert.match(generatedStatus({ ...guide, source: 'local' }), /^¡Listo! Generado con motor local estructurado/);
  assert.equal(
    exportSummary({ pdf_generated: true, steps_count: 4, questions_count: 5 }),
    'PDF ilustrado (4 pasos), Guía Web HTML y Quiz Interactivo (5 preguntas) exportados correctamente.',
  );
  assert.equal(exportSummary({ pdf_generated: false, warning: 'sin navegador' }), 'sin navegador');
  assert.equal(exportSummary({ pdf_generated: false }), 'Guía HTML y Quiz Interactivo exportados.');
  assert.equal(recaptureToast(2, 3), 'Captura del paso 2 actualizada (3.0s).');
  assert.equal(questionFeedback({ explanation: 'Porque sí.' }, true), '✓ Correcta — Porque sí.');
  assert.equal(questionFeedback({ explanation: '' }, false), '✕ Incorrecta');
  assert.deepEqual(objectiveLines(' uno \n\n dos\n  '), ['uno', 'dos']);
  assert.deepEqual(tenantDefaults({ tenant_name: 'Mi Empresa', user_name: '—' }), { institution: '', author: '' });
  assert.deepEqual(tenantDefaults({ tenant_name: 'Acme', user_name: 'Ana' }), { institution: 'Acme', author: 'Ana' });
});
