// The page's own texts for field checks. The web view's built-in messages
// ("Please enter a URL.") follow the browser's language, not the studio's:
// every check that fails gets a Spanish message instead.
function messageFor(input) {
  const v = input.validity;
  if (v.valueMissing) return 'Completa este campo.';
  if (v.typeMismatch && input.type === 'url') {
    return 'Escribe una dirección completa que empiece por https:// o http:// (por ejemplo https://tuempresa.korvel.app).';
  }
  if (v.typeMismatch && input.type === 'email') return 'Escribe un correo electrónico válido (por ejemplo nombre@empresa.com).';
  if (v.badInput) return 'Escribe un número.';
  if (v.rangeUnderflow) return `El valor debe ser ${input.min} o mayor.`;
  if (v.rangeOverflow) return `El valor debe ser ${input.max} o menor.`;
  if (v.stepMismatch) return `Usa pasos de ${input.step || 1}.`;
  if (v.tooShort) return `Escribe al menos ${input.minLength} caracteres.`;
  if (v.tooLong) return `Escribe como máximo ${input.maxLength} caracteres.`;
  if (v.patternMismatch) return input.title || 'El formato no es válido.';
  return 'Revisa este campo.';
}

export function initValidationTexts(root = document) {
  // "invalid" does not bubble: listen in the capture phase for every field.
  root.addEventListener(
    'invalid',
    (e) => {
      const input = e.target;
      if (!(input instanceof HTMLInputElement || input instanceof HTMLTextAreaElement)) return;
      input.setCustomValidity('');
      if (!input.validity.valid) input.setCustomValidity(messageFor(input));
    },
    true,
  );
  // A custom message makes the field invalid until cleared: clear it on every edit.
  root.addEventListener('input', (e) => {
    if (e.target instanceof HTMLInputElement || e.target instanceof HTMLTextAreaElement) e.target.setCustomValidity('');
  });
}
