// tests/gnome-windows as GNOME Shell 45 and later load an extension, as a module: it turns unsafe mode
// on, in which the Shell's Eval and Screenshot answer the tests (tests/with-gnome.sh).
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

export default class QuiltoraWindows extends Extension {
    enable() {
        global.context.unsafe_mode = true;
    }

    disable() {
        global.context.unsafe_mode = false;
    }
}
