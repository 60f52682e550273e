// The guide's glossary: a term and its definition per row.
import {drawCards} from '../../cards.js';
import {state} from '../../state.js';
import {$, showValue} from '../../util.js';

import {editItem, emptyNote, guide, removeItem} from './shared.js';

// Terms have no ids: the rows are built anew when one is added or removed.
export function renderGlossary() {
  const items = guide().glossary;
  drawCards($('edu-glossary'), items, {
    shape: `${state.eduGuideLoad}|${items.length}`,
    build: termRow,
    refresh: (row, item) => {
      showValue(row.querySelector('.edu-term-name'), item.term);
      showValue(row.querySelector('.edu-term-definition'), item.definition);
    },
    empty: emptyNote('No hay términos en el glosario. Pulsa «+ Agregar término».'),
  });
}

function termRow(item, index) {
  const row = document.createElement('div');
  row.className = 'edu-term row';
  row.innerHTML =
      `<input type="text" class="edu-term-name" placeholder="Término"><input type="text" class="edu-term-definition" placeholder="Definición">
    <button type="button" class="btn btn-small btn-danger edu-delete" title="Eliminar">✕</button>`;
  for (const [cls, key] of [['.edu-term-name', 'term'], ['.edu-term-definition', 'definition'], ]) {
    const field = row.querySelector(cls);
    field.value = item[key] ?? '';
    field.addEventListener('input', () => editItem('glossary', index, {[key]: field.value}));
  }
  row.querySelector('.edu-delete').addEventListener('click', () => removeItem('glossary', index));
  return row;
}
