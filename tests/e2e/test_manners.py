"""A desktop program's manners, tried on an install as a new player would: the game started from
another folder with a photo on its command line (and the sounds still found), its answers to
--help, --version and a command line it cannot read, the named refusal of a folder or a missing
path, the dialogs in German at 96 and 144 dpi, unchanged in the C locale, and the completion dialog
in Arabic, mirrored, whole and named for a screen reader."""

import os
import subprocess

import pytest

from harness import (COMPLETION_TITLE, DIFFICULTY_TITLE, AudioTap, BoardView, Player, build_dir,
                     escape_ends_with_zero, expect_refusal, make_picture, wait_until)

AUDIBLE = 200  # a 16-bit sample magnitude no played sound stays under
LOCALES = ("de_DE", "ar_EG", "he_IL")
GERMAN_DIFFICULTY_TITLE = "Schwierigkeit wählen"


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    """The game installed under a fresh prefix as `cmake --install` lays it out, with the locales
    the tests speak compiled beside it (the machine need not have them generated)."""
    prefix = str(tmp_path_factory.mktemp("installed"))
    subprocess.run(["cmake", "--install", build_dir(), "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)
    locales = os.path.join(prefix, "locales")
    os.makedirs(locales)
    for name in LOCALES:
        target = os.path.join(locales, f"{name}.UTF-8")
        # localedef ends with 1 on mere warnings about the locale's sources.
        subprocess.run(["localedef", "-i", name, "-f", "UTF-8", target], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        assert os.path.isdir(target), f"the locale {name}.UTF-8 could not be compiled"
    return prefix


def game_path(installed):
    return os.path.join(installed, "games", "tilvara")


def speaking(installed, locale):
    """The environment of a player whose desktop speaks the locale."""
    return {"LC_ALL": f"{locale}.UTF-8", "LANG": f"{locale}.UTF-8",
            "LOCPATH": os.path.join(installed, "locales")}


def start(desk, installed, *arguments, cwd=None, env=None):
    """Starts the installed game with the arguments, in cwd (default: a fresh folder without
    SOUNDS, as a terminal anywhere or the menu entry in home would); env's None values unset."""
    if cwd is None:
        cwd = desk.path("elsewhere")
        os.makedirs(cwd, exist_ok=True)
    full = dict(desk.session.env)
    for name, value in (env or {}).items():
        if value is None:
            full.pop(name, None)
        else:
            full[name] = value
    desk.game.proc = desk.session.start([game_path(installed), *arguments], stdout="game.out",
                                        stderr="game.err", cwd=cwd, env=full)
    return desk.game.proc


def photo(desk, source_size=(1024, 768), difficulty=4):
    """A test photo in the player's photo folder; (path, Geometry, fitted picture)."""
    path = desk.path("photos", "photo.jpg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    geom, fitted = make_picture(path, source_size, difficulty)
    return path, geom, fitted


def press_difficulty(desk, title, difficulty, dpi=96):
    """Presses a difficulty button of the dialog, however wide its words made it."""
    dialog = desk.windows.wait(title)
    desk.windows.wait_drawn(dialog.wid, "the difficulty dialog")
    _, _, width, _ = desk.windows.geometry(dialog.wid)
    y = round((20 + 25 * (difficulty - 2) + 10) * dpi / 96)
    desk.input.click_in(dialog.wid, width // 2, y)
    desk.windows.wait_gone(title)


def ink_columns(shot, top, bottom, threshold=90):
    """The first and last columns of the rows top..bottom where something darker than the dialog's
    background is drawn (text), or None."""
    grey = shot.convert("L")
    background = max(grey.crop((0, top, grey.width, bottom)).getdata())
    columns = [x for x in range(grey.width)
               if min(grey.getpixel((x, y)) for y in range(top, bottom)) < background - threshold]
    return (columns[0], columns[-1]) if columns else None


# ---------------------------------------------------------------------------
# The command line.

@pytest.mark.parametrize("arguments, locale, code, out_start, err_start", [
    (["--version"], "C", 0, "Tilvara 1.12\n", ""),
    (["--help"], "C", 0, "Usage: tilvara [PICTURE]\nRestore a picture cut into turned tiles.\n", ""),
    (["-h", "photo.jpg"], "C", 0, "Usage: tilvara [PICTURE]\n", ""),
    (["--fullscreen"], "C", 2, "",
     "tilvara: unrecognized option '--fullscreen'\nUsage: tilvara [--help] [--version] [PICTURE]\n"
     "Try 'tilvara --help' for more information.\n"),
    (["one.jpg", "two.jpg"], "C", 2, "", "tilvara: only one picture can be opened, not also 'two.jpg'\n"),
    (["--help"], "de_DE", 0, "Aufruf: tilvara [BILD]\n", ""),
    (["-x"], "de_DE", 2, "", "tilvara: unbekannte Option »-x«\nAufruf: tilvara [--help] [--version] [BILD]\n"),
], ids=["version", "help", "help-first", "unknown-option", "second-picture", "help-de", "unknown-de"])
def test_the_command_line_is_answered_as_gnu_programs_do(installed, arguments, locale, code,
                                                         out_start, err_start):
    env = dict(os.environ)
    env.pop("DISPLAY", None)  # answered without a desktop
    env.update(speaking(installed, locale) if locale != "C" else {"LC_ALL": "C", "LANGUAGE": "de"})
    res = subprocess.run([game_path(installed), *arguments], env=env, capture_output=True, text=True,
                         timeout=30)
    assert res.returncode == code, f"exit code {res.returncode}; stderr:\n{res.stderr}"
    assert res.stdout.startswith(out_start), f"standard output:\n{res.stdout}"
    assert res.stderr.startswith(err_start), f"standard error:\n{res.stderr}"
    if code == 0:
        assert res.stderr == ""
    else:
        assert res.stdout == ""


def test_a_photo_on_the_command_line_plays_with_sound_from_another_folder(make_desktop, installed):
    """Started in the photo's folder, which has no SOUNDS, with the photo's relative name: the
    difficulty dialog comes first (no file dialog), and the installed sounds play."""
    desk = make_desktop("manners-elsewhere")
    path, geom, _ = photo(desk)
    tap = AudioTap(desk)
    start(desk, installed, os.path.basename(path), cwd=os.path.dirname(path), env=tap.env)
    dialog = desk.game.difficulty_dialog()
    titles = [w.title for w in desk.windows.list()]
    assert "Choose a JPG" not in titles, f"a file dialog was shown: {titles}"
    desk.input.click_in(dialog.wid, 80, 80)  # "Easy"
    desk.windows.wait_gone(DIFFICULTY_TITLE)
    game = desk.game.window()
    desk.input.park_pointer()
    desk.windows.wait_drawn(game.wid, "the dealt board")
    tap.wait_flowing()
    mark = tap.mark()
    Player(desk, game, geom=geom).click((0, 0))
    loudest = tap.loudest_since(mark)
    assert loudest >= AUDIBLE, f"the pick was not heard (loudest sample {loudest})"
    escape_ends_with_zero(desk, game)


@pytest.mark.parametrize("kind, reason", [
    ("folder", "it is a folder, not a picture file"),
    ("missing", "the file does not exist"),
])
def test_a_folder_or_a_missing_path_is_refused_by_name(make_desktop, installed, kind, reason):
    desk = make_desktop(f"manners-{kind}")
    path = desk.path("photos")
    os.makedirs(path)
    if kind == "missing":
        path = os.path.join(path, "gone.jpg")
    start(desk, installed, path)
    press_difficulty(desk, DIFFICULTY_TITLE, 4)
    expect_refusal(desk, path, reason)


# ---------------------------------------------------------------------------
# Languages and directions.

def solve_to_completion(desk, geom, fitted):
    game = desk.game.window()
    player = Player(desk, game, view=BoardView(geom, fitted), autosnap=True)
    assert player.solve() > 0, "there was nothing to solve"
    dialog = desk.windows.wait(COMPLETION_TITLE, timeout=60)
    desk.windows.wait_drawn(dialog.wid, "the completion dialog")
    return dialog


def check_label_whole(desk, dialog, dpi, right_to_left):
    """The completion label's text stands whole inside the window, 45 standard pixels from its
    leading edge (the left, or the right for right-to-left text)."""
    scale = dpi / 96
    _, _, width, _ = desk.windows.geometry(dialog.wid)
    shot = desk.windows.shot(dialog.wid)
    ink = ink_columns(shot, round(10 * scale), round(30 * scale))
    assert ink is not None, "the completion dialog shows no text"
    first, last = ink
    assert first > 2 and last < width - 3, f"the text runs to the window's edge: columns {ink} of {width}"
    lead = width - 1 - last if right_to_left else first
    width_scale = width / 180
    assert abs(lead - 45 * width_scale) <= 4 * scale, (
        f"the text starts {lead} pixels from its leading edge, not {45 * width_scale:.0f}")
    return width


@pytest.mark.parametrize("dpi", [96, 144])
def test_german_dialogs_are_whole_at_both_text_sizes(make_desktop, installed, dpi):
    desk = make_desktop(f"manners-de-{dpi}")
    if dpi != 96:
        desk.session.x.set_root_text("RESOURCE_MANAGER", f"Xft.dpi:\t{dpi}\n")
    path, geom, fitted = photo(desk, (512, 768), 2)
    start(desk, installed, path, env=speaking(installed, "de_DE"))
    dialog = desk.windows.wait(GERMAN_DIFFICULTY_TITLE)
    desk.windows.wait_drawn(dialog.wid, "the German difficulty dialog")
    _, _, width, height = desk.windows.geometry(dialog.wid)
    assert height == round(310 * dpi / 96)
    assert width > round(160 * dpi / 96), f"the dialog did not grow for the German words: {width}"
    press_difficulty(desk, GERMAN_DIFFICULTY_TITLE, 2, dpi)
    dialog = solve_to_completion(desk, geom, fitted)
    width = check_label_whole(desk, dialog, dpi, False)
    assert width > round(180 * dpi / 96), "the completion dialog did not grow for its German text"
    desk.input.activate(dialog.wid)
    desk.input.key("Return")  # "Juhu!" has the keyboard
    desk.game.expect_exit_zero()


def test_the_c_locale_keeps_the_english_dialogs_exactly(make_desktop, installed):
    """Catalogues installed and LANGUAGE naming one: the C locale still shows today's English."""
    desk = make_desktop("manners-c")
    path, _, _ = photo(desk)
    start(desk, installed, path, env={"LC_ALL": "C", "LANG": "C", "LANGUAGE": "de"})
    dialog = desk.game.difficulty_dialog()
    _, _, width, height = desk.windows.geometry(dialog.wid)
    assert (width, height) == (160, 310)
    desk.input.close_window(dialog.wid)
    desk.game.expect_exit_zero()


def session_bus(desk):
    """A session bus for the desktop, on which the accessibility bus starts when asked for."""
    env = dict(desk.session.env)
    desk.session.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                       stdout="bus.address", env=env)
    return wait_until(lambda: desk.session.read("bus.address").strip() or None, "the session bus")


ACCESSIBLE_WINDOWS = r"""
import sys
import pyatspi
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == "tilvara":
        for window in app:
            print(f"{window.getRoleName()}|{window.name}")
"""


ACCESSIBLE_NAMES = r"""
import sys
import pyatspi
def walk(node, depth):
    if node is None or depth > 40:
        return
    if node.name:
        print(node.name)
    for child in node:
        walk(child, depth + 1)
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == "tilvara":
        for window in app:
            if window.name == sys.argv[1]:
                walk(window, 0)
"""


def accessibility_env(desk, bus):
    env = dict(desk.session.env, DBUS_SESSION_BUS_ADDRESS=bus)
    env.pop("NO_AT_BRIDGE", None)
    return env


def accessible_windows(desk, bus):
    res = subprocess.run(["/usr/bin/python3", "-c", ACCESSIBLE_WINDOWS], env=accessibility_env(desk, bus),
                         capture_output=True, text=True, timeout=30)
    return [tuple(line.split("|", 1)) for line in res.stdout.splitlines() if "|" in line]


def accessible_names(desk, bus, window_name):
    """Every name a screen reader finds in the game's window of that name: its places, files..."""
    res = subprocess.run(["/usr/bin/python3", "-c", ACCESSIBLE_NAMES, window_name],
                         env=accessibility_env(desk, bus), capture_output=True, text=True, timeout=60)
    return set(res.stdout.splitlines())


def test_the_file_dialog_starts_in_home_among_the_players_places(make_desktop, installed):
    """Started as the menu entry starts it, in home: the file dialog lists home's pictures of
    every JPEG name (by type and name), not its other files, and has the player's Pictures folder
    (XDG_PICTURES_DIR) and the installed samples among its places."""
    desk = make_desktop("manners-file-dialog")
    bus = session_bus(desk)
    home = desk.session.env["HOME"]
    os.makedirs(os.path.join(home, ".config"), exist_ok=True)
    with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as f:
        f.write(f'XDG_PICTURES_DIR="{desk.path("Holiday snaps")}"\n')  # outside home: shown only as a place
    os.makedirs(desk.path("Holiday snaps"))
    shown = ["beach.jpg", "harbour.JPEG", "market.jpe", "old town.JPG"]
    for name in shown:
        make_picture(os.path.join(home, name), (64, 48), 2)
    with open(os.path.join(home, "notes.txt"), "w") as f:
        f.write("not a picture\n")
    start(desk, installed, cwd=home, env={"DBUS_SESSION_BUS_ADDRESS": bus, "NO_AT_BRIDGE": None})
    desk.game.file_dialog()

    def listed():
        names = accessible_names(desk, bus, "Choose a JPG")
        return names if all(n in names for n in shown) and "Holiday snaps" in names else None
    names = wait_until(listed, "the file dialog's files and places", timeout=30)
    assert "notes.txt" not in names, "the filter shows a file that is no picture"
    assert "pictures" in names, f"the sample pictures are not among the places: {sorted(names)}"
    assert "JPG" in names, "the filter lost its name"
    desk.input.key("Escape")
    desk.game.expect_exit_zero()


@pytest.mark.parametrize("locale", ["ar_EG", "he_IL"])
def test_right_to_left_completion_dialog_is_whole_mirrored_and_named(make_desktop, installed, locale):
    desk = make_desktop(f"manners-{locale}")
    bus = session_bus(desk)
    path, geom, fitted = photo(desk, (512, 768), 2)
    env = speaking(installed, locale)
    env.update({"DBUS_SESSION_BUS_ADDRESS": bus, "NO_AT_BRIDGE": None})
    start(desk, installed, path, env=env)
    press_difficulty(desk, DIFFICULTY_TITLE, 2)
    dialog = solve_to_completion(desk, geom, fitted)
    _, _, width, height = desk.windows.geometry(dialog.wid)
    assert (width, height) == (180, 70)
    check_label_whole(desk, dialog, 96, True)
    # The title stays its row of asterisks; a screen reader reads what the window is.
    names = wait_until(lambda: [n for role, n in accessible_windows(desk, bus) if n == "Congratulations!"]
                       or None, "the completion dialog's accessible name", timeout=30)
    assert names == ["Congratulations!"]
    desk.input.activate(dialog.wid)
    desk.input.key("Return")
    desk.game.expect_exit_zero()
