// Deleting a project or a dub from the page. The page's own dialog names what
// goes and says whether it goes to the Trash or is deleted for good (a folder
// on a file system without a Trash); afterwards the toast offers "Deshacer"
// for a few seconds, which takes the folder back out of the Trash.
import { call, has } from './bridge.js';
import { confirmDialog, reportError, toast } from './feedback.js';

export const UNDO_MS = 8000;

// Deletes `path` after asking. `name` says what goes, `contents` what it holds;
// `remove` deletes, `afterRemove` updates the page, `onRestored` after an undo.
// Answers whether it was deleted.
export async function deleteWithUndo({ path, title, name, contents, remove, afterRemove, doneText, onRestored }) {
  let trash = false;
  try {
    trash = !!(await call('CanMoveToTrash', path));
  } catch (err) {
    reportError(err);
    return false;
  }
  const confirmed = await confirmDialog({
    title,
    text: trash
      ? `Se moverá a la Papelera ${name}. Podrás deshacerlo.`
      : `Esta carpeta no tiene Papelera: ${name} se borrará definitivamente y no se podrá recuperar.`,
    detail: contents,
    confirmLabel: trash ? 'Mover a la Papelera' : 'Borrar definitivamente',
  });
  if (!confirmed) return false;
  try {
    await remove();
  } catch (err) {
    reportError(err);
    return false;
  }
  await afterRemove?.();
  if (trash && has('RestoreFromTrash')) {
    toast(`${doneText} Está en la Papelera.`, 'success', UNDO_MS, {
      label: 'Deshacer',
      run: () => restore(path, onRestored),
    });
  } else {
    toast(doneText, 'success', 3500);
  }
  return true;
}

async function restore(path, onRestored) {
  try {
    await call('RestoreFromTrash', path);
  } catch (err) {
    reportError(err);
    return;
  }
  await onRestored?.();
  toast('Restaurado desde la Papelera.', 'success', 3000);
}
