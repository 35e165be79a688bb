"""Sound, heard through SDL's disk driver: the mixed output goes into a raw file in real time, so
that a click that plays nothing leaves only zero samples there."""

import os
import struct

from .waits import wait_until

SAMPLE_RATE = 44100
BYTES_PER_SECOND = SAMPLE_RATE * 2 * 2  # the game opens 16-bit stereo output


class AudioTap:
    """The game's sound output, written by SDL's disk driver to a file outside its folder."""

    def __init__(self, desk):
        self.path = desk.path("sound-output.raw")
        self.env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": self.path}

    def size(self):
        try:
            return os.path.getsize(self.path)
        except OSError:
            return 0

    def wait_flowing(self):
        """Waits until the driver writes output: the game's sound has started."""
        start = self.size()
        wait_until(lambda: self.size() > start + BYTES_PER_SECOND // 10, "sound output to flow",
                   timeout=20)

    def mark(self):
        return self.size()

    def loudest_since(self, mark, seconds=1.0):
        """Largest sample magnitude in the output written after mark, up to `seconds` more of it
        than there is now. Asked once the game has shown that it acted on an input, this covers the
        sound that input started however long the game took to show it: a window of output fixed
        at the mark missed the click sound on a busy machine, where showing the click took longer
        than a second."""
        want = max(mark, self.size()) + int(seconds * BYTES_PER_SECOND)
        wait_until(lambda: self.size() >= want, f"{seconds} s of sound output", timeout=20)
        with open(self.path, "rb") as f:
            f.seek(mark)
            data = f.read(want - mark)
        data = data[:len(data) // 2 * 2]
        samples = struct.unpack(f"<{len(data) // 2}h", data)
        return max((abs(s) for s in samples), default=0)
