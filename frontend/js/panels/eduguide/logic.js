// Rules of the guide panel that need no page: new steps, terms and questions,
// the marker over a screenshot, option letters, the grading of the live quiz
// and the texts built from a guide or an export. Free of the DOM and the bridge.

export const PASS_PERCENT = 70;

// The id for a new entry: the next position, unless an entry kept its id from
// before a deletion and already holds it (ids name the step's screenshot file).
export function nextId(list) {
  const ids = list.map((e) => Number(e && e.id) || 0);
  const next = list.length + 1;
  return ids.includes(next) ? Math.max(...ids) + 1 : next;
}

export function newStep(steps) {
  const id = nextId(steps);
  return { id, title: `Paso ${id}`, description: '', tip: '', timestamp_sec: 0 };
}

export function newMultipleChoice(quiz) {
  return {
    id: nextId(quiz),
    type: 'multiple_choice',
    question: '',
    options: ['Opción A', 'Opción B', 'Opción C', 'Opción D'],
    correct_index: 0,
    explanation: '',
  };
}

export function newTrueFalse(quiz, language) {
  return {
    id: nextId(quiz),
    type: 'true_false',
    question: '',
    options: language === 'en' ? ['True', 'False'] : ['Verdadero', 'Falso'],
    correct_index: 0,
    explanation: '',
  };
}

export function optionLetter(index) {
  return index < 6 ? 'ABCDEF'[index] : String(index + 1);
}

export function questionKind(q) {
  return q.type === 'true_false' ? 'V / F' : 'Opción múltiple';
}

// CSS position of a highlight box over its screenshot, or null when the box
// has no area.
export function markerStyle(box) {
  if (!box || !(Number(box.w) > 0) || !(Number(box.h) > 0)) return null;
  const pct = (v) => `${((Number(v) || 0) * 100).toFixed(2)}%`;
  return { left: pct(box.x), top: pct(box.y), width: pct(box.w), height: pct(box.h) };
}

// Objectives typed one per line: trimmed, blank lines dropped.
export function objectiveLines(text) {
  return String(text ?? '')
    .split('\n')
    .map((l) => l.trim())
    .filter((l) => l !== '');
}

// Grades the live quiz; `answers` maps a question's position to the chosen
// option. Nothing is graded while a question is unanswered.
export function gradeQuiz(quiz, answers) {
  const total = quiz.length;
  const answered = (i) => Object.prototype.hasOwnProperty.call(answers, i) && answers[i] !== null && answers[i] !== undefined;
  if (!quiz.every((_, i) => answered(i))) return { complete: false };
  const results = quiz.map((q, i) => Number(answers[i]) === Number(q.correct_index));
  const correct = results.filter(Boolean).length;
  const percent = total ? Math.round((correct / total) * 100) : 0;
  return { complete: true, results, correct, total, percent, passed: percent >= PASS_PERCENT };
}

export function verdict(grade) {
  return grade.passed ? '✓ Aprobado' : 'Requiere repaso';
}

export function scoreLine(grade) {
  return `Acertaste ${grade.correct} de ${grade.total} preguntas.`;
}

// "✓ Correcta — because..." under a graded question.
export function questionFeedback(q, right) {
  const head = right ? '✓ Correcta' : '✕ Incorrecta';
  return q.explanation ? `${head} — ${q.explanation}` : head;
}

const count = (list) => (Array.isArray(list) ? list.length : 0);

export function loadedStatus(guide) {
  return `Guía guardada cargada (${count(guide.steps)} pasos · ${count(guide.quiz)} preguntas).`;
}

export function generatedStatus(guide) {
  const engine = guide.source === 'ai' ? 'IA de KORVEL Cloud' : 'motor local estructurado';
  return `¡Listo! Generado con ${engine}: ${count(guide.steps)} pasos, ${count(guide.glossary)} términos y ${count(guide.quiz)} preguntas.`;
}

export function generatedToast(guide) {
  return `Guía educativa lista (${count(guide.steps)} pasos · ${count(guide.quiz)} preguntas).`;
}

// The text of the export's result box.
export function exportSummary(result) {
  if (result.pdf_generated) {
    return `PDF ilustrado (${result.steps_count} pasos), Guía Web HTML y Quiz Interactivo (${result.questions_count} preguntas) exportados correctamente.`;
  }
  return result.warning || 'Guía HTML y Quiz Interactivo exportados.';
}

export function recaptureToast(number, seconds) {
  return `Captura del paso ${number} actualizada (${(Number(seconds) || 0).toFixed(1)}s).`;
}

// The tenant's name and the user's name for empty institution and author
// fields; placeholders of an unnamed tenant or user give nothing.
export function tenantDefaults(status) {
  const s = status || {};
  const institution = s.tenant_name && s.tenant_name !== 'Mi Empresa' ? s.tenant_name : '';
  const author = s.user_name && s.user_name !== '—' ? s.user_name : '';
  return { institution, author };
}

export function hasContent(guide) {
  return !!guide && (count(guide.steps) > 0 || count(guide.quiz) > 0);
}
