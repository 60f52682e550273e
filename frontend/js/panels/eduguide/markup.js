// The fixed markup of the guide panel, built once when the page starts.
import { optionsHtml } from '../../choices.js';
import { projectPickerMarkup } from '../project_selector.js';

export const GUIDE_MARKUP = `
<div class="card">
  ${projectPickerMarkup('edu', 'Proyecto / grabación base')}
  <div class="grid-3">
    <label>Público objetivo
      <select id="edu-audience">${optionsHtml([['estudiantes', 'Estudiantes'], ['empleados', 'Empleados'], ['clientes', 'Clientes']], 'estudiantes')}</select>
    </label>
    <label>Idioma del material
      <select id="edu-language">${optionsHtml([['es', 'Español'], ['en', 'Inglés']], 'es')}</select>
    </label>
    <label>Preguntas del Quiz
      <select id="edu-questions">${optionsHtml([['5', '5'], ['8', '8'], ['10', '10']], '5')}</select>
    </label>
  </div>
  <div class="grid-3">
    <label>Institución / Empresa (opcional) <input type="text" id="edu-institution"></label>
    <label>Autor / Docente (opcional) <input type="text" id="edu-author"></label>
    <label>Color institucional del PDF
      <div class="row"><input type="color" id="edu-accent" value="#2563eb"><span class="edu-accent-hex" id="edu-accent-hex">#2563eb</span></div>
    </label>
  </div>
  <label class="check"><input type="checkbox" id="edu-use-ai" checked> Enriquecer con IA de KORVEL Cloud (si está conectado)</label>
  <div class="actions">
    <button type="button" class="btn btn-primary" id="edu-generate">✨ Generar Guía Ilustrada + Quiz</button>
  </div>
  <p class="output" id="edu-status"></p>
</div>

<div class="card" id="edu-workspace" hidden>
  <div class="grid-2">
    <label>Título de la guía <input type="text" id="edu-title"></label>
    <label>Subtítulo <input type="text" id="edu-subtitle"></label>
  </div>
  <label>Resumen <textarea id="edu-summary" rows="3"></textarea></label>
  <label>Objetivos de aprendizaje (uno por línea) <textarea id="edu-objectives" rows="4"></textarea></label>
  <div class="tabs edu-tabs">
    <button type="button" class="tab active" data-edu-tab="steps">📘 Guía Paso a Paso <span class="edu-count" id="edu-count-steps">0</span></button>
    <button type="button" class="tab" data-edu-tab="glossary">📚 Glosario <span class="edu-count" id="edu-count-glossary">0</span></button>
    <button type="button" class="tab" data-edu-tab="quiz">📝 Editor de Quiz <span class="edu-count" id="edu-count-quiz">0</span></button>
    <button type="button" class="tab" data-edu-tab="live">▶ Probar Quiz en Vivo</button>
    <span class="spacer"></span>
    <button type="button" class="btn btn-primary btn-small" id="edu-save">💾 Guardar cambios</button>
  </div>
  <section class="edu-tab-body" data-edu-body="steps">
    <div class="edu-list" id="edu-steps"></div>
    <button type="button" class="btn btn-small" id="edu-add-step">+ Agregar paso</button>
  </section>
  <section class="edu-tab-body" data-edu-body="glossary" hidden>
    <div class="edu-list" id="edu-glossary"></div>
    <button type="button" class="btn btn-small" id="edu-add-term">+ Agregar término</button>
  </section>
  <section class="edu-tab-body" data-edu-body="quiz" hidden>
    <div class="edu-list" id="edu-quiz"></div>
    <div class="row">
      <button type="button" class="btn btn-small" id="edu-add-mc">+ Opción múltiple</button>
      <button type="button" class="btn btn-small" id="edu-add-tf">+ Verdadero / Falso</button>
    </div>
  </section>
  <section class="edu-tab-body" data-edu-body="live" hidden>
    <div class="edu-list" id="edu-live"></div>
    <div class="edu-score" id="edu-score" hidden></div>
    <div class="row" id="edu-live-actions">
      <button type="button" class="btn btn-primary btn-small" id="edu-grade">✓ Calificar intento de prueba</button>
      <button type="button" class="btn btn-small" id="edu-reset">↻ Reiniciar intento</button>
    </div>
  </section>
</div>

<div class="card" id="edu-export-card">
  <h2>Exportar material educativo</h2>
  <label class="check"><input type="checkbox" id="edu-include-quiz" checked> Incluir cuestionario imprimible al final del PDF</label>
  <label class="check"><input type="checkbox" id="edu-include-answers" checked> Incluir hoja de respuestas (para el docente / evaluador) en la última página del PDF</label>
  <div class="actions">
    <button type="button" class="btn btn-primary" id="edu-export">📄 Exportar Guía PDF + Quiz Interactivo HTML</button>
  </div>
  <div class="edu-result" id="edu-result" hidden>
    <p id="edu-result-summary"></p>
    <div class="actions">
      <button type="button" class="btn" id="edu-open-pdf">📄 Abrir Guía PDF</button>
      <button type="button" class="btn" id="edu-open-quiz">🌐 Abrir Quiz Interactivo (HTML)</button>
      <button type="button" class="btn" id="edu-open-guide">📘 Abrir Guía Web (HTML)</button>
      <button type="button" class="btn" id="edu-open-folder">📂 Abrir carpeta</button>
    </div>
  </div>
</div>`;
