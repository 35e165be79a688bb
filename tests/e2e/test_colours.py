"""A photo stored in Adobe RGB, as cameras set to it write them, shows on the board in the colours
it was taken in: its embedded profile is honoured, as colour-managed viewers honour it.
"""

import pytest
from PIL import Image, ImageCms

from harness import log, play_folder, to_board

ADOBE_RGB = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"


def adobe_numbers(colour):
    """What a camera set to Adobe RGB stores for a colour seen as this sRGB colour."""
    transform = ImageCms.buildTransform(ImageCms.createProfile("sRGB"),
                                        ImageCms.getOpenProfile(ADOBE_RGB), "RGB", "RGB")
    return ImageCms.applyTransform(Image.new("RGB", (1, 1), colour), transform).getpixel((0, 0))


@pytest.mark.parametrize("colour", [(200, 40, 40), (30, 170, 60)], ids=["red", "green"])
def test_adobe_rgb_photo_shows_in_its_own_colours(make_desktop, colour):
    desk = make_desktop("adobe-rgb")
    stored = adobe_numbers(colour)
    # Read as sRGB, the stored numbers are visibly another colour: what the board showed before.
    assert max(abs(a - b) for a, b in zip(stored, colour)) >= 20, (colour, stored)
    picture = desk.path("adobe.jpg")
    with open(ADOBE_RGB, "rb") as f:
        profile = f.read()
    Image.new("RGB", (1024, 768), stored).save(picture, quality=100, subsampling=0,
                                               icc_profile=profile)
    desk.game.start(cwd=play_folder(desk))
    game = to_board(desk, picture, difficulty=2)
    # Every tile is the one colour; the middle of the window lies inside a tile, away from the
    # frames drawn on their edges.
    shot = desk.windows.wait_drawn(game.wid, "the board")
    width, height = shot.size
    shown = shot.convert("RGB").getpixel((width // 2 + width // 8, height // 2 + height // 8))
    log(f"  sRGB {colour}, stored as {stored}, shown as {shown}")
    assert max(abs(a - b) for a, b in zip(shown, colour)) <= 3, (
        f"the board shows {shown} for a photo of sRGB {colour} stored in Adobe RGB as {stored}")
