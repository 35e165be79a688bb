"""One python-xlib connection to a test's X server: window properties, screenshots, XTest input
and the few requests a desktop's own programs make (close requests, key maps, panels).

A window that goes away while it is read reads as absent (None), never as an error. That is why
the EWMH reads are here rather than through python3-ewmh, whose getters raise for a window that
has gone, which knows neither _NET_FRAME_EXTENTS, the Motif hints nor the check window, and whose
close request carries wall-clock seconds where X expects server time.
"""

import copy

from PIL import Image
from Xlib import X, XK, Xatom, Xutil, display, error
from Xlib.ext import damage, ge, xinput, xtest
from Xlib.protocol import display as protocol_display
from Xlib.protocol import event

# python-xlib keeps the event classes of extensions in one table shared by every connection, and
# servers number their extensions' events differently (XWayland has other extensions than Xvfb):
# each connection is given a table of its own.
_EVENT_CLASSES = copy.copy(protocol_display.Display.event_classes)

MWM_FUNC = {"all": 1, "resize": 2, "move": 4, "minimize": 8, "maximize": 16, "close": 32}
MWM_DECOR = {"all": 1, "border": 2, "resizeh": 4, "title": 8, "menu": 16, "minimize": 32,
             "maximize": 64}


def effective_mwm(bits, table):
    """The set of named features a Motif hint field grants (bit 0 set means 'all but these')."""
    names = {name for name in table if name != "all"}
    listed = {name for name in names if bits & table[name]}
    return names - listed if bits & table["all"] else listed


def keysym_of(char):
    code = ord(char)
    return code if code < 0x100 else 0x1000000 | code


class Window:
    """One managed top-level window and the title it had when listed."""

    def __init__(self, wid, title):
        self.wid, self.title = wid, title

    def __repr__(self):
        return f"<{self.wid:#x} {self.title!r}>"


class XDisplay:
    def __init__(self, name):
        """Raises Xlib.error.DisplayError when the display cannot be reached."""
        own = protocol_display.Display.event_classes = copy.copy(_EVENT_CLASSES)
        self.d = display.Display(name)
        self.d.display.event_classes = own
        self.root = self.d.screen().root
        self.nudges = 0

    def close(self):
        if self.d is not None:
            try:
                self.d.close()
            except Exception:
                pass  # the server may be gone already
            self.d = None

    def atom(self, name):
        return self.d.intern_atom(name)

    def _window(self, wid):
        return self.d.create_resource_object("window", wid)

    def prop(self, wid, name, type_=X.AnyPropertyType):
        """The property's values (a list, or bytes for 8-bit text), or None when unset."""
        window = self.root if wid is None else self._window(wid)
        try:
            value = window.get_full_property(self.atom(name), type_)
        except error.XError:
            return None
        if value is None:
            return None
        return value.value if value.format == 8 else list(value.value)

    def title(self, wid):
        name = self.prop(wid, "_NET_WM_NAME", self.atom("UTF8_STRING"))
        if name is None:
            name = self.prop(wid, "WM_NAME", Xatom.STRING)
        return None if name is None else bytes(name).decode("utf-8", "replace")

    # Managed windows (_NET_CLIENT_LIST) and the whole tree.

    def client_windows(self):
        result = []
        for wid in self.prop(None, "_NET_CLIENT_LIST") or ():
            title = self.title(wid)
            if title is not None or self.is_viewable(wid) is not None:
                result.append(Window(wid, title or ""))
        return result

    def stacking(self):
        """Managed windows from bottom to top (_NET_CLIENT_LIST_STACKING)."""
        return self.prop(None, "_NET_CLIENT_LIST_STACKING") or []

    def _tree(self, descend=lambda window: True):
        """Every window below the root, parents before their children; a window's children are
        searched only where descend(window) holds, and a window gone meanwhile is passed over."""
        pending = [self.root]
        while pending:
            window = pending.pop()
            try:
                children = window.query_tree().children
            except error.XError:
                continue
            for child in children:
                yield child
                if descend(child):
                    pending.append(child)

    def viewable_named(self, title):
        """A viewable window of exactly this title anywhere in the tree, or None: for a window
        manager that keeps no client list."""
        return next((w.id for w in self._tree()
                     if self.title(w.id) == title and self.is_viewable(w.id)), None)

    def windows_of_process(self, pid):
        """The windows anywhere in the tree that name pid as their owner (_NET_WM_PID, which the
        toolkit sets on every top-level window it makes), whether a window manager has taken them
        in or not; their children are not searched."""
        owners = {}

        def owned(window):
            if window.id not in owners:
                owner = self.prop(window.id, "_NET_WM_PID", Xatom.CARDINAL)
                owners[window.id] = bool(owner) and owner[0] == pid
            return owners[window.id]
        return [Window(w.id, self.title(w.id) or "")
                for w in self._tree(descend=lambda w: not owned(w)) if owned(w)]

    def unmapped_named(self, title):
        """A top-level window of exactly this title that is made but not shown, or None."""
        for child in self.root.query_tree().children:
            try:
                unmapped = child.get_attributes().map_state == X.IsUnmapped
            except error.XError:
                continue
            if unmapped and self.title(child.id) == title:
                return child.id
        return None

    # One window's state.

    def is_viewable(self, wid):
        """True or False; None when the window does not exist."""
        try:
            return self._window(wid).get_attributes().map_state == X.IsViewable
        except error.XError:
            return None

    def client_geometry(self, wid):
        """(x, y, width, height) of the window's client area on the root window, or None."""
        window = self._window(wid)
        try:
            geometry = window.get_geometry()
            corner = self.root.translate_coords(window, -geometry.border_width,
                                                -geometry.border_width)
        except error.XError:
            return None
        return corner.x, corner.y, geometry.width, geometry.height

    def frame_extents(self, wid):
        """(left, right, top, bottom) of the window manager's frame, or None."""
        values = self.prop(wid, "_NET_FRAME_EXTENTS", Xatom.CARDINAL)
        return tuple(values[:4]) if values and len(values) >= 4 else None

    def motif_hints(self, wid):
        """(functions, decorations) as sets of names, None for a field the window leaves unset."""
        values = self.prop(wid, "_MOTIF_WM_HINTS")
        if not values:
            return None, None
        flags, functions, decorations = (list(values) + [0, 0, 0])[:3]
        return (effective_mwm(functions, MWM_FUNC) if flags & 1 else None,
                effective_mwm(decorations, MWM_DECOR) if flags & 2 else None)

    def allowed_actions(self, wid):
        prefix = "_NET_WM_ACTION_"
        names = (self.d.get_atom_name(a) for a in self.prop(wid, "_NET_WM_ALLOWED_ACTIONS") or ())
        return {name[len(prefix):] for name in names if name.startswith(prefix)}

    def size_hints(self, wid):
        """(min, max) sizes from WM_NORMAL_HINTS; either may be None."""
        try:
            hints = self._window(wid).get_wm_normal_hints()
        except error.XError:
            hints = None
        if hints is None:
            return None, None
        return ((hints.min_width, hints.min_height) if hints.flags & Xutil.PMinSize else None,
                (hints.max_width, hints.max_height) if hints.flags & Xutil.PMaxSize else None)

    def active_window(self):
        values = self.prop(None, "_NET_ACTIVE_WINDOW", Xatom.WINDOW)
        return values[0] if values else None

    def screen_size(self):
        """(width, height) of the root window as the server has it now, after any RandR change."""
        geometry = self.root.get_geometry()
        return geometry.width, geometry.height

    def work_area(self):
        """(x, y, width, height) of the first desktop's work area, or None before it is set."""
        values = self.prop(None, "_NET_WORKAREA", Xatom.CARDINAL)
        return tuple(values[:4]) if values and len(values) >= 4 else None

    def supporting_wm_name(self):
        """The name on the window manager's check window, once that window names itself as the
        check window too; None before."""
        check = self.prop(None, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW)
        if not check:
            return None
        own = self.prop(check[0], "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW)
        if not own or own[0] != check[0]:
            return None
        name = self.prop(check[0], "_NET_WM_NAME", self.atom("UTF8_STRING"))
        return None if name is None else bytes(name).decode("utf-8", "replace")

    def make_probe_window(self, title):
        """Maps a small top-level window of this connection's own, for a window manager to take
        in; returns its id."""
        screen = self.d.screen()
        window = self.root.create_window(0, 0, 16, 16, 0, screen.root_depth, X.InputOutput,
                                         X.CopyFromParent, background_pixel=screen.black_pixel)
        window.set_wm_name(title)
        window.set_wm_class("probe", "TilvaraHarness")
        window.map()
        self.d.sync()
        return window.id

    def destroy_window(self, wid):
        try:
            self._window(wid).destroy()
            self.d.sync()
        except error.XError:
            pass  # gone already

    def nudge_root(self):
        """Changes a property of the root window, which every window manager listens to: an event
        that wakes one up to whatever else it has queued."""
        self.nudges += 1
        self.set_root_text("_TILVARA_HARNESS_NUDGE", str(self.nudges))

    def is_managed(self, wid):
        """True once a window manager lists the window as a client and it is viewable."""
        return wid in (self.prop(None, "_NET_CLIENT_LIST") or ()) and bool(self.is_viewable(wid))

    def selection_owned(self, name):
        return self.d.get_selection_owner(self.atom(name)) != X.NONE

    def set_root_text(self, name, text):
        self.root.change_property(self.atom(name), Xatom.STRING, 8, text.encode())
        self.d.sync()

    # Pointer and screen.

    def pointer(self):
        reply = self.root.query_pointer()
        return reply.root_x, reply.root_y

    def grab(self, x, y, w, h):
        """The rectangle of the root window as an RGB image (a true-colour screen only)."""
        image = self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        if image.depth not in (24, 32) or len(image.data) != w * h * 4:
            raise OSError(f"unexpected X image layout: depth {image.depth}")
        return Image.frombytes("RGB", (w, h), image.data, "raw", "BGRX")

    def own_pixels(self, wid, w, h):
        """The window's own w x h pixels as an RGB image: what the client put there, which under a
        compositing window manager is the window's pixmap, whatever the screen shows of it."""
        image = self._window(wid).get_image(0, 0, w, h, X.ZPixmap, 0xFFFFFFFF)
        if image.depth not in (24, 32) or len(image.data) != w * h * 4:
            raise OSError(f"unexpected X image layout: depth {image.depth}")
        return Image.frombytes("RGB", (w, h), image.data, "raw", "BGRX")

    # Requests straight from this connection: what a pager or a taskbar asks of the window
    # manager, and input as the X server's XTest extension fakes it.

    def ask_window_manager(self, wid, message, data=()):
        """Sends the root window an EWMH client message about the window, as a pager does."""
        event_data = (list(data) + [0] * 5)[:5]
        request = event.ClientMessage(window=self._window(wid), client_type=self.atom(message),
                                      data=(32, event_data))
        self.root.send_event(request,
                             event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.flush()

    def activate(self, wid):
        """Asks the window manager to give the window the keyboard and raise it, in the very
        requests of `wmctrl -a`: _NET_ACTIVE_WINDOW with no source or time, then a map-raise."""
        self.ask_window_manager(wid, "_NET_ACTIVE_WINDOW")
        window = self._window(wid)
        window.configure(stack_mode=X.Above)
        window.map()
        self.d.flush()

    def close_window(self, wid):
        """Asks the window manager to close the window (_NET_CLOSE_WINDOW), as its close box
        does."""
        self.ask_window_manager(wid, "_NET_CLOSE_WINDOW")


    def send_close_request(self, wid):
        """Sends the window the close request that its close box makes the window manager send
        (WM_DELETE_WINDOW)."""
        message = event.ClientMessage(
            window=self._window(wid), client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        self._window(wid).send_event(message, event_mask=0)
        self.d.flush()

    def keycode(self, name):
        return self.d.keysym_to_keycode(XK.string_to_keysym(name))

    def keysym_on(self, keycode):
        """The unshifted keysym the server maps to the key now (not the client's cached map)."""
        return self.d.get_keyboard_mapping(keycode, 1)[0][0]

    def fake_key(self, keycode, down):
        xtest.fake_input(self.d, X.KeyPress if down else X.KeyRelease, keycode)
        self.d.flush()

    def fake_click(self, button):
        xtest.fake_input(self.d, X.ButtonPress, button)
        xtest.fake_input(self.d, X.ButtonRelease, button)
        self.d.flush()

    def fake_button(self, button, down):
        xtest.fake_input(self.d, X.ButtonPress if down else X.ButtonRelease, button)
        self.d.sync()

    def fake_motion(self, x, y):
        """Moves the pointer to (x, y) on the screen."""
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()

    def watch_raw_releases(self):
        """Asks for XInput raw button releases on the root window. From version 2.1 on they reach
        the root window also while another client grabs, so 2.2 is asked for."""
        info = self.d.query_extension(xinput.extname)
        if info is None:
            raise OSError("the X server has no XInput extension")
        self.xi_opcode = info.major_opcode
        xinput.XIQueryVersion(display=self.d.display, opcode=info.major_opcode,
                              major_version=2, minor_version=2)
        self.root.xinput_select_events([(xinput.AllMasterDevices, xinput.RawButtonReleaseMask)])
        self.d.sync()

    def raw_release_pending(self):
        """True when a raw button release has arrived since the last call."""
        while self.d.pending_events():
            e = self.d.next_event()
            if (e.type == ge.GenericEventCode and e.extension == self.xi_opcode
                    and e.evtype == xinput.RawButtonRelease):
                return True
        return False

    def watch_damage(self, wid):
        """Asks the X server's DAMAGE extension to report every drawing into the window."""
        info = self.d.query_extension(damage.extname)
        if info is None:
            raise OSError("the X server has no DAMAGE extension")
        # python-xlib gives each connection classes of its own: the event is known by its code.
        self.damage_notify = info.first_event + damage.DamageNotifyCode
        self.d.damage_query_version()
        self._window(wid).damage_create(damage.DamageReportRawRectangles)
        self.d.sync()

    def damage_reports(self):
        """How many drawings into a watched window were reported since the last call."""
        reports = 0
        while self.d.pending_events():
            reports += self.d.next_event().type == self.damage_notify
        return reports

    def put_letters_on_keys(self, text):
        """Gives every non-ASCII letter of text a free key of its own, capital on the shifted
        level; returns how many letters and free keys there were."""
        low, high = self.d.display.info.min_keycode, self.d.display.info.max_keycode
        table = self.d.get_keyboard_mapping(low, high - low + 1)
        free = [low + i for i, syms in enumerate(table) if not any(syms)]
        letters = sorted({c.lower() for c in text if ord(c) > 0x7E})
        if len(letters) > len(free):
            return len(letters), len(free)
        for letter, code in zip(letters, free):
            self.d.change_keyboard_mapping(code, [(keysym_of(letter), keysym_of(letter.upper()))])
        self.d.sync()
        return len(letters), len(free)

    def show_dock(self, x, y, w, h, strut_partial):
        """Maps a panel window: a dock that keeps the given strut of the screen to itself, as a
        desktop's panel does."""
        window = self.root.create_window(x, y, w, h, 0, X.CopyFromParent,
                                         background_pixel=0x505050)
        window.change_property(self.atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                               [self.atom("_NET_WM_WINDOW_TYPE_DOCK")])
        window.change_property(self.atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, strut_partial[:4])
        window.change_property(self.atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32,
                               strut_partial)
        # USPosition and USSize: the window manager keeps the panel at its edge.
        window.change_property(Xatom.WM_NORMAL_HINTS, Xatom.WM_SIZE_HINTS, 32,
                               [3, x, y, w, h] + [0] * 13)
        window.map()
        self.d.sync()
        return window
