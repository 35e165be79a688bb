"""Pictures that go wrong after they were chosen, odd picture paths, and very large pictures.

A picture changed between the file dialog and the board build (deleted, emptied, cut short,
replaced by a folder or a pipe) is refused with a message naming the file and the reason, on
standard error and in an error dialog; OK ends the game with exit code 0. Paths with spaces,
non-ASCII letters or more than 259 characters give a board, and so does a file:// URI on the
command line, as launchers pass one. 100- and 200-megapixel photos give a
board; a header claiming more than its file can hold is refused, and so are a file of many scans
and a kind of JPEG that is not supported, the latter in a dialog that fits the screen however long
the path.

Address-space cap (`ulimit -v`, set as RLIMIT_AS on the game alone, with Mesa's llvmpipe held to
two threads by LP_NUM_THREADS so that the figure does not depend on the machine's core count):
1150 MiB. The game needs about 1000 MiB to deal a small picture (GTK, fontconfig, Mesa's llvmpipe
and their threads' reservations) and about 1330 MiB for the 100-megapixel one, whose decoded
pixels alone take 300 MB; the cap lies in the middle, so the small picture gives a board and the
large one the message of how much memory decoding it needs and how much is free.
Lower caps end in a clear message too (no graphics memory for the background, the screen could
not be made) except at some figures up to about 850 MiB, where fontconfig or GLib give up inside
GTK's start-up or Mesa's llvmpipe crashes inside SDL_CreateRenderer; those caps are not used.
Under AddressSanitizer, whose shadow memory needs terabytes of address space, the capped cases
are skipped.
"""

import os
import re
import time
import urllib.parse

import pytest
from PIL import Image, ImageStat

from harness import (copy_turned_by_exif, escape_ends_with_zero, expect_refusal, log,
                     make_picture, picture_for, put_letters_on_keys, sanitized_build, to_board,
                     wait_message_dialog, write_jpeg_claiming, write_large_jpeg, write_scan_bomb)

MIB = 1 << 20
CAP_FOR_PLAY = 1150 * MIB
CAPPED_ENV = {"LP_NUM_THREADS": "2"}


def spoil_by_deleting(path):
    os.remove(path)


def spoil_by_emptying(path):
    os.truncate(path, 0)


def spoil_by_cutting(path):
    # Only the start-of-image marker and part of the first segment remain: no frame to decode.
    os.truncate(path, 12)


def spoil_by_folder(path):
    os.remove(path)
    os.mkdir(path)


def spoil_by_pipe(path):
    os.remove(path)
    os.mkfifo(path)


SPOILS = [
    (spoil_by_deleting, r"does not exist"),
    (spoil_by_emptying, r"is empty"),
    (spoil_by_cutting, r"damaged|not a JPEG"),
    (spoil_by_folder, r"is a folder"),
    (spoil_by_pipe, r"not a regular file"),
]


@pytest.mark.parametrize("spoil, reason", SPOILS, ids=[spoil.__name__ for spoil, _ in SPOILS])
def test_picture_spoiled_after_the_file_dialog_is_refused_with_a_message(make_desktop, spoil,
                                                                          reason):
    desk = make_desktop(f"spoil-{spoil.__name__}")
    picture, _ = picture_for(desk, "chosen then spoiled.jpg")
    desk.game.start()
    desk.game.choose_file(picture)
    desk.game.difficulty_dialog()
    spoil(picture)
    desk.game.choose_difficulty(4)
    err = expect_refusal(desk, picture, reason)
    log(f"  stderr: {err.strip()}")


def test_picture_replaced_after_the_file_dialog_gives_the_board_of_the_new_one(make_desktop):
    """The game starts decoding the chosen picture while the difficulty dialog is up; a file put in
    its place meanwhile is the one on disk when the board is built, and so the one played."""
    desk = make_desktop("replaced-after-choice")
    picture = desk.path("pictures", "chosen then replaced.jpg")
    os.makedirs(os.path.dirname(picture), exist_ok=True)
    Image.new("RGB", (1600, 1200), (200, 40, 40)).save(picture, quality=90)
    desk.game.start()
    desk.game.choose_file(picture)
    desk.game.difficulty_dialog()
    replacement = desk.path("pictures", "replacement.jpg")
    Image.new("RGB", (1600, 1200), (40, 40, 200)).save(replacement, quality=90)
    os.replace(replacement, picture)
    desk.game.choose_difficulty(4)
    game = desk.game.window()
    desk.input.park_pointer()
    shot = desk.windows.wait_drawn(game.wid, "the dealt board")
    red, _, blue = ImageStat.Stat(shot.crop((100, 100, 900, 700))).mean
    assert blue > 150 and red < 80, (
        f"the board is not of the replacement (mean red {red:.0f}, blue {blue:.0f})")
    escape_ends_with_zero(desk, game)


def long_path(desk):
    """A picture path of more than 259 characters, every folder name well under the 255 limit."""
    folder = desk.path("pictures")
    while len(folder) < 280:
        folder = os.path.join(folder, "a folder with a rather long name " + str(len(folder)))
    return os.path.join(folder, "the long way round.jpg")


@pytest.mark.parametrize("name, make_path", [
    ("spaces", lambda desk: desk.path("pictures", "my  holiday pictures", "a view  of the sea .jpg")),
    ("non-ascii", lambda desk: desk.path("pictures", "Ålesund Öğle", "façade Ελλάδα 写真.jpg")),
    ("long", long_path),
], ids=["spaces", "non-ascii", "long"])
def test_odd_picture_paths_give_a_board(make_desktop, name, make_path):
    desk = make_desktop(f"path-{name}")
    picture = make_path(desk)
    assert name != "long" or len(picture) > 259, f"the long path has {len(picture)} characters"
    os.makedirs(os.path.dirname(picture), exist_ok=True)
    make_picture(picture, (1024, 768), 4)
    put_letters_on_keys(desk.display, picture)
    desk.game.start()
    game = to_board(desk, picture, difficulty=4)
    assert desk.game.stderr().strip() == "", f"the game complained:\n{desk.game.stderr()}"
    escape_ends_with_zero(desk, game)


def test_a_file_uri_on_the_command_line_gives_a_board(make_desktop):
    desk = make_desktop("path-file-uri")
    picture = desk.path("pictures", "my photo façade.jpg")
    os.makedirs(os.path.dirname(picture))
    make_picture(picture, (1024, 768), 4)
    desk.game.start(args=["file://" + urllib.parse.quote(picture)])
    desk.game.choose_difficulty(4)
    game = desk.game.window()
    desk.input.park_pointer()
    shot = desk.windows.wait_drawn(game.wid, "the dealt board")
    assert shot.getextrema()[0][1] > 40, "the game window shows no board"
    assert desk.game.stderr().strip() == "", f"the game complained:\n{desk.game.stderr()}"
    escape_ends_with_zero(desk, game)


# A 100-megapixel medium-format photo and a 200-megapixel phone photo, made here as real JPEGs.
@pytest.mark.parametrize("width, height", [(11547, 8660), (16320, 12240)], ids=["100-mp", "200-mp"])
def test_large_photo_gives_a_board(make_desktop, width, height):
    desk = make_desktop(f"large-{width}")
    picture = desk.path(f"{width} x {height}.jpg")
    started = time.monotonic()
    write_large_jpeg(picture, width, height)
    log(f"  made a {width} x {height} JPEG of {os.path.getsize(picture) >> 20} MB "
        f"in {time.monotonic() - started:.1f} s")
    desk.game.start()
    game = to_board(desk, picture, difficulty=5)
    escape_ends_with_zero(desk, game)


# A header may claim any size up to 65500 pixels a side, but every 8 x 8 block of the picture takes
# at least a bit of its file: these claim hundreds or thousands of megapixels in about a kilobyte.
@pytest.mark.parametrize("width, height", [(20000, 15000), (65000, 65000)])
def test_header_claiming_more_than_its_file_holds_is_refused(make_desktop, width, height):
    desk = make_desktop(f"claims-{width}")
    picture = desk.path(f"claims {width} x {height}.jpg")
    write_jpeg_claiming(picture, width, height)
    desk.game.start()
    desk.game.choose_file(picture)
    desk.game.choose_difficulty(4)
    err = expect_refusal(desk, picture, r"damaged \(its header claims \d+ megapixels, more than a "
                                        r"file of \d+ KB can hold\)")
    stated = int(re.search(r"claims (\d+) megapixels", err).group(1))
    assert stated >= width * height // 1_000_000, (
        f"a {width} x {height} picture is called {stated} megapixels")
    log(f"  {width} x {height}: {err.strip()}")


capped = pytest.mark.skipif(sanitized_build(), reason="AddressSanitizer's shadow memory does "
                            "not fit under an address-space cap")


@capped
def test_capped_memory_plays_a_small_picture(make_desktop):
    desk = make_desktop("capped-small")
    picture, _ = picture_for(desk, "small.jpg")
    desk.game.start(extra_env=CAPPED_ENV, address_space=CAP_FOR_PLAY)
    game = to_board(desk, picture, difficulty=4)
    escape_ends_with_zero(desk, game)


@capped
def test_capped_memory_plays_a_huge_picture_shrunk_as_it_decodes(make_desktop):
    """A huge picture is shrunk to the screen as it decodes and never held whole, so it plays under
    the cap."""
    desk = make_desktop("capped-huge-upright")
    upright = desk.path("hundred megapixels.jpg")
    write_large_jpeg(upright, 11547, 8660)
    desk.game.start(extra_env=CAPPED_ENV, address_space=CAP_FOR_PLAY)
    game = to_board(desk, upright, difficulty=5)
    escape_ends_with_zero(desk, game)


@capped
def test_capped_memory_refuses_a_huge_progressive_picture(make_desktop):
    """Progressive and without colour subsampling (and turned by its EXIF tag, which is shrunk on
    the way too), all its coefficients are held until its last scan, and the cap does not leave
    room for them."""
    desk = make_desktop("capped-huge-turned")
    progressive = desk.path("hundred megapixels progressive.jpg")
    write_large_jpeg(progressive, 11547, 8660, progressive=True)
    picture = desk.path("hundred megapixels progressive turned.jpg")
    copy_turned_by_exif(progressive, picture)
    desk.game.start(extra_env=CAPPED_ENV, address_space=CAP_FOR_PLAY)
    desk.game.choose_file(picture)
    desk.game.choose_difficulty(5)
    err = expect_refusal(desk, picture, r"needs about \d+ MB of memory; \d+ MB is free")
    log(f"  {err.strip()}")


def test_scan_bomb_is_refused_within_seconds(make_desktop):
    """100,000 empty scans of a 4000 x 3000 picture in 1.8 MB once kept the game busy for minutes."""
    desk = make_desktop("scan-bomb")
    picture = desk.path("many scans.jpg")
    write_scan_bomb(picture, 4000, 3000, 100_000)
    desk.game.start()
    desk.game.choose_file(picture)
    started = time.monotonic()
    desk.game.choose_difficulty(4)
    wait_message_dialog(desk, timeout=10)
    log(f"  error dialog {time.monotonic() - started:.1f} s after the difficulty click")
    expect_refusal(desk, picture, r"scans go over it more than 24 times")


def test_refusal_of_a_very_long_path_fits_the_screen(make_desktop):
    """A path of about 4,000 characters, no spaces to break at, and an unsupported kind of JPEG."""
    desk = make_desktop("long-path-dialog")
    folder = desk.path("pictures")
    while len(folder) < 3900:
        folder = os.path.join(folder, "x" * 200)
    os.makedirs(folder)
    picture = os.path.join(folder, "lossless.jpg")
    write_jpeg_claiming(picture, 64, 48)
    with open(picture, "r+b") as f:
        data = bytearray(f.read())
        frame = data.index(b"\xff\xc0")
        data[frame + 1] = 0xC3  # a lossless frame
        f.seek(0)
        f.write(data)
    desk.game.start()
    desk.game.choose_file(picture)
    desk.game.choose_difficulty(4)
    dialog = wait_message_dialog(desk)
    desk.windows.wait_drawn(dialog.wid, "the error dialog")
    x, y, w, h = desk.windows.geometry(dialog.wid)
    log(f"  a {len(picture)}-character path: dialog {w} x {h} at {x}, {y}")
    screen_w, screen_h = desk.session.screen_w, desk.session.screen_h
    assert 0 <= x and x + w <= screen_w and 0 <= y and y + h <= screen_h, (
        f"the error dialog ({w} x {h} at {x}, {y}) does not fit the {screen_w} x {screen_h} screen")
    expect_refusal(desk, picture, r"not supported \(lossless\)")
