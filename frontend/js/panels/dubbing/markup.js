// The fixed markup of the dubbing panel, built once when the page starts.
import { DUB_TONES, optionsHtml } from '../../choices.js';
import { languageInfo, SOURCE_LANGUAGES } from './logic.js';
import { projectPickerMarkup } from '../project_selector.js';
import { SYNC_FIT_SPEED, SYNC_FREEZE } from '../../texts.js';

const sourceOptions = () =>
  optionsHtml(
    SOURCE_LANGUAGES.map((code) => {
      const l = languageInfo(code);
      return [code, `${l.flag} ${l.name}`];
    }),
    'es',
  );

export const DUBBING_MARKUP = `
<div class="card">
  ${projectPickerMarkup('dub', 'Proyecto / video base a doblar')}
  <div class="grid-3">
    <label>Idioma original del video <select id="dub-source">${sourceOptions()}</select></label>
    <label>Tono de adaptación
      <select id="dub-tone">${optionsHtml(DUB_TONES, 'didactico')}</select>
    </label>
    <label>Términos protegidos / marcas (opcional) <input type="text" id="dub-glossary"></label>
  </div>
  <div class="dub-picker-head">
    <span class="dub-picker-title">Idiomas destino (elige uno o varios para doblaje en lote)</span>
    <span class="pill" id="dub-counter"></span>
  </div>
  <div class="dub-chips" id="dub-chips"></div>
  <div class="grid-2">
    <label>Voz de narración IA (Multiidioma) <select id="dub-voice"></select></label>
    <label>Estilo / acento de voz (opcional) <input type="text" id="dub-style"></label>
  </div>
  <div class="grid-2">
    <label>Sincronización de tiempo (Timing Sync)
      <select id="dub-sync">${optionsHtml(
        [
          ['fit_speed', SYNC_FIT_SPEED],
          ['freeze', SYNC_FREEZE],
        ],
        'fit_speed',
      )}</select>
    </label>
    <div>
      <label class="check"><input type="checkbox" id="dub-mix"> Conservar audio ambiental / música original (Ducking)</label>
      <label class="inline dub-volume">Volumen fondo original: <input type="range" id="dub-volume" min="5" max="45" step="5" value="15"> <span id="dub-volume-label">15%</span></label>
      <label class="check"><input type="checkbox" id="dub-burn" checked> Quemar subtítulos modernos traducidos en el video</label>
    </div>
  </div>
  <div class="actions">
    <button type="button" class="btn" id="dub-translate">🌍 Traducir idiomas seleccionados</button>
    <button type="button" class="btn btn-primary" id="dub-full">⚡ Doblaje completo automático (Traducir + Voz + Render)</button>
  </div>
  <p class="output" id="dub-status"></p>
</div>

<div class="card" id="dub-versions-card" hidden>
  <h2>Idiomas doblados en este proyecto</h2>
  <div class="dub-versions" id="dub-versions"></div>
</div>

<div class="card" id="dub-workspace" hidden>
  <div class="dub-work-head">
    <span class="dub-flag" id="dub-work-flag"></span>
    <strong class="dub-work-name" id="dub-work-name"></strong>
    <span class="pill" id="dub-work-source"></span>
    <span class="pill dub-voice-progress" id="dub-work-voices"></span>
    <span class="spacer"></span>
    <button type="button" class="btn btn-small btn-primary" id="dub-save">💾 Guardar cambios</button>
    <button type="button" class="btn btn-small btn-danger" id="dub-delete">🗑 Eliminar idioma</button>
  </div>
  <div class="grid-2">
    <label>Título localizado <input type="text" id="dub-title"></label>
    <label>Etiquetas (separadas por comas) <input type="text" id="dub-tags"></label>
  </div>
  <label>Descripción localizada <textarea id="dub-description" rows="2"></textarea></label>
  <div class="actions">
    <button type="button" class="btn" id="dub-voice-all">🎙 Generar voz IA para todo este idioma</button>
    <button type="button" class="btn btn-primary" id="dub-render">🎬 Renderizar video doblado HD</button>
  </div>
  <div class="dub-segments" id="dub-segments"></div>
</div>

<div class="card" id="dub-output" hidden>
  <h2>Video doblado</h2>
  <div class="result-body">
    <video id="dub-preview" controls preload="metadata"></video>
    <dl class="facts">
      <dt>Duración final</dt><dd id="dub-out-duration">—</dd>
      <dt>Sincronización aplicada</dt><dd id="dub-out-sync">—</dd>
      <dt>Subtítulos generados</dt><dd id="dub-out-subs">—</dd>
    </dl>
  </div>
  <div class="actions">
    <button type="button" class="btn btn-primary" id="dub-publish">☁ Publicar versión doblada en KORVEL Cloud</button>
    <button type="button" class="btn" id="dub-play">▶ Abrir en reproductor externo</button>
    <button type="button" class="btn" id="dub-open-srt">💬 Abrir subtítulos SRT</button>
    <button type="button" class="btn" id="dub-open-folder">📂 Abrir carpeta</button>
  </div>
</div>`;
