#!/usr/bin/env python3
"""Draws the game's icon, a picture cut into tiles with one tile turned, at the hicolor sizes."""
import os
import sys

from PIL import Image, ImageDraw

SIZES = (16, 24, 32, 48, 64, 128, 256)


def draw_icon(size):
    scale = 4  # draw large, then shrink smoothly
    n = size * scale
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    margin = n // 16
    board = n - 2 * margin
    cell = board // 3
    # A sunset scene behind the tiles: sky bands, a sun and hills.
    scene = Image.new("RGB", (board, board))
    sd = ImageDraw.Draw(scene)
    for y in range(board):
        t = y / board
        sd.line([(0, y), (board, y)], fill=(int(255 - 80 * t), int(140 + 60 * t * (1 - t) * 4 - 60 * t), int(60 + 150 * t)))
    sd.ellipse([board * 0.55, board * 0.18, board * 0.85, board * 0.48], fill=(255, 226, 110))
    sd.polygon([(0, board), (0, board * 0.62), (board * 0.35, board * 0.5), (board * 0.7, board * 0.68), (board, board * 0.58), (board, board)], fill=(46, 125, 80))
    # Cut into 3 x 3 tiles with gaps; the middle-right tile is turned a quarter turn.
    gap = max(scale, n // 64)
    for c in range(3):
        for r in range(3):
            tile = scene.crop((c * cell, r * cell, (c + 1) * cell, (r + 1) * cell))
            if (c, r) == (2, 1):
                tile = tile.rotate(-90)
            x = margin + c * cell + gap // 2
            y = margin + r * cell + gap // 2
            tile = tile.resize((cell - gap, cell - gap))
            img.paste(tile, (x, y))
            if (c, r) == (2, 1):
                d.rectangle([x, y, x + cell - gap - 1, y + cell - gap - 1], outline=(230, 30, 30), width=max(scale, n // 40))
    return img.resize((size, size), Image.LANCZOS)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/icons"
    for size in SIZES:
        folder = os.path.join(out, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        draw_icon(size).save(os.path.join(folder, "org.tilvara.Tilvara.png"), optimize=True)


if __name__ == "__main__":
    main()
