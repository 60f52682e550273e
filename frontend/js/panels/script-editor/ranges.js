// The times of a step as the editor plays and draws it: the pieces of the
// recording its picture keeps after its cuts, where playback goes next, the
// boxes that cover the picture at a moment, and where a time sits on the
// step's strip. Pure: no page, no bridge.

const num = (v) => (Number.isFinite(Number(v)) ? Number(v) : 0);

// Two times this close are one moment (a seek lands a hair before its target).
export const SAME_MOMENT = 0.02;

// [[from, to], ...] of the recording, in order: the step's range minus its
// cuts (cuts outside the range, empty or overlapping are taken as they fall).
export function keptRanges(step) {
  const start = num(step.start_sec);
  const end = num(step.end_sec);
  const cuts = (Array.isArray(step.cuts) ? step.cuts : [])
    .map((c) => [Math.max(start, num(c.start_sec)), Math.min(end, num(c.end_sec))])
    .filter(([a, b]) => b > a)
    .sort((x, y) => x[0] - y[0]);
  const kept = [];
  let t = start;
  for (const [a, b] of cuts) {
    if (a > t) kept.push([t, a]);
    t = Math.max(t, b);
  }
  if (end > t) kept.push([t, end]);
  return kept;
}

// Seconds of picture the step keeps.
export function pictureSeconds(step) {
  return keptRanges(step).reduce((sum, [a, b]) => sum + (b - a), 0);
}

// What playback at recording time `t` does next: { seek } to jump over a cut
// (or to the first piece from before it), { end: true } once past the last
// piece, null to play on.
export function nextMove(kept, t) {
  for (const [a, b] of kept) {
    if (t < a - SAME_MOMENT) return { seek: a };
    if (t < b - SAME_MOMENT / 2) return null;
  }
  return { end: true };
}

// The redaction boxes showing at recording time `t`; a box without a time
// range (0 and 0) covers the whole step.
export function boxesAt(step, t) {
  return (Array.isArray(step.redactions) ? step.redactions : []).filter((r) => {
    const a = num(r.start_sec);
    const b = num(r.end_sec);
    if (a === 0 && b === 0) return true;
    return t >= a - SAME_MOMENT && t < b;
  });
}

// Where the recording time `t` sits across the step's strip, 0..1.
export function stripFraction(step, t) {
  const start = num(step.start_sec);
  const length = num(step.end_sec) - start;
  if (length <= 0) return 0;
  return Math.min(1, Math.max(0, (t - start) / length));
}

// The recording time at a fraction 0..1 across the strip, to a tenth of a second.
export function timeAtFraction(step, fraction) {
  const start = num(step.start_sec);
  const length = Math.max(0, num(step.end_sec) - start);
  const f = Math.min(1, Math.max(0, num(fraction)));
  return Math.round((start + f * length) * 10) / 10;
}

// The cuts as stretches of the strip: [{ left, width }] in fractions 0..1.
export function cutStretches(step) {
  return (Array.isArray(step.cuts) ? step.cuts : [])
    .map((c) => {
      const left = stripFraction(step, num(c.start_sec));
      return { left, width: stripFraction(step, num(c.end_sec)) - left };
    })
    .filter((s) => s.width > 0);
}

// A box drawn from one corner to the other in fractions of the picture: the
// rectangle inside the frame, or null when it has no area to speak of.
export function boxFromDrag(x0, y0, x1, y1, least = 0.01) {
  const clamp = (v) => Math.min(1, Math.max(0, num(v)));
  const left = Math.min(clamp(x0), clamp(x1));
  const top = Math.min(clamp(y0), clamp(y1));
  const width = Math.abs(clamp(x1) - clamp(x0));
  const height = Math.abs(clamp(y1) - clamp(y0));
  if (width <= 0 || height <= 0 || width < least || height < least) return null;
  return { x: left, y: top, width, height };
}

// "2.0–3.5 s" for a stretch of the recording.
export function stretchLabel(from, to) {
  return `${num(from).toFixed(1)}–${num(to).toFixed(1)} s`;
}
