// Loaded into KWin by tests/with-kwin.sh: every window's changes as one line on KWin's log, for the
// tests to follow what KDE shows (caption with any suffix, desktop entry, frame, parent).
function report(w, what) {
    const g = w.frameGeometry;
    print("QUILTORA-WINDOW " + JSON.stringify({
        event: what, id: String(w.internalId), pid: w.pid, caption: w.caption, appId: w.desktopFileName,
        x: g.x, y: g.y, width: g.width, height: g.height, maximizable: w.maximizable,
        minimizable: w.minimizable, transient: w.transient
    }));
}
workspace.clientAdded.connect(function (w) {
    report(w, "added");
    w.captionChanged.connect(function () { report(w, "changed"); });
});
workspace.clientRemoved.connect(function (w) { report(w, "removed"); });
