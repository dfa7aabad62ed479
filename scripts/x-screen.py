#!/usr/bin/env python3
"""Looks at and types on the X screen of $DISPLAY, for the run script's demonstration.

    x-screen.py grab OUT.png     writes the whole screen to a PNG file
    x-screen.py press KEY        presses and releases a key (an X key name, e.g. Home)
    x-screen.py changed BEFORE.png X,Y,WIDTH,HEIGHT SECONDS OUT.png
                                 reads the screen until at least a tenth of the rectangle's
                                 pixels differ from BEFORE.png (a picture this script wrote)
                                 and it has come to rest, for up to SECONDS; writes the last
                                 picture to OUT.png and exits with 1 when the rectangle never
                                 changed so much

Only libX11 and libXtst through ctypes and the standard library, so that the run script needs no
image or input tools.
"""
import ctypes
import ctypes.util
import struct
import sys
import time
import zlib

# A pixel differs when a channel moved by more than this, so that rounding is no change.
CHANNEL_STEP = 8


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as the pixel layout.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def open_display():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("Could not open the X display.")
    return xlib, ctypes.c_void_p(display)


def grab(xlib=None, display=None):
    """The screen's width, height and rows of RGB pixels, each row after a zero filter byte."""
    if display is None:
        xlib, display = open_display()
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.POINTER(XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    root = xlib.XDefaultRootWindow(display)
    xlib.XDisplayWidth.argtypes = xlib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    width, height = xlib.XDisplayWidth(display, 0), xlib.XDisplayHeight(display, 0)
    image = xlib.XGetImage(display, root, 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
    if not image or image.contents.bits_per_pixel != 32:
        sys.exit("Could not read the screen as 32-bit pixels.")
    stride = image.contents.bytes_per_line
    data = ctypes.string_at(image.contents.data, stride * height)
    # What XDestroyImage, a macro, does for an image of XGetImage.
    xlib.XFree(ctypes.cast(image.contents.data, ctypes.c_void_p))
    xlib.XFree(ctypes.cast(image, ctypes.c_void_p))
    rows = []
    for row in range(height):
        line = data[row * stride:row * stride + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]  # BGRX
        rows.append(b"\0" + bytes(rgb))
    return width, height, b"".join(rows)


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def read_png(path):
    """Width, height and rows of a PNG that write_png made: 8-bit RGB, each row unfiltered."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path} is not a PNG picture.")
    at, header, packed = 8, None, b""
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        at += 12 + length
    if header is None or header[2:] != (8, 2, 0, 0, 0):
        sys.exit(f"{path} is not a picture of the screen that this script wrote.")
    width, height = header[0], header[1]
    rows = zlib.decompress(packed)
    if len(rows) != height * (1 + width * 3) or any(rows[row * (1 + width * 3)] for row in range(height)):
        sys.exit(f"{path} is not a picture of the screen that this script wrote.")
    return width, height, rows


def changed_part(before, after, width, rectangle):
    """The share of the rectangle's pixels that differ between two pictures of one size."""
    x, y, w, h = rectangle
    stride = 1 + width * 3
    changed = 0
    for row in range(y, y + h):
        start = row * stride + 1 + x * 3
        old, new = before[start:start + w * 3], after[start:start + w * 3]
        if old == new:
            continue
        for pixel in range(0, w * 3, 3):
            if any(abs(old[pixel + c] - new[pixel + c]) > CHANNEL_STEP for c in range(3)):
                changed += 1
    return changed / (w * h)


def changed(before_path, rectangle_text, seconds, out_path):
    width, height, before = read_png(before_path)
    try:
        rectangle = tuple(int(part) for part in rectangle_text.replace(",", " ").split())
    except ValueError:
        rectangle = ()
    if len(rectangle) != 4 or rectangle[2] <= 0 or rectangle[3] <= 0:
        sys.exit(f"{rectangle_text} is not a rectangle X,Y,WIDTH,HEIGHT.")
    # Only the part of it on the screen.
    x, y = max(rectangle[0], 0), max(rectangle[1], 0)
    w = min(rectangle[0] + rectangle[2], width) - x
    h = min(rectangle[1] + rectangle[3], height) - y
    if w <= 0 or h <= 0:
        sys.exit(f"The rectangle {rectangle_text} lies off the screen.")
    xlib, display = open_display()
    deadline = time.monotonic() + float(seconds)
    last = None
    while True:
        screen = grab(xlib, display)
        if screen[:2] != (width, height):
            sys.exit(f"The screen is no longer the size of {before_path}.")
        shown = changed_part(before, screen[2], width, (x, y, w, h)) >= 0.1
        # Taken once what changed has come to rest, not halfway through a fade.
        settled = last is not None and changed_part(last, screen[2], width, (x, y, w, h)) < 0.005
        if (shown and settled) or time.monotonic() >= deadline:
            break
        last = screen[2]
        time.sleep(0.2)
    write_png(out_path, *screen)
    return shown


def press(name):
    xlib, display = open_display()
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
    xlib.XStringToKeysym.restype = ctypes.c_ulong
    xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    code = xlib.XKeysymToKeycode(display, xlib.XStringToKeysym(name.encode()))
    if code == 0:
        sys.exit(f"There is no key named {name}.")
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    for down in (1, 0):
        xtst.XTestFakeKeyEvent(display, code, down, 0)
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XSync(display, 0)


if __name__ == "__main__":
    arguments = {"grab": 3, "press": 3, "changed": 6}
    if len(sys.argv) < 2 or arguments.get(sys.argv[1]) != len(sys.argv):
        sys.exit(__doc__)
    if sys.argv[1] == "grab":
        write_png(sys.argv[2], *grab())
    elif sys.argv[1] == "press":
        press(sys.argv[2])
    elif not changed(*sys.argv[2:]):
        sys.exit(1)
