#!/usr/bin/env python3
# The drawing members as games use them: build/halda3 runs a generated game whose script calls
# one member many times on the 320x240 screen; per call against a full-screen Blit, same run.
#
#   bench/graphics_program.py [--halda3 build/halda3] [--rounds 5] [--scale 1.0]
#
# Every variant is its own process with the same set-up; the CPU seconds of a process that only
# sets up (start-up, compiling, painting the images) are subtracted. The rounds run every
# variant in turn, and each variant keeps its fastest round: other work on the machine only
# ever adds time. All processes run on the CPU that was idlest when the script started.
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

# The set-up every variant shares: a 320x240 and a 160x120 picture with transparent patches.
SETUP = """
int big, small;
void Paint(int img, int w, int h)
{
  int x, y;
  for (y = 0; y < h; y++)
    for (x = 0; x < w; x++)
    {
      if ((x / 8 + y / 8) % 5 == 0) SetPixel(x, y, RGB(255, 0, 255), img);
      else SetPixel(x, y, RGB(x * 4 & 255, y * 2 & 255, x + y & 255), img);
    }
}
void autoexec()
{
  int i;
  big = NewImage(320, 240);
  small = NewImage(160, 120);
  Paint(big, 320, 240);
  Paint(small, 160, 120);
  Blit(0, 0, big, screen);
  SetCustomColorFilter(RGB(40, 20, 0), RGB(255, 230, 180));
  for (i = 0; i < CALLS; i++)
  {
    BODY
  }
  Log("calls done");
  ShowPage();
}
"""

# name, loop body, calls, how the per-call time is taken: "blit" subtracts the Blit variant
# (the body redraws the screen first, so the member meets fresh pixels), "none" the set-up.
BLIT = "Blit(0, 0, big, screen);"
VARIANTS = [
    ("setup", "", 0, None),
    ("Blit", BLIT, 20000, "none"),
] + [("ColorFilter(%s)" % f, BLIT + " ColorFilter(%s, screen);" % f, 4000, "blit")
      for f in ("CF_GREY", "CF_GREYINV", "CF_INV", "CF_RED", "CF_GREEN", "CF_BLUE", "CF_CUSTOM")] + [
    ("ScaleBlit 160x120 -> 320x240", "ScaleBlit(0, 0, 320, 240, small, screen);", 8000, "none"),
    ("TScaleBlit 160x120 -> 320x240", "TScaleBlit(0, 0, 320, 240, small, screen);", 8000, "none"),
    ("RotScale 320x240, 37 deg, scale 1", "RotScale(160, 120, 37, 1000, big, screen);", 4000, "none"),
    ("Mosaic(4, 4)", BLIT + " Mosaic(4, 4, screen);", 4000, "blit"),
    ("Silhouette 320x240", "Silhouette(0, 0, RGB(0, 0, 0), big, screen);", 8000, "none"),
]
# Per-call time over Blit's per-call time at most this; 0: for information.
TARGETS = {name: 8 for name, _, _, _ in VARIANTS if name.startswith("ColorFilter")}
TARGETS.update({"ScaleBlit 160x120 -> 320x240": 3, "RotScale 320x240, 37 deg, scale 1": 6})


def idle_ticks():
    ticks = {}
    with open("/proc/stat") as f:
        for line in f:
            parts = line.split()
            if parts[0].startswith("cpu") and parts[0] != "cpu":
                ticks[int(parts[0][3:])] = int(parts[4]) + int(parts[5])
    return ticks


def stay_on_idlest_cpu():
    """Pins this process (and so every run) to the CPU idlest over a moment."""
    try:
        allowed = os.sched_getaffinity(0)
        before = idle_ticks()
        time.sleep(0.5)
        after = idle_ticks()
        best = max(allowed, key=lambda c: after.get(c, 0) - before.get(c, 0))
        os.sched_setaffinity(0, {best})
        return best
    except (OSError, AttributeError):
        return None


def make_game(game, depth, body, calls):
    os.makedirs(game)
    with open(os.path.join(game, "halda.cfg"), "w") as f:
        # Headless, a windowed game draws at 16 bpp and a full-screen one at 32.
        f.write("xres 320\nyres 240\nwindowmode %d\n" % (1 if depth == 16 else 0))
    with open(os.path.join(game, "system.hc"), "w") as f:
        f.write(SETUP.replace("CALLS", str(calls)).replace("BODY", body))
    return game


def run(halda3, game):
    """CPU seconds (user + system) of one whole run of the program in game."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HALDA3_FIXED_TICKS="1",
               HALDA3_MAX_FRAMES="2")  # the compile picture is the first
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    proc = subprocess.run([halda3], cwd=game, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(os.path.join(game, "h3.txt")) as f:
        log = f.read()
    if proc.returncode != 0 or "calls done" not in log:
        sys.exit("%s failed (%d): %s\n%s" % (game, proc.returncode, proc.stderr.decode(), log[-2000:]))
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--halda3", default=os.path.join(here, "..", "build", "halda3"))
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--scale", type=float, default=1.0, help="multiplies every call count")
    args = ap.parse_args()
    halda3 = os.path.abspath(args.halda3)
    cpu = stay_on_idlest_cpu()
    print("on CPU %s, fastest of %d rounds, CPU seconds per process" % (cpu, args.rounds))
    with tempfile.TemporaryDirectory(prefix="h3gfx") as root:
        games = {}
        for depth in (16, 32):
            for i, (name, body, calls, _) in enumerate(VARIANTS):
                n = max(1, int(calls * args.scale)) if calls else 0
                games[(name, depth)] = (make_game(os.path.join(root, "%d-%d" % (i, depth)), depth, body, n), n)
        times = {key: [] for key in games}
        for _ in range(args.rounds):
            for key, (game, _) in games.items():  # interleaved, so load changes hit every variant
                times[key].append(run(halda3, game))
        med = {key: min(v) for key, v in times.items()}
        per_call = {}
        for depth in (16, 32):
            for name, _, calls, base in VARIANTS:
                if base is None:
                    continue
                n = games[(name, depth)][1]
                t = med[(name, depth)] - med[("setup", depth)]
                if base == "blit":  # its body also redraws the screen: take one Blit per call off
                    t -= per_call[("Blit", depth)] * n
                per_call[(name, depth)] = t / n
        print("%-36s %5s %10s %9s %s" % ("member, full screen", "bpp", "us/call", "/ Blit", "target"))
        missed = False
        for depth in (16, 32):
            blit = per_call[("Blit", depth)]
            for name, _, _, base in VARIANTS:
                if base is None:
                    continue
                us = per_call[(name, depth)] * 1e6
                ratio = per_call[(name, depth)] / blit
                target = TARGETS.get(name, 0)
                verdict = ""
                if name != "Blit":
                    if target:
                        ok = ratio <= target
                        missed |= not ok
                        verdict = "<= %g %s" % (target, "met" if ok else "MISSED")
                    else:
                        verdict = "(information)"
                print("%-36s %5d %10.2f %9.2f %s" % (name, depth, us, ratio, verdict))
        print("setup (subtracted): %.3f s at 16 bpp, %.3f s at 32 bpp" % (med[("setup", 16)], med[("setup", 32)]))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
