// The guide's glossary: a term and its definition per row.
import { state } from '../../state.js';
import { $, showValue } from '../../util.js';
import { editItem, emptyNote, guide, removeItem } from './shared.js';

export function renderGlossary() {
  const box = $('edu-glossary');
  const items = guide().glossary;
  if (!items.length) {
    box.dataset.shape = '';
    box.innerHTML = emptyNote('No hay términos en el glosario. Pulsa «+ Agregar término».');
    return;
  }
  const shape = `${state.eduGuideLoad}|${items.length}`;
  if (box.dataset.shape === shape) {
    const rows = box.querySelectorAll(':scope > .edu-term');
    items.forEach((item, i) => {
      showValue(rows[i].querySelector('.edu-term-name'), item.term);
      showValue(rows[i].querySelector('.edu-term-definition'), item.definition);
    });
    return;
  }
  box.dataset.shape = shape;
  box.replaceChildren(
    ...items.map((item, index) => {
      const row = document.createElement('div');
      row.className = 'edu-term row';
      row.innerHTML = `<input type="text" class="edu-term-name" placeholder="Término"><input type="text" class="edu-term-definition" placeholder="Definición">
        <button type="button" class="btn btn-small btn-danger edu-delete" title="Eliminar">✕</button>`;
      for (const [cls, key] of [
        ['.edu-term-name', 'term'],
        ['.edu-term-definition', 'definition'],
      ]) {
        const field = row.querySelector(cls);
        field.value = item[key] ?? '';
        field.addEventListener('input', () => editItem('glossary', index, { [key]: field.value }));
      }
      row.querySelector('.edu-delete').addEventListener('click', () => removeItem('glossary', index));
      return row;
    }),
  );
}
