// Rules of the dubbing panel that need no page: the built-in language list,
// the language picker's selection, the voice list, the labels of dubs and
// versions, and the pace pill of a dubbed segment. Kept free of the DOM and of
// the bridge so they run (and are tested) anywhere.

import { DUB_DRAFT, SYNC_FIT_SPEED, SYNC_FREEZE, VOICES_READY } from '../../texts.js';

// Used until the studio answers its own list, and for codes that list lacks.
export const BUILT_IN_LANGUAGES = [
  { code: 'en', name: 'Inglés', native_name: 'English', flag: '🇺🇸', default_voice: 'Aoede' },
  { code: 'pt', name: 'Portugués', native_name: 'Português (BR)', flag: '🇧🇷', default_voice: 'Puck' },
  { code: 'fr', name: 'Francés', native_name: 'Français', flag: '🇫🇷', default_voice: 'Kore' },
  { code: 'de', name: 'Alemán', native_name: 'Deutsch', flag: '🇩🇪', default_voice: 'Charon' },
  { code: 'it', name: 'Italiano', native_name: 'Italiano', flag: '🇮🇹', default_voice: 'Aoede' },
  { code: 'es', name: 'Español', native_name: 'Español', flag: '🇪🇸', default_voice: 'Aoede' },
  { code: 'ja', name: 'Japonés', native_name: '日本語', flag: '🇯🇵', default_voice: 'Kore' },
  { code: 'ko', name: 'Coreano', native_name: '한국어', flag: '🇰🇷', default_voice: 'Kore' },
  { code: 'zh', name: 'Chino', native_name: '中文 · Mandarín', flag: '🇨🇳', default_voice: 'Aoede' },
];

// Languages a video can be recorded in.
export const SOURCE_LANGUAGES = ['es', 'en', 'pt', 'fr', 'de', 'it'];

export const AUTO_VOICE = 'auto';
export const AUTO_VOICE_LABEL = '✨ Automática según idioma destino (recomendado)';
export const BUILT_IN_VOICES = ['Aoede', 'Puck', 'Charon', 'Kore'];

// The record of `code`: from the studio's list, else the built-in one, else a
// neutral record made from the code.
export function languageInfo(code, languages = []) {
  const c = String(code ?? '');
  const found = (languages || []).find((l) => l && l.code === c) || BUILT_IN_LANGUAGES.find((l) => l.code === c);
  if (found) return found;
  const upper = c.toUpperCase();
  return { code: c, name: upper, native_name: upper, flag: '🌍', default_voice: 'Aoede' };
}

// Clicking a chip: adds the language, or removes it unless it is the last one.
export function toggleLanguage(selected, code) {
  if (!selected.includes(code)) return [...selected, code];
  if (selected.length <= 1) return [...selected];
  return selected.filter((c) => c !== code);
}

// A new source language cannot be a target; an emptied selection falls back
// to the language a Spanish or English video is most often dubbed into.
export function selectionForSource(selected, source) {
  const kept = selected.filter((c) => c !== source);
  if (kept.length) return kept;
  return [source === 'en' ? 'es' : 'en'];
}

export function selectionCounter(count) {
  return count === 1 ? '1 idioma seleccionado' : `${count} idiomas seleccionados`;
}

// "Aoede - Español", "Puck (español)", "Kore – Espanol" → the name alone.
const SPANISH_SUFFIX = /\s*(?:[-–—]\s*espa[ñn]ol|\(\s*espa[ñn]ol\s*\))\s*$/i;

export function stripSpanishSuffix(label) {
  return String(label ?? '').replace(SPANISH_SUFFIX, '').trim();
}

// The voice choices as [value, label] pairs: automatic first, then the
// account's voices (each speaks every language), else the built-in ones.
export function voiceChoices(accountVoices = []) {
  const list = [[AUTO_VOICE, AUTO_VOICE_LABEL]];
  const voices = (accountVoices || []).filter((v) => v && v.id);
  if (!voices.length) return list.concat(BUILT_IN_VOICES.map((v) => [v, v]));
  return list.concat(voices.map((v) => [v.id, `${stripSpanishSuffix(v.label || v.id) || v.id} · Multiidioma`]));
}

// The previous choice when it is still offered, else automatic.
export function keptVoice(previous, choices) {
  return choices.some(([value]) => value === previous) ? previous : AUTO_VOICE;
}

// Status of a language chip for the project's dub of it ("" without a dub).
export function chipStatus(summary) {
  if (!summary) return '';
  if (summary.has_video) return 'MP4';
  const voiced = Number(summary.voiced_count) || 0;
  if (voiced > 0) return `🎙 ${voiced}/${Number(summary.segments_count) || 0}`;
  return 'Guion';
}

export function versionPill(summary) {
  const voiced = Number(summary.voiced_count) || 0;
  if (summary.has_video) return 'MP4 HD';
  if (voiced > 0 && voiced === (Number(summary.segments_count) || 0)) return VOICES_READY;
  return DUB_DRAFT;
}

export function versionMeta(summary) {
  return `${Number(summary.segments_count) || 0} segmentos · ${Number(summary.voiced_count) || 0} con voz · ${summary.updated_at || ''}`.trim();
}

export function sourceBadge(source) {
  switch (source) {
    case 'ai_translate':
      return 'IA · Traducción directa';
    case 'auto_translate':
      return 'IA · Traducción automática';
    case 'ai_analyze':
      return 'IA · Adaptación nativa';
    default:
      return 'Edición manual';
  }
}

// "3 / 5 voces", done once every segment has its clip.
export function voiceProgress(segments = []) {
  const total = segments.length;
  const voiced = segments.filter((s) => s && s.audio_path).length;
  return { text: `${voiced} / ${total} voces`, done: total > 0 && voiced === total, voiced, total };
}

// The picture a segment has on screen; a segment never counts as shorter
// than a quarter of a second.
export function visualLength(seg) {
  return Math.max(0.25, (Number(seg.end_sec) || 0) - (Number(seg.start_sec) || 0));
}

export const MAX_TEMPO = 1.32;

// How the segment's voice will fit its picture under `syncMode`.
export function pacePill(seg, syncMode) {
  if (!seg.audio_path) return { text: 'Sin voz aún', kind: 'none' };
  const a = Number(seg.audio_dur_sec) || 0;
  const visual = visualLength(seg);
  if (a <= visual + 0.05) return { text: `✓ Encaja (${a.toFixed(2)}s / ${visual.toFixed(2)}s)`, kind: 'fit' };
  if (syncMode === 'fit_speed') return { text: `⚡ Ritmo ${Math.min(MAX_TEMPO, a / visual).toFixed(2)}x`, kind: 'speed' };
  return { text: `⏸ Pausa +${(a - visual + 0.15).toFixed(1)}s`, kind: 'pause' };
}

// "0.0s → 2.0s (2.0s)"
export function segmentTiming(seg) {
  const start = Number(seg.start_sec) || 0;
  const end = Number(seg.end_sec) || 0;
  return `${start.toFixed(1)}s → ${end.toFixed(1)}s (${visualLength(seg).toFixed(1)}s)`;
}

export function syncLabel(mode) {
  return mode === 'freeze' ? SYNC_FREEZE : SYNC_FIT_SPEED;
}

export function subtitlesLabel(burned) {
  return burned ? 'Quemados + SRT/VTT' : 'SRT + WebVTT';
}

export function dubNote(p) {
  const codes = Array.isArray(p.dub_languages) ? p.dub_languages : [];
  return codes.length ? ` · 🌍 ${codes.map((c) => String(c).toUpperCase()).join(', ')}` : '';
}
