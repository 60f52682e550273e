// The live quiz: the user answers each question, grades the attempt and sees
// the score; the answers and the grading live in the store.
import {toast} from '../../feedback.js';
import {state, store} from '../../state.js';
import {$, esc} from '../../util.js';

import {gradeQuiz, optionLetter, questionFeedback, scoreLine, verdict} from './logic.js';
import {emptyNote, guide} from './shared.js';

export function renderLive() {
  const box = $('edu-live');
  const quiz = guide() ? guide().quiz : [];
  const score = $('edu-score');
  $('edu-live-actions').hidden = !quiz.length;
  if (!quiz.length) {
    box.innerHTML = emptyNote('Agrega preguntas en «Editor de Quiz» para probar el cuestionario aquí.');
    score.hidden = true;
    return;
  }
  const grade = state.eduLiveGraded ? gradeQuiz(quiz, state.eduLiveAnswers) : null;
  box.replaceChildren(
      ...quiz.map((q, qi) => {
        const card = document.createElement('article');
        card.className = 'edu-live-question';
        const chosen = state.eduLiveAnswers[qi];
        const right = grade && grade.complete ? grade.results[qi] : null;
        if (right !== null) card.classList.add(right ? 'right' : 'wrong');
        card.innerHTML = `<p class="edu-live-text"><span class="edu-number">${qi + 1}</span> ${esc(q.question)}</p>
        <div class="edu-live-options">${
            (q.options || [])
                .map((opt, oi) => {
                  const cls = ['btn', 'edu-live-option'];
                  if (chosen === oi) cls.push('chosen');
                  if (grade && oi === Number(q.correct_index)) cls.push('correct');
                  if (grade && chosen === oi && oi !== Number(q.correct_index)) cls.push('wrong');
                  return `<button type="button" class="${cls.join(' ')}" data-option="${oi}">${
                      esc(`${optionLetter(oi)}. ${opt}`)}</button>`;
                })
                .join('')}</div>
        ${right !== null ? `<p class="edu-feedback">${esc(questionFeedback(q, right))}</p>` : ''}`;
        for (const button of card.querySelectorAll('.edu-live-option')) {
          button.addEventListener('click', () => {
            if (state.eduLiveGraded) return;
            store.update((s) => ({eduLiveAnswers: {...s.eduLiveAnswers, [qi]: Number(button.dataset.option)}}));
          });
        }
        return card;
      }),
  );
  score.hidden = !(grade && grade.complete);
  if (grade && grade.complete) {
    score.className = `edu-score ${grade.passed ? 'passed' : 'review'}`;
    score.innerHTML = `<strong class="edu-score-count">${grade.correct} / ${grade.total}</strong>
      <span class="edu-score-percent">${grade.percent}%</span>
      <span class="edu-verdict">${esc(verdict(grade))}</span>
      <p class="edu-score-line">${esc(scoreLine(grade))}</p>`;
  }
}

export function gradeAttempt() {
  const grade = gradeQuiz(guide() ? guide().quiz : [], state.eduLiveAnswers);
  if (!grade.complete) {
    toast('Responde todas las preguntas antes de calificar.', 'warning');
    return;
  }
  store.set({eduLiveGraded: true});
}

export function resetAttempt() { store.set({eduLiveAnswers: {}, eduLiveGraded: false}); }
