// Brings a marked control near 45 % of the viewport height, unless it is
// already comfortably visible; resolves whether it scrolled.
function (elementId, duration) {
  const el = document.querySelector('[data-korvel-id="' + elementId + '"]');
  if (!el) return false;
  const vh = window.innerHeight || 720;
  const margin = Math.min(140, 0.18 * vh);
  const r = el.getBoundingClientRect();
  if (r.top >= margin && r.bottom <= vh - margin) return false;
  let target = null;
  for (let p = el.parentElement; p && p !== document.body && p !== document.documentElement; p = p.parentElement) {
    const oy = window.getComputedStyle(p).overflowY;
    if ((oy === 'auto' || oy === 'scroll') && p.scrollHeight - p.clientHeight > 20) { target = p; break; }
  }
  const distance = (r.top + r.height / 2) - 0.45 * vh;
  if (Math.abs(distance) < 35) return false;
  const ease = (t) => (t < 0.5 ? 4 * t * t * t : 1 - Math.pow(2 - 2 * t, 3) / 2);
  const start = target ? target.scrollTop : window.scrollY;
  const span = Math.max(200, duration);
  return new Promise((resolve) => {
    const t0 = performance.now();
    const frame = (now) => {
      // A frame time may fall just before t0.
      const progress = Math.min(1, Math.max(0, now - t0) / span);
      const pos = start + distance * ease(progress);
      if (target) target.scrollTop = pos; else window.scrollTo(0, pos);
      if (progress >= 1) resolve(true); else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
}
