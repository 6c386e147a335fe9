#!/usr/bin/python3
"""Asks the Email portal for a compose window with the subject and one attachment, passed as a
file descriptor, and waits for the portal's answer.

usage: portal-compose.py SUBJECT FILE
Prints the answer (0 success, 1 cancelled, 2 other) or the error; exits with it, 3 on an error.
"""
import os
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib

subject, path = sys.argv[1], sys.argv[2]
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
loop = GLib.MainLoop()
answer = {}


def on_response(_connection, _sender, _path, _interface, _signal, parameters):
    answer["code"] = parameters.unpack()[0]
    loop.quit()


token = "quiltora%d" % os.getpid()
sender = bus.get_unique_name()[1:].replace(".", "_")
handle = f"/org/freedesktop/portal/desktop/request/{sender}/{token}"
bus.signal_subscribe("org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request", "Response",
                     handle, None, Gio.DBusSignalFlags.NO_MATCH_RULE, on_response)
fds = Gio.UnixFDList.new()
index = fds.append(os.open(path, os.O_RDONLY))
options = {
    "handle_token": GLib.Variant("s", token),
    "subject": GLib.Variant("s", subject),
    "attachment_fds": GLib.Variant("ah", [index]),
}
try:
    bus.call_with_unix_fd_list_sync(
        "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.Email", "ComposeEmail",
        GLib.Variant("(sa{sv})", ("", options)), GLib.VariantType("(o)"),
        Gio.DBusCallFlags.NONE, 30000, fds, None)
except GLib.Error as error:
    print("error:", error.message)
    sys.exit(3)
GLib.timeout_add_seconds(60, loop.quit)
loop.run()
print("answer", answer.get("code", "none"))
sys.exit(answer.get("code", 3))
