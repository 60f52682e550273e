// Opening something for the user outside the page: a folder or a file with
// the desktop's program for it, or an address in the user's browser.
import { call } from './bridge.js';
import { reportError } from './feedback.js';

// Asks the studio to open `target` with `method` (OpenFolder, OpenLocalFile,
// PlayVideo, OpenExternalURL); nothing to open does nothing, and a refusal or
// an opener that fails shows as an error toast.
export async function openForUser(method, target) {
  if (!target) return;
  try {
    await call(method, target);
  } catch (err) {
    reportError(err);
  }
}
