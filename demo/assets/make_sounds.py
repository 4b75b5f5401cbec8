#!/usr/bin/python3
# Makes the demo's music and sound effects with Python's standard library:
#   theme.mod   the title's four-channel tracker tune (lead, bass, arpeggio pad, drums) over
#               A minor - F - C - G, about 30 seconds before it repeats
#   village.mod the village's tune: the same band, a brighter melody
#   house.mod   the elder's house: slower, bass, lead and a soft hat only
#   move.wav    the blip of a menu move
#   select.wav  the rising chime of a selection
#   talk.wav    the tick of dialogue text appearing
#   door.wav    a door opening and closing
#   chest.wav   a chest lid and a little fanfare
# Run from anywhere: writes next to the demo's system.hc.
import math
import os
import random
import struct
import wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# ---- samples, signed 8-bit at 8363 Hz (the rate a C-2 note plays them at) ----------------
# A waveform cycle of 32 samples sounds at the note's own name two octaves up (C-2 is
# middle C); 64 samples, one octave lower.


def clip8(v):
    return max(-127, min(127, int(round(v))))


def pluck(cycle, seconds, harmonics, decay):
    n = int(8363 * seconds) & ~1
    out = []
    for i in range(n):
        t = i / cycle
        v = sum(a * math.sin(2 * math.pi * k * t) for k, a in harmonics)
        out.append(clip8(110 * v * math.exp(-decay * i / 8363)))
    out[0:2] = [0, 0]
    return out


def pad():
    return [clip8(70 * math.sin(2 * math.pi * i / 32) + 30 * math.sin(4 * math.pi * i / 32)) for i in range(32)]


def kick():
    out, phase = [], 0.0
    for i in range(1250):
        t = i / 8363
        phase += 2 * math.pi * (45 + 110 * math.exp(-t * 30)) / 8363
        out.append(clip8(120 * math.sin(phase) * math.exp(-t * 18)))
    out[0:2] = [0, 0]
    return out


def noise_hit(seconds, decay, tone, rng):
    out, last = [], 0.0
    for i in range(int(8363 * seconds) & ~1):
        t = i / 8363
        white = rng.uniform(-1, 1)
        bright = white - last  # a difference keeps the high end, like a hi-hat
        last = white
        v = (bright * 50 if tone == 0 else white * 70 + 40 * math.sin(2 * math.pi * tone * t)) * math.exp(-t * decay)
        out.append(clip8(v))
    out[0:2] = [0, 0]
    return out


rng = random.Random(3)
# (name, data, volume 0..64, loops)
SAMPLES = [
    ("lead", pluck(32, 0.7, [(1, 0.7), (2, 0.25), (3, 0.12), (4, 0.06)], 4.5), 44, False),
    ("bass", pluck(64, 0.8, [(1, 0.9), (2, 0.3), (3, 0.1)], 3.0), 58, False),
    ("pad", pad(), 20, True),
    ("kick", kick(), 64, False),
    ("snare", noise_hit(0.16, 22, 185, rng), 40, False),
    ("hat", noise_hit(0.05, 70, 0, rng), 30, False),
]
LEAD, BASS, PAD, KICK, SNARE, HAT = range(1, 7)

# ---- notes and patterns -------------------------------------------------------------------
PERIODS = [
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
]
NAMES = ["C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"]


def period(note):  # "A-2"
    return PERIODS[(int(note[2]) - 1) * 12 + NAMES.index(note[:2])]


def empty_pattern():
    return [[(0, 0, 0, 0) for _ in range(4)] for _ in range(64)]


def put(pattern, row, channel, note=None, sample=0, effect=0, param=0):
    pattern[row][channel] = (period(note) if note else 0, sample, effect, param)


CHORDS = [  # root of the bass, root of the pad, arpeggio of the pad, fifth of the bass
    ("A-1", "A-1", 0x37, "E-2"),
    ("F-1", "F-1", 0x47, "C-2"),
    ("C-2", "C-2", 0x47, "G-1"),
    ("G-1", "G-1", 0x47, "D-2"),
]


def up_octave(note):
    return note[:2] + str(int(note[2]) + 1)


def accompaniment(p, drums, with_pad=True):
    for bar, (bass, pad_root, arp, fifth) in enumerate(CHORDS):
        base = bar * 16
        for row, note in [(0, bass), (3, bass), (6, up_octave(bass)), (8, bass), (11, bass), (14, fifth)]:
            put(p, base + row, 1, note, BASS)
        if with_pad:
            for row in range(16):  # the arpeggio acts only on the rows that carry it
                put(p, base + row, 2, pad_root if row == 0 else None, PAD if row == 0 else 0, 0x0, arp)
        for row, hit in drums:
            put(p, base + row, 3, "C-2", hit)


def melody(p, phrases):
    for bar, phrase in enumerate(phrases):
        row = bar * 16
        for note, length in phrase:
            if note:
                put(p, row, 0, note, LEAD)
            row += length


FULL_DRUMS = [(0, KICK), (2, HAT), (4, SNARE), (6, HAT), (8, KICK), (10, KICK), (12, SNARE), (14, HAT)]
INTRO_DRUMS = [(0, KICK), (4, HAT), (8, KICK), (12, HAT)]

THEME_A = [
    [("E-3", 4), ("D-3", 2), ("C-3", 2), ("B-2", 4), ("C-3", 4)],
    [("A-2", 6), ("C-3", 2), ("F-3", 4), ("E-3", 4)],
    [("G-2", 4), ("C-3", 2), ("E-3", 2), ("G-3", 6), ("E-3", 2)],
    [("D-3", 4), ("B-2", 4), ("G-2", 4), ("D-3", 4)],
]
THEME_B = [
    [("A-2", 2), ("C-3", 2), ("E-3", 2), ("A-3", 4), ("G-3", 2), ("E-3", 4)],
    [("F-3", 4), ("E-3", 2), ("D-3", 2), ("C-3", 4), ("A-2", 4)],
    [("G-2", 2), ("A-2", 2), ("C-3", 4), ("E-3", 4), ("D-3", 4)],
    [("B-2", 4), ("D-3", 4), ("G-3", 4), ("D-3", 4)],
]

intro, theme_a, theme_b = empty_pattern(), empty_pattern(), empty_pattern()
accompaniment(intro, INTRO_DRUMS)
accompaniment(theme_a, FULL_DRUMS)
melody(theme_a, THEME_A)
accompaniment(theme_b, FULL_DRUMS)
melody(theme_b, THEME_B)
PATTERNS = [intro, theme_a, theme_b]
ORDER = [0, 1, 2, 1]


VILLAGE_A = [
    [("C-3", 2), ("E-3", 2), ("G-3", 4), ("E-3", 2), ("C-3", 2), ("E-3", 4)],
    [("F-3", 4), ("A-3", 4), ("G-3", 2), ("F-3", 2), ("E-3", 4)],
    [("E-3", 2), ("G-3", 2), ("C-3", 4), ("D-3", 2), ("E-3", 2), ("G-3", 4)],
    [("D-3", 6), ("B-2", 2), ("G-2", 4), ("B-2", 4)],
]
VILLAGE_B = [
    [("A-3", 4), ("G-3", 2), ("E-3", 2), ("C-3", 4), ("E-3", 4)],
    [("F-3", 2), ("E-3", 2), ("D-3", 2), ("C-3", 2), ("A-2", 8)],
    [("G-2", 2), ("C-3", 2), ("E-3", 2), ("G-3", 2), ("C-3", 4), ("E-3", 4)],
    [("D-3", 4), ("G-3", 4), ("B-2", 4), ("D-3", 4)],
]
HOUSE_A = [
    [("A-2", 8), ("C-3", 4), ("E-3", 4)],
    [("F-2", 8), ("A-2", 4), ("C-3", 4)],
    [("E-3", 6), ("D-3", 2), ("C-3", 8)],
    [("B-2", 8), ("D-3", 8)],
]

village_a, village_b = empty_pattern(), empty_pattern()
accompaniment(village_a, FULL_DRUMS)
melody(village_a, VILLAGE_A)
accompaniment(village_b, FULL_DRUMS)
melody(village_b, VILLAGE_B)
house_a = empty_pattern()
accompaniment(house_a, [(0, HAT), (8, HAT)], with_pad=False)
melody(house_a, HOUSE_A)
put(house_a, 0, 2, None, 0, 0xF, 9)  # nine ticks a row: slower than the others


def module(title=b"halda3 demo theme", patterns=None, order=None):
    patterns = PATTERNS if patterns is None else patterns
    order = ORDER if order is None else order
    out = bytearray(title.ljust(20, b"\0"))
    for i in range(31):
        if i < len(SAMPLES):
            name, data, volume, loops = SAMPLES[i]
            words = len(data) // 2
            loop_start, loop_len = (0, words) if loops else (0, 1)
            out += name.encode().ljust(22, b"\0") + struct.pack(">HBBHH", words, 0, volume, loop_start, loop_len)
        else:
            out += bytes(22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    out += bytes([len(order), 127]) + bytes(order).ljust(128, b"\0") + b"M.K."
    for p in patterns:
        for row in p:
            for per, sample, effect, param in row:
                out += bytes([(sample & 0xF0) | (per >> 8), per & 0xFF, ((sample & 0x0F) << 4) | effect, param])
    for _, data, _, _ in SAMPLES:
        out += bytes(v & 0xFF for v in data)
    return bytes(out)


# ---- sound effects, 16-bit mono WAV at 22050 Hz -------------------------------------------
RATE = 22050


def write_wav(name, samples):
    with wave.open(os.path.join(OUT, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(v * 32767)))) for v in samples))


def tone(hz, seconds, decay, loudness, harmonics=((1, 1.0),)):
    n = int(RATE * seconds)
    attack = int(RATE * 0.003)
    return [
        loudness * min(1.0, i / attack) * math.exp(-decay * i / RATE)
        * sum(a * math.sin(2 * math.pi * hz * k * i / RATE) for k, a in harmonics)
        for i in range(n)
    ]


def move_blip():
    return tone(1320, 0.05, 60, 0.45, ((1, 0.8), (3, 0.2)))


def select_chime():
    first = tone(784, 0.09, 18, 0.5, ((1, 0.8), (2, 0.2)))
    second = tone(1175, 0.22, 12, 0.5, ((1, 0.8), (2, 0.2)))
    return first + second


def talk_tick():
    return tone(660, 0.03, 90, 0.25, ((1, 0.6), (2, 0.4)))


def door_sound():
    rng = random.Random(5)
    creak = [0.25 * math.sin(2 * math.pi * (180 + 60 * math.sin(i / 900)) * i / RATE) * math.exp(-i / RATE * 4)
             * (0.6 + 0.4 * rng.random()) for i in range(int(RATE * 0.35))]
    thud = tone(70, 0.18, 25, 0.7, ((1, 0.8), (2, 0.3)))
    return creak + thud


def chest_sound():
    lid = tone(140, 0.08, 30, 0.5, ((1, 0.7), (3, 0.3)))
    fanfare = []
    for hz in (523, 659, 784, 1047):
        fanfare += tone(hz, 0.11 if hz != 1047 else 0.35, 10, 0.4, ((1, 0.8), (2, 0.2)))
    return lid + fanfare


if __name__ == "__main__":
    for name, data in (("theme.mod", module()),
                       ("village.mod", module(b"halda3 village", [intro, village_a, village_b], [0, 1, 2, 1, 2])),
                       ("house.mod", module(b"halda3 house", [house_a], [0]))):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    write_wav("move.wav", move_blip())
    write_wav("select.wav", select_chime())
    write_wav("talk.wav", talk_tick())
    write_wav("door.wav", door_sound())
    write_wav("chest.wav", chest_sound())
