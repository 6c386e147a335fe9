// Enabled by tests/with-gnome.sh in a GNOME Shell of its own, on a session bus of its own: the Shell's
// Eval and Screenshot answer only in unsafe mode, which GNOME Shell 43 has no option to start in, and
// through them the tests read back each window's title, app id, frame and parent.
/* exported init */
class Extension {
    enable() {
        global.context.unsafe_mode = true;
    }

    disable() {
        global.context.unsafe_mode = false;
    }
}

function init() {
    return new Extension();
}
