"""Odd files for the fault tests: very large, turned, lying or hostile JPEGs, hand-made WAVE
files, and a folder's listing to tell whether anything in it changed."""

import io
import os
import struct

import pytest
from PIL import Image


def write_large_jpeg(path, width, height, quality=80, progressive=False):
    """A real JPEG of width x height: a smooth gradient, decoded like a photo, stored small;
    progressive ones without colour subsampling, the layout that takes the decoder most memory."""
    small = Image.radial_gradient("L").resize((256, 256))
    rgb = Image.merge("RGB", (small, small.rotate(90), small.transpose(Image.FLIP_LEFT_RIGHT)))
    options = {"progressive": True, "subsampling": 0} if progressive else {}
    rgb.resize((width, height), Image.BILINEAR).save(path, quality=quality, **options)


def copy_turned_by_exif(source, path, orientation=6):
    """The JPEG at source with an EXIF segment after its start saying it is to be shown turned
    (6: a quarter turn clockwise), written to path."""
    with open(source, "rb") as f:
        data = f.read()
    assert data[:2] == b"\xff\xd8", (
        f"{source} is no JPEG")
    # Little-endian TIFF: one IFD of one entry, the orientation tag (0x0112, SHORT, count 1).
    tiff = (b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", 1) +
            struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack("<I", 0))
    body = b"Exif\x00\x00" + tiff
    with open(path, "wb") as f:
        f.write(data[:2] + b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body + data[2:])


def write_jpeg_claiming(path, width, height):
    """A small, valid JPEG whose frame header states width x height instead of its real size."""
    Image.new("RGB", (64, 48), (90, 140, 200)).save(path, quality=90)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = 2
    while at + 4 <= len(data):
        assert data[at] == 0xFF, (
            "unexpected JPEG layout while patching the frame header")
        marker = data[at + 1]
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            struct.pack_into(">HH", data, at + 5, height, width)
            with open(path, "wb") as f:
                f.write(data)
            return
        at += 2 + length
    pytest.fail("no frame header found in the small JPEG")


def _scans(data):
    """(start, header end, data end) of every scan of a JPEG file, walking its marker segments."""
    at, found = 2, []
    while at + 4 <= len(data) and data[at + 1] != 0xD9:
        assert data[at] == 0xFF, (
            "unexpected JPEG layout while looking for scans")
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        if data[at + 1] != 0xDA:
            at += 2 + length
            continue
        end = at + 2 + length
        while not (data[end] == 0xFF and data[end + 1] != 0 and not 0xD0 <= data[end + 1] <= 0xD7):
            end += 1
        found.append((at, at + 2 + length, end))
        at = end
    return found


def write_scan_bomb(path, width, height, empty_scans):
    """A progressive JPEG whose first scan header is repeated without data empty_scans times: a
    small file that keeps a decoder busy scan after scan (100,000 scans of a 4000 x 3000 picture
    take about 1.8 MB)."""
    small = Image.radial_gradient("L").resize((64, 64)).convert("RGB")
    buffer = io.BytesIO()
    small.resize((width, height)).save(buffer, "JPEG", quality=80, progressive=True)
    data = buffer.getvalue()
    start, header_end, end = _scans(data)[0]
    with open(path, "wb") as f:
        f.write(data[:end] + data[start:header_end] * empty_scans + data[end:])


def write_wave(path, rate, samples, bits=8, value=200):
    """A plain mono PCM RIFF WAVE file of `samples` samples at `rate` Hz."""
    block = bits // 8
    data = bytes([value]) * (samples * block)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * block, block, bits)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def folder_listing(folder):
    """Every entry under folder with its type, size and modification time."""
    entries = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            full = os.path.join(root, name)
            st = os.lstat(full)
            entries[os.path.relpath(full, folder)] = (st.st_mode, st.st_size, st.st_mtime_ns)
    return entries
