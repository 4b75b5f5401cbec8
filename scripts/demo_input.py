#!/usr/bin/env python3
# Input recordings for the demo game, written as a person at the keyboard would make them
# with HALDA3_RECORD: the playthrough of the test (a list of steps below) and seeded random
# play for the soak run. At 60 pages a second and 100 timer ticks a second a page hands over
# 2, 2, 1 ... ticks, as a real session does.
#   demo_input.py playthrough OUT.rec   writes the playthrough; prints its checkpoints' pages
#   demo_input.py soak OUT.rec FRAMES SEED
import random
import sys

SCAN = {"esc": 1, "enter": 28, "up": 72, "left": 75, "right": 77, "down": 80}
CELL = 16  # ticks the hero takes for one cell (16 pixels at speed 100)
TICK_PATTERN = [2, 2, 1]


class Session:
    """Frames with their ticks and key events; keys go down and up at tick times."""

    def __init__(self, seed):
        self.seed = seed
        self.frames = []  # [ticks, [events]]
        self.now = 0      # ticks handed over so far
        self.checkpoints = []

    def advance_to(self, tick):
        while self.now < tick or not self.frames:
            t = TICK_PATTERN[len(self.frames) % len(TICK_PATTERN)]
            self.frames.append([t, []])
            self.now += t

    def event(self, text):
        # The event is read at the start of the next frame, before its ticks are played.
        self.frames.append([TICK_PATTERN[len(self.frames) % len(TICK_PATTERN)], [text]])
        self.now += self.frames[-1][0]

    def wait(self, ticks):
        self.advance_to(self.now + ticks)

    def hold(self, key, ticks, then=20):
        self.event("+k%d" % SCAN[key])
        self.wait(ticks)
        self.event("-k%d" % SCAN[key])
        self.wait(then)

    def tap(self, key, then=20):
        self.hold(key, 4, then)

    def walk(self, key, cells, then=20):
        # Released halfway through the last cell, so the hero takes exactly `cells` steps.
        self.hold(key, cells * CELL - 8, then)

    def checkpoint(self, name):
        self.checkpoints.append((len(self.frames), name))

    def text(self):
        out = ["halda3 input 1", "seed %d" % self.seed, "calendar 1798761600 0"]
        for ticks, events in self.frames:
            out.append(" ".join([str(ticks)] + events))
        out.append("end %d" % len(self.frames))
        return "\n".join(out) + "\n"


def playthrough():
    s = Session(20261221)
    s.wait(40)
    s.checkpoint("title")
    s.tap("enter", 40)                  # Start: Willowby, the hero on the west path
    s.checkpoint("village")
    s.walk("right", 16)                 # along the path into the square
    s.walk("up", 2)                     # beside the elder
    s.tap("right")                      # facing him: he is in the way
    s.tap("enter", 120)                 # he speaks
    s.tap("enter", 30)                  # the rest of his words at once
    s.checkpoint("elder")
    s.tap("enter")                      # and the box closes
    s.walk("left", 2)
    s.walk("up", 8, 60)                 # up the path, through the door
    s.checkpoint("house")
    s.walk("right", 5)
    s.walk("up", 1)
    s.tap("up")                         # facing the chest
    s.tap("enter", 80)                  # it opens
    s.tap("enter", 30)
    s.checkpoint("chest")
    s.tap("enter")
    s.tap("esc", 30)                    # the menu
    s.tap("down")
    s.tap("enter", 40)                  # save
    s.checkpoint("saved")
    s.tap("esc")
    s.walk("down", 2)
    s.walk("left", 5, 60)               # onto the mat: out of the house
    s.walk("down", 3, 40)
    s.checkpoint("outside")
    s.tap("esc", 30)
    s.tap("down")
    s.tap("down")
    s.tap("enter", 60)                  # load: back in the house by the chest
    s.checkpoint("loaded")
    s.tap("esc", 30)
    s.tap("up")
    s.tap("enter", 60)                  # quit
    return s


def soak(frames, seed):
    """Start and save, then random walking and talking with now and then a save or a load
    from the menu for about `frames` pages, then Quit from the menu (which unloads the map,
    so at the end only what leaks is left)."""
    rnd = random.Random(seed)
    s = Session(seed)
    s.wait(30)
    s.tap("enter", 40)
    save = [("esc", 10), ("down", 4), ("enter", 10), ("esc", 10)]
    for key, then in save:              # a saved game first, so every load finds one
        s.tap(key, then)
    while len(s.frames) < frames - 200:
        k = rnd.random()
        if k < 0.70:
            s.hold(rnd.choice(["up", "down", "left", "right"]), rnd.randint(1, 80), rnd.randint(0, 10))
        elif k < 0.92:
            s.tap("enter", rnd.randint(2, 40))
        elif k < 0.96:
            for key, then in save:
                s.tap(key, then)
        else:
            s.tap("esc", 10)
            s.tap("down", 4)
            s.tap("down", 4)
            s.tap("enter", 30)          # load: the menu closes with the map
    s.wait(30)
    s.tap("esc", 30)
    s.tap("up", 10)
    s.tap("enter", 60)
    return s


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "playthrough":
        s = playthrough()
        open(sys.argv[2], "w").write(s.text())
        print(" ".join("%d:%s" % c for c in s.checkpoints))
    elif len(sys.argv) == 5 and sys.argv[1] == "soak":
        open(sys.argv[2], "w").write(soak(int(sys.argv[3]), int(sys.argv[4])).text())
    else:
        sys.exit(__doc__ or "usage: demo_input.py playthrough OUT.rec | soak OUT.rec FRAMES SEED")
