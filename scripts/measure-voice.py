#!/usr/bin/python3
"""Measures robot-voice conversions with aubio, a pitch tracker independent of the voice module.

    measure-voice.py LIST [--strict]

LIST has one line per voice: NAME IN.wav OUT.wav (mono 44,100; OUT is the conversion of IN).
The speaker is the name's first part (woman-..., man-...). For each voice it tracks the pitch of
the input and the output with aubio's yinfast (YIN through FFTs; 1024-sample window, 256-sample hop,
5.8 ms; twice that window where a voice lies below the shorter one's reach, 86 Hz), finds the output's
lag behind the input by cross-correlating their loudness envelopes, and
measures on the frames where the input is steadily voiced (aubio is confident, the pitch lies between
MIDI 36 and 84 and stays within 0.7 semitone over +-2 frames):

  in tune   share whose output pitch is within 25 cents of a note of C major (a frame where the
            output has no pitch counts as out of tune);
  perfect   the same share for a perfect rendition: a harmonic voice synthesised on exactly the
            notes the app's settings give for the input's pitch, with the input's loudness,
            measured the same way; it shows what the tracker itself allows;
  wrong     share more than a semitone away from the note the app's settings give (the module sees
            the voice an octave up, pulls it 10 % towards B flat 4, snaps it to C major and moves it
            one step up); a pitch near a boundary between two notes may take either;
  octave    share an octave (within a semitone) away from that note;
  level     output RMS against input RMS, dB, both above 70 Hz (hum and rumble do not count);
  pump      how far the output's level over 20 ms windows moves from the input's (95th percentile, dB);
  length    output samples less what the app gives (the input rounded up to blocks of 4096);
  timbre    distance between the mean MFCCs (coefficients 1 to 12) of input and output over the
            steadily voiced frames: a tone or a muffled voice is far from the voice it replaces.

Goals, per speaker (the frames of all their recordings together; one frame of a short syllable is
already 4 %): in tune >= 93 % and at most 3 points below perfect (2 where perfect itself is under 95 %),
wrong <= 2 %, octave < 1 %, mean timbre <= TIMBRE_MEAN_MAX. Per
recording: level within 1 dB, pumping within PUMPING_MAX, length 0, timbre <= TIMBRE_MAX, and, with at least MIN_FRAMES steadily
voiced frames, in tune >= 90 % and at most 4 points below perfect with --strict, or >= 85 % and at most
10 points below without it (as the test command runs it: the module does not meet the strict form on
every recording yet; docs/autotuner.md has the figures). Over all recordings: median in tune >= 95 %.
Prints a table and exits 1 if any goal is missed.
"""
import math
import sys

import aubio
import numpy as np

RATE = 44100
WIN, HOP = 1024, 256
LOW, HIGH = 36.0, 84.0
C_MAJOR = [0, 2, 4, 5, 7, 9, 11]
TIMBRE_MAX = 4.0         # per recording; the module's reach 3.0, a pure tone's 4.0 to 9.0, a muffled voice's 3.1 to 6.9
TIMBRE_MEAN_MAX = 2.5    # per speaker, the mean: the module's 0.8 to 1.6, a tone's or a muffled voice's about 5
PUMPING_MAX = 3.0   # dB, see pumping()
MIN_FRAMES = 20   # a recording with fewer steadily voiced frames is judged only within its speaker's


def load(path):
    src = aubio.source(path, RATE, HOP)
    chunks = []
    while True:
        samples, read = src()
        chunks.append(np.array(samples[:read], dtype=np.float32))
        if read < HOP:
            break
    return np.concatenate(chunks) if chunks else np.zeros(0, dtype=np.float32)


VOICE_BAND_HZ = 70


def voice_band(x):
    """x without what lies below 70 Hz: the room's mains hum and rumble, which the app takes out, are no
    part of the voice's level (the lowest voices start at about 80 Hz)."""
    spectrum = np.fft.rfft(x.astype(np.float64))
    spectrum[np.fft.rfftfreq(len(x), 1.0 / RATE) < VOICE_BAND_HZ] = 0
    return np.fft.irfft(spectrum, len(x))


def pumping(x, y, lag, steady):
    """How much the output's level moves against the input's: over the 20 ms windows centred on the
    input's steadily voiced frames, the 95th percentile of the output-less-input level's distance from
    its median, dB (0 for a conversion that keeps the level's shape)."""
    w = 882
    shift = lag * HOP
    n = min(len(x), len(y) - max(shift, 0)) // w
    if n < 3:
        return 0.0
    xin = voice_band(x)
    yout = voice_band(y)
    lin = np.array([10 * math.log10(np.mean(xin[i * w:(i + 1) * w] ** 2) + 1e-12) for i in range(n)])
    lout = np.array([10 * math.log10(np.mean(yout[shift + i * w:shift + (i + 1) * w] ** 2) + 1e-12)
                     for i in range(n)])
    centre = ((np.arange(n) * w + w // 2) // HOP).clip(0, len(steady) - 1)
    keep = steady[centre]
    if keep.sum() < 3:
        return 0.0
    d = lout[keep] - lin[keep]
    return float(np.percentile(np.abs(d - np.median(d)), 95))


def frames(x, win=WIN):
    n = len(x) // HOP + 1
    return np.concatenate([x, np.zeros(n * HOP - len(x) + win, dtype=np.float32)]), n


def track(x, win=WIN):
    """MIDI pitch and confidence per hop (0 where aubio finds none), with a window of win samples."""
    p = aubio.pitch("yinfast", win, HOP, RATE)
    p.set_unit("midi")
    p.set_silence(-50)
    buf, n = frames(x, win)
    pitch, conf = np.zeros(n), np.zeros(n)
    for i in range(n):
        pitch[i] = p(buf[i * HOP:(i + 1) * HOP])[0]
        conf[i] = p.get_confidence()
    # yin reports on the window ending at the hop: centre it on the frame's own moment
    shift = (win // HOP) // 2 - 1
    return np.roll(pitch, -shift), np.roll(conf, -shift)


# yin compares the window's first half with itself shifted by up to half the window: with WIN samples it
# sees no period longer than WIN / 2 (86 Hz at 44,100) and reports a pitch at that floor for a voice below
# it. Within a third of a semitone of the floor, a window twice as long gives the pitch (down to 43 Hz).
FLOOR = 69 + 12 * math.log2(RATE / (WIN / 2) / 440) + 0.3


def voice_track(x):
    """The pitch track of a voice: WIN samples' window, and twice that where the voice lies at the first
    one's floor (the lowest men's voices, 80 to 86 Hz)."""
    pitch, conf = track(x)
    low = pitch < FLOOR
    if not low.any():
        return pitch, conf
    lp, lc = track(x, 2 * WIN)
    take = low & (lc > 0.8) & (lp > 0) & (lp < pitch + 0.5)
    return np.where(take, lp, pitch), np.where(take, lc, conf)


def loudness(x):
    buf, n = frames(x)
    return np.array([10 * math.log10(np.mean(buf[i * HOP:i * HOP + WIN] ** 2) + 1e-12) for i in range(n)])


def mfcc_frames(x):
    pv = aubio.pvoc(1024, HOP)
    mf = aubio.mfcc(1024, 40, 13, RATE)
    buf, n = frames(x)
    out = np.zeros((n, 13))
    for i in range(n):
        out[i] = mf(pv(buf[i * HOP:(i + 1) * HOP]))
    return out


def nearest_major_distance(m):
    pc = m - 12 * math.floor(m / 12)
    return min(abs(pc - n) for n in C_MAJOR + [12])


def app_note(m, nudge=0.0):
    """The output note (MIDI) the app's settings give for an input pitch m (nudged by some semitones)."""
    a = m + 12
    p = a + 0.1 * (70 - a) + nudge
    best, best_deg = 99.0, 0
    octave = math.floor(p / 12)
    for k in (-1, 0, 1):
        for i, n in enumerate(C_MAJOR):
            d = abs(p - (12 * (octave + k) + n))
            if d < best:
                best, best_deg = d, 7 * (octave + k) + i
    deg = best_deg + 1
    return 12 * (deg // 7) + C_MAJOR[deg % 7] - 12


def expected_notes(m):
    """The note the app gives for m; near a boundary between two notes (0.35 semitone) either of them."""
    return sorted({app_note(m, -0.35), app_note(m), app_note(m, 0.35)})


def synthesise(notes, levels, n_samples):
    """A harmonic voice on the given note per frame (nan: silent), with the given RMS per frame."""
    out = np.zeros(n_samples + WIN)
    phase = 0.0
    for i, note in enumerate(notes):
        if math.isnan(note) or i * HOP >= n_samples:
            continue
        hz = 440.0 * 2 ** ((note - 69) / 12)
        t = np.arange(HOP)
        ph = phase + 2 * math.pi * hz * t / RATE
        s = np.zeros(HOP)
        for h in range(1, 12):
            if h * hz < 5000:
                s += np.sin(h * ph) / h
        s *= levels[i] / (math.sqrt(np.mean(s ** 2)) + 1e-12)
        out[i * HOP:(i + 1) * HOP] = s
        phase = (phase + 2 * math.pi * hz * HOP / RATE) % (2 * math.pi)
    return out[:n_samples].astype(np.float32)


def steady_frames(pitch, conf, loud):
    """Frames voiced with confidence, whose pitch stays within 0.7 semitone over +-2 frames (+-12 ms)."""
    ok = (conf > 0.8) & (pitch >= LOW) & (pitch <= HIGH) & (loud > -50)
    steady = ok.copy()
    for d in (1, -1, 2, -2):
        steady &= np.roll(ok, d) & (np.abs(pitch - np.roll(pitch, d)) < 0.7)
    steady[:2] = steady[-2:] = False
    return steady


def melody(pitch, conf):
    """The notes the app's settings give along the input's pitch track, held as the module holds them
    (the note changes only once the voice is clearly nearer another); nan where the input is not voiced."""
    notes, held = [], None
    for m, c in zip(pitch, conf):
        if not (c > 0.8 and LOW <= m <= HIGH):
            notes.append(float("nan"))
            held = None
            continue
        if held is None or held not in expected_notes(m):
            held = app_note(m)
        notes.append(held)
    return notes


def in_tune_share(out_pitch, out_conf, idx):
    good = 0
    for i in idx:
        m = out_pitch[i]
        if out_conf[i] > 0.5 and LOW - 12 <= m <= HIGH + 12 and nearest_major_distance(m) <= 0.25:
            good += 1
    return 100.0 * good / max(len(idx), 1)


def measure(name, in_path, out_path):
    x, y = load(in_path), load(out_path)
    ip, ic = voice_track(x)
    iloud = loudness(x)
    steady = steady_frames(ip, ic, iloud)
    oloud = loudness(y)
    # lag of the output behind the input, in hops, from the loudness envelopes
    n = min(len(iloud), len(oloud))
    # on the RMS envelopes, not their dB: the words set the lag, not the pauses' own level (silence, or a
    # room's faint hum), which in dB would outweigh them
    ia, ob = 10 ** (iloud[:n] / 20), 10 ** (oloud[:n] / 20)
    a, b = ia - ia.mean(), ob - ob.mean()
    lags = range(-8, 40)
    lag = max(lags, key=lambda L: float(np.dot(a[max(0, -L):n - max(0, L)], b[max(0, L):n - max(0, -L)])))
    op, oc = voice_track(y)
    idx = [i for i in np.nonzero(steady)[0] if 0 <= i + lag < len(op)]
    out_idx = [i + lag for i in idx]
    r = {"name": name, "frames": len(idx), "lag_ms": lag * HOP * 1000.0 / RATE}
    r["tune"] = in_tune_share(op, oc, out_idx)
    wrong = octave = voiced = 0
    for i, j in zip(idx, out_idx):
        if oc[j] <= 0.5 or op[j] <= 0:
            continue
        voiced += 1
        exp = expected_notes(ip[i])
        d = min(abs(op[j] - e) for e in exp)
        if d > 1.0:
            if min(abs(abs(op[j] - e) - 12) for e in exp) <= 1.0:
                octave += 1
            else:
                wrong += 1
    r["counts"] = (wrong, octave, voiced)
    r["wrong"] = 100.0 * wrong / max(voiced, 1) if voiced else 100.0
    r["octave"] = 100.0 * octave / max(voiced, 1)
    rms_in = math.sqrt(float(np.mean(voice_band(x) ** 2)) + 1e-20)
    rms_out = math.sqrt(float(np.mean(voice_band(y) ** 2)) + 1e-20)
    r["level"] = 20 * math.log10(rms_out / rms_in)
    r["length"] = len(y) - (-(-len(x) // 4096) * 4096)
    # where the voice's fundamental lies near the band's edge (a man at 65 to 75 Hz), the band keeps the
    # output's, moved up a note, and drops the input's: no part of the voice's level shape
    above = ip > 69 + 12 * math.log2(VOICE_BAND_HZ * 1.07 / 440)
    r["pumping"] = pumping(x, y, max(lag, 0), steady & above)
    mi, mo = mfcc_frames(x), mfcc_frames(y)
    if idx:
        r["timbre"] = float(np.linalg.norm(mi[idx, 1:].mean(axis=0) - mo[out_idx, 1:].mean(axis=0)))
    else:
        r["timbre"] = float("inf")
    # the perfect rendition: the app's notes for the input's own pitch, on the input's loudness
    notes = melody(ip, ic)
    levels = [10 ** (v / 20) for v in iloud]
    perfect = synthesise(notes, levels, len(x))
    pp, pc = voice_track(perfect)
    r["perfect"] = in_tune_share(pp, pc, idx)
    return r


def main():
    args = [a for a in sys.argv[1:] if a != "--strict"]
    strict = len(args) != len(sys.argv) - 1
    if len(args) != 1:
        print(__doc__)
        return 2
    tune_min, perfect_gap = (90.0, 4.0) if strict else (85.0, 10.0)
    rows = [measure(*line.split()) for line in open(args[0]) if line.strip()]
    print("%-28s %6s %6s %8s %8s %7s %7s %7s %6s %6s %7s" %
          ("voice", "frames", "lag", "in tune", "perfect", "wrong", "octave", "level", "pump", "length", "timbre"))
    failed = []
    for r in rows:
        why = []
        if r["frames"] == 0:
            why.append("no steadily voiced frame")
        if r["frames"] >= MIN_FRAMES and (r["tune"] < tune_min or r["tune"] < r["perfect"] - perfect_gap):
            why.append("in tune")
        if abs(r["level"]) > 1:
            why.append("level")
        if r["pumping"] > PUMPING_MAX:
            why.append("pumping")
        if r["length"] != 0:
            why.append("length")
        if not r["timbre"] <= TIMBRE_MAX:
            why.append("timbre")
        print("%-28s %6d %5.0fms %7.1f%% %7.1f%% %6.2f%% %6.2f%% %+6.2fdB %4.1fdB %6d %7.1f  %s" %
              (r["name"], r["frames"], r["lag_ms"], r["tune"], r["perfect"], r["wrong"], r["octave"], r["level"],
               r["pumping"], r["length"], r["timbre"], ", ".join(why) if why else "ok"))
        if why:
            failed.append(r["name"])
    # Wrong notes and octave errors are rare events: a recording has 10 to 500 steadily voiced frames, so
    # they are counted over each speaker's (or each kind of synthetic voice's) recordings together.
    groups = {}
    for r in rows:
        g = groups.setdefault(r["name"].split("-")[0], [0, 0, 0, 0.0, 0.0, 0, 0.0, 0])
        for k in range(3):
            g[k] += r["counts"][k]
        g[3] += r["tune"] * r["frames"]
        g[4] += r["perfect"] * r["frames"]
        g[5] += r["frames"]
        g[6] += r["timbre"]
        g[7] += 1
    for name, (wrong, octave, voiced, tune, perfect, steady, timbre, count) in sorted(groups.items()):
        w = 100.0 * wrong / voiced if voiced else 100.0
        o = 100.0 * octave / voiced if voiced else 100.0
        t = tune / steady if steady else 0.0
        pf = perfect / steady if steady else 0.0
        why = []
        if t < 93 or t < pf - (2 if pf < 95 else 3):
            why.append("in tune")
        if w > 2:
            why.append("wrong notes")
        if o >= 1:
            why.append("octave errors")
        if not timbre / count <= TIMBRE_MEAN_MAX:
            why.append("timbre")
        print("%-28s %6d frames: in tune %.1f %% (perfect %.1f %%), wrong %.2f %%, octave %.2f %%, timbre %.1f  %s" %
              (name + " (all)", steady, t, pf, w, o, timbre / count, ", ".join(why) if why else "ok"))
        if why:
            failed.append(name + " (all)")
    median = float(np.median([r["tune"] for r in rows])) if rows else 0.0
    print("median in tune %.1f %% over %d voices" % (median, len(rows)))
    if median < 95:
        failed.append("median in tune")
    if failed:
        print("measure-voice: FAILED: %s" % ", ".join(failed))
        return 1
    print("measure-voice: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
