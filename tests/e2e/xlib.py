"""The one ctypes binding of libX11, XTest and XInput 2 that the tests use: the libraries are
loaded and their functions typed once, here.
"""

import ctypes
import ctypes.util

ZPIXMAP = 2
CLIENT_MESSAGE = 33
GENERIC_EVENT = 35
XI_ALL_MASTER_DEVICES = 1
XI_RAW_BUTTON_RELEASE = 16


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


class XIEventMask(ctypes.Structure):
    _fields_ = [("deviceid", ctypes.c_int), ("mask_len", ctypes.c_int),
                ("mask", ctypes.POINTER(ctypes.c_ubyte))]


class XGenericEventCookie(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("extension", ctypes.c_int), ("evtype", ctypes.c_int),
                ("cookie", ctypes.c_uint), ("data", ctypes.c_void_p)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xcookie", XGenericEventCookie),
                ("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def _load(name, soname):
    return ctypes.CDLL(ctypes.util.find_library(name) or soname)


def _type(lib, name, restype, *argtypes):
    fn = getattr(lib, name)
    fn.restype = restype
    fn.argtypes = list(argtypes)


_libs = None


def libs():
    """(X11, Xtst, Xi), loaded and typed on first use."""
    global _libs
    if _libs is None:
        x11, xtst, xi = _load("X11", "libX11.so.6"), _load("Xtst", "libXtst.so.6"), _load("Xi", "libXi.so.6")
        P, INT, UINT, ULONG = ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong
        IP = ctypes.POINTER(ctypes.c_int)
        _type(x11, "XOpenDisplay", P, ctypes.c_char_p)
        _type(x11, "XCloseDisplay", INT, P)
        _type(x11, "XDefaultRootWindow", ULONG, P)
        _type(x11, "XGetImage", ctypes.POINTER(XImage), P, ULONG, INT, INT, UINT, UINT, ULONG, INT)
        _type(x11, "XDestroyImage", INT, ctypes.POINTER(XImage))
        _type(x11, "XInternAtom", ULONG, P, ctypes.c_char_p, INT)
        _type(x11, "XKeysymToKeycode", ctypes.c_ubyte, P, ULONG)
        _type(x11, "XStringToKeysym", ULONG, ctypes.c_char_p)
        _type(x11, "XSendEvent", INT, P, ULONG, INT, ctypes.c_long, P)
        _type(x11, "XQueryExtension", INT, P, ctypes.c_char_p, IP, IP, IP)
        _type(x11, "XPending", INT, P)
        _type(x11, "XNextEvent", INT, P, ctypes.POINTER(XEvent))
        _type(x11, "XFlush", INT, P)
        _type(x11, "XSync", INT, P, INT)
        _type(x11, "XDisplayKeycodes", INT, P, IP, IP)
        _type(x11, "XGetKeyboardMapping", ctypes.POINTER(ULONG), P, ctypes.c_ubyte, INT, IP)
        _type(x11, "XChangeKeyboardMapping", INT, P, INT, INT, ctypes.POINTER(ULONG), INT)
        _type(x11, "XFree", INT, P)
        _type(x11, "XCreateSimpleWindow", ULONG, P, ULONG, INT, INT, UINT, UINT, UINT, ULONG, ULONG)
        _type(x11, "XChangeProperty", INT, P, ULONG, ULONG, ULONG, INT, INT, P, INT)
        _type(x11, "XMapWindow", INT, P, ULONG)
        _type(x11, "XDisplayWidth", INT, P, INT)
        _type(x11, "XDisplayHeight", INT, P, INT)
        fake = (P, UINT, INT, ULONG)
        _type(xtst, "XTestFakeButtonEvent", INT, *fake)
        _type(xtst, "XTestFakeKeyEvent", INT, *fake)
        _type(xi, "XIQueryVersion", INT, P, IP, IP)
        _type(xi, "XISelectEvents", INT, P, ULONG, ctypes.POINTER(XIEventMask), INT)
        _libs = (x11, xtst, xi)
    return _libs


def open_display(name):
    """A new connection to the display; raises OSError when it cannot be opened."""
    display = libs()[0].XOpenDisplay(name.encode())
    if not display:
        raise OSError(f"cannot open display {name}")
    return display


def close_display(display):
    libs()[0].XCloseDisplay(display)


def send_close_request(display, wid):
    """Sends the window the close request that its close box makes the window manager send
    (WM_DELETE_WINDOW), straight from this connection."""
    x11 = libs()[0]
    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = wid
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, wid, 0, 0, ctypes.byref(event))


def set_longs(display, wid, name, type_name, values):
    """Sets a 32-bit property (ATOM or CARDINAL) of the window to values."""
    x11 = libs()[0]
    data = (ctypes.c_long * len(values))(*values)
    x11.XChangeProperty(display, wid, x11.XInternAtom(display, name, 0),
                        x11.XInternAtom(display, type_name, 0), 32, 0, data, len(values))


def show_dock(display, x, y, w, h, strut, strut_partial):
    """Maps a panel window: a dock that keeps the given strut of the screen to itself, as a
    desktop's panel does. Returns its window id."""
    x11 = libs()[0]
    wid = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), x, y, w, h, 0, 0,
                                  0x505050)
    set_longs(display, wid, b"_NET_WM_WINDOW_TYPE", b"ATOM",
              [x11.XInternAtom(display, b"_NET_WM_WINDOW_TYPE_DOCK", 0)])
    set_longs(display, wid, b"_NET_WM_STRUT", b"CARDINAL", strut)
    set_longs(display, wid, b"_NET_WM_STRUT_PARTIAL", b"CARDINAL", strut_partial)
    # USPosition and USSize: the window manager keeps the panel at its edge.
    set_longs(display, wid, b"WM_NORMAL_HINTS", b"WM_SIZE_HINTS", [3, x, y, w, h] + [0] * 13)
    x11.XMapWindow(display, wid)
    x11.XSync(display, 0)
    return wid


class Grabber:
    """Fast screenshots of the root window straight from the X server."""

    def __init__(self, display_name):
        self.display = open_display(display_name)
        self.root = libs()[0].XDefaultRootWindow(self.display)

    def grab(self, x, y, w, h):
        from PIL import Image
        x11 = libs()[0]
        image = x11.XGetImage(self.display, self.root, x, y, w, h, 0xFFFFFFFF, ZPIXMAP)
        if not image:
            raise OSError("XGetImage failed")
        try:
            im = image.contents
            if im.bits_per_pixel != 32 or im.byte_order != 0:
                raise OSError("unexpected X image layout")
            raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            return Image.frombuffer("RGB", (im.width, im.height), raw, "raw", "BGRX",
                                    im.bytes_per_line, 1).copy()
        finally:
            x11.XDestroyImage(image)

    def close(self):
        if self.display:
            close_display(self.display)
            self.display = None
