// The quiz editor: each question with its options, the right answer and the
// explanation shown when grading.
import {drawCards} from '../../cards.js';
import {state} from '../../state.js';
import {patchAt, removeAt} from '../../store.js';
import {$, esc, showValue} from '../../util.js';

import {optionLetter, questionKind} from './logic.js';
import {changeQuiz, editItem, editList, emptyNote, guide} from './shared.js';

export function renderQuiz() {
  const quiz = guide().quiz;
  drawCards($('edu-quiz'), quiz, {
    shape: `${state.eduGuideLoad}|${quiz.map((q) => `${q.id}:${q.type}:${q.options.length}`).join(',')}`,
    build: questionCard,
    refresh: showQuestion,
    empty: emptyNote('No hay preguntas todavía. Agrega preguntas de opción múltiple o Verdadero/Falso.'),
  });
}

function showQuestion(card, q) {
  showValue(card.querySelector('.edu-question-text'), q.question);
  showValue(card.querySelector('.edu-explanation'), q.explanation);
  for (const input of card.querySelectorAll('.edu-option-text'))
    showValue(input, q.options[Number(input.dataset.index)]);
  for (const radio of card.querySelectorAll('.edu-correct'))
    radio.checked = Number(radio.value) === Number(q.correct_index);
}

function questionCard(q, index) {
  const card = document.createElement('article');
  card.className = 'edu-question';
  card.dataset.id = String(q.id);
  // One radio group per question (cards of an older drawing are gone).
  const group = `edu-correct-${index + 1}`;
  card.innerHTML = `
    <div class="row">
      <span class="edu-number">${index + 1}</span>
      <input type="text" class="edu-question-text" placeholder="Pregunta">
      <span class="pill edu-kind">${esc(questionKind(q))}</span>
      <button type="button" class="btn btn-small btn-danger edu-delete" title="Eliminar">✕</button>
    </div>
    <div class="edu-options">${
      q.options
          .map(
              (_, i) => `<div class="edu-option row">
          <input type="radio" name="${group}" class="edu-correct" value="${i}"${
                  i === Number(q.correct_index) ? ' checked' : ''} aria-label="${
                  esc(`Respuesta correcta de la pregunta ${index + 1}: opción ${optionLetter(i)}`)}">
          <span class="edu-letter">${esc(optionLetter(i))}</span>
          <input type="text" class="edu-option-text" data-index="${i}" aria-label="${
                  esc(`Pregunta ${index + 1}, opción ${optionLetter(i)}`)}">
        </div>`,
              )
          .join('')}</div>
    <input type="text" class="edu-explanation" placeholder="Explicación (se muestra al calificar)">`;
  // Values are set as properties so the user's text is never parsed as markup.
  for (const [cls, key] of [['.edu-question-text', 'question'], ['.edu-explanation', 'explanation'], ]) {
    const field = card.querySelector(cls);
    field.value = q[key] ?? '';
    field.addEventListener('input', () => editItem('quiz', index, {[key]: field.value}));
  }
  for (const input of card.querySelectorAll('.edu-option-text')) {
    const option = Number(input.dataset.index);
    input.value = q.options[option] ?? '';
    input.addEventListener(
        'input',
        () => editList('quiz', (quiz) => patchAt(quiz, index, {
                                 options: quiz[index].options.map((o, i) => (i === option ? input.value : o))
                               })),
    );
  }
  for (const radio of card.querySelectorAll('.edu-correct')) {
    radio.addEventListener('change', () => {
      if (radio.checked) editItem('quiz', index, {correct_index: Number(radio.value)});
    });
  }
  card.querySelector('.edu-delete').addEventListener('click', () => changeQuiz((quiz) => removeAt(quiz, index)));
  return card;
}
