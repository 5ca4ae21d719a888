# What a note start writes into its lane, in numpy float32, operation by
# operation: reads the start's inputs as JSON (every float as its 32-bit
# pattern) from standard input and prints "field bits" lines, the bits of
# the float32 result.
import json
import sys

import numpy as np

F = np.float32


def f(bits):
    return np.uint32(bits).view(np.float32)


def bits(value):
    return int(np.float32(value).view(np.uint32))


def nearest_even(x):
    return int(np.rint(np.float32(x)))


def power_of_two(n):
    return np.uint32(((n + 127) << 23) & 0xFFFFFFFF).view(np.float32)


TABLE = [F(float('%.6g' % F(2.0 ** ((i - 510.5) / 1021.0)))) for i in range(1022)]
TABLE += [TABLE[1021], F(0.707107), F(0.707107)]


def table_exp2(x):
    n = nearest_even(x)
    u = F(F(x) - F(n)) * F(1021)
    k = nearest_even(F(u + F(510)))
    w = F(F(F(510.5) - F(k)) + u)
    k &= 1023
    v = F(TABLE[k] + F(F(TABLE[k + 1] - TABLE[k]) * w))
    return F(power_of_two(n) * v)


def sse_max(a, b):
    return a if a > b else b


def sse_min(a, b):
    return a if a < b else b


LOG2_5_PERCENT = F(F(1.4426950) * F(-2.9957323))


def coefficients(times, rate, sustain, moved=None):
    t = [F(x) for x in times]
    if moved is not None:
        offsets = [moved[0], F(0), moved[1], moved[1]]
        t = [sse_min(sse_max(F(t[i] + offsets[i]), F(0)), F(1)) for i in range(4)]
    ms = [F(F(F(x * x) * F(x * x)) * F(10000)) for x in t]
    per_ms = F(rate * F(0.001))
    step = F(F(1) / sse_max(F(ms[0] * per_ms), F(1)))
    return {
        'attackStep': step,
        'holdEnd': F(F(F(ms[1] * per_ms) * step) + F(1)),
        'decayMult': table_exp2(F(LOG2_5_PERCENT / sse_max(F(F(ms[2] * per_ms) - F(1)), F(1)))),
        'releaseMult': table_exp2(F(LOG2_5_PERCENT / sse_max(F(F(ms[3] * per_ms) - F(1)), F(1)))),
        'sustainLevel': F(sustain),
    }


def start_state(p, velocity, sensitivity):
    g = F(F(F(velocity - F(1)) * sensitivity) + F(1))
    return {'phase': F(0), 'stageMult': p['decayMult'], 'fallGain': F(1),
            'baseLevel': F(p['sustainLevel'] * g), 'fallSpan': F(F(F(1) - p['sustainLevel']) * g), 'level': F(1)}


def random_value(state):
    return F(F(np.int32(np.uint32(state).view(np.int32))) * f(0x3000009D))


def main():
    raw = json.load(sys.stdin)
    v = {key: (f(value) if isinstance(value, int) and key not in ('index', 'lane', 'reverse', 'randomState',
                                                                     'songTick', 'frames', 'trimStart',
                                                                     'trimLength', 'loopStart', 'loopLength',
                                                                     'loopOn', 'modCount', 'lfoCount')
                  else value) for key, value in raw.items()}
    index = raw['index']
    flag = [(index >> k) & 1 == 1 for k in range(8)]
    out = {}
    cells = {'Start': F(0), 'Pitch': F(0), 'Pan': F(0), 'Amp': F(1), 'AmpAtk': F(0), 'AmpDcy': F(0),
             'ModAtk0': F(0), 'ModDcy0': F(0), 'ModAtk1': F(0), 'ModDcy1': F(0)}
    sources = {'Velocity': v['velocitySource'], 'Random1': v['random1Before'], 'Random2': v['random2Before'],
               'Lfo0': v['lfo0Before'], 'Lfo1': v['lfo1Before']}

    if flag[2]:
        x = (raw['randomState'] * 0xC2A29A69 + 0xD3DC167E) & 0xFFFFFFFF
        sources['Random1'] = random_value(x)
        x = (x * 0xC2A29A69 + 0xD3DC167E) & 0xFFFFFFFF
        sources['Random2'] = random_value(x)
        out['random1'], out['random2'], out['randomState'] = sources['Random1'], sources['Random2'], x
    if flag[4]:
        for n in range(raw['lfoCount']):
            a = v['lfo%dPhase' % n]
            if raw['lfo%dSyncMode' % n] == 2 and raw['lfo%dCycleTicks' % n] != 0:
                a = F(a + F(F(raw['songTick'] % raw['lfo%dCycleTicks' % n]) * v['lfo%dCycleTicksInverse' % n]))
            a = F(a + F(0.75))
            fr = F(a - np.floor(a))
            if fr < 0:
                fr = F(fr + F(1))
            p = F(fr - F(0.5))
            b = F(F(abs(p) * F(4)) - F(1))
            c = v['lfo%dShapeDriveInverse' % n]
            d = F(c + c)
            e = sse_min(sse_max(F(-d), b), d)
            t = F(F(F(abs(e) * F(-0.25)) / c) + F(1))
            value = F(F(F(F(F(e * v['lfo%dShapeDrive' % n]) * t) - b) * v['lfo%dShapeMix' % n]) + b)
            out['lfoPhase%d' % n], out['lfo%d' % n] = p, value
            sources['Lfo%d' % n] = value

    # The matrix: one additive connection per destination.
    for source, destination, amount in raw['connections']:
        cells[destination] = F(cells[destination] + F(f(amount) * sources[source]))

    p = v['pitch']
    out['glideTarget'] = out['glideCurrent'] = p
    s = F(F(p + v['groupPitch']) + cells['Pitch'])
    out['voicePitch'] = s
    y = F(s * f(0x3DAAAAAB))
    n = nearest_even(y)
    fr = F(y - F(n))
    q = F(F(F(F(F(F(f(0x3D656042) * fr) + f(0x3E77CED9)) * fr) + f(0x3F316873)) * fr) + F(1))
    e2 = np.uint32((n * (1 << 23) + 0x3F800000) & 0xFFFFFFFF).view(np.float32)
    r = F(e2 * q)

    out['triggerAmp'], out['triggerPan'] = v['gain'], v['pan']
    b = F(F(v['pan'] + v['groupPan']) + cells['Pan'])
    b = sse_min(sse_max(b, F(-1)), F(1))
    g = F(F(v['gain'] * v['groupGain']) * cells['Amp'])
    third = f(0x3EAAAAAB)
    out['gainLeft'] = F(F(F(b + F(3)) * g) * F(third - F(b * third)))
    out['gainRight'] = F(F(F(F(3) - b) * g) * F(F(b * third) + third))

    a, m = raw['trimStart'], raw['trimLength']
    reverse = raw['reverse'] == 1
    if flag[5]:
        z = F(raw['frames'] - 1)
        w = F(F(m) + F(-1))
        d = F(cells['Start'] * w)
        a1 = F(a)
        last = F(w + a1)
        first, end = a1, last
        if reverse:
            end = sse_min(sse_max(F(last - d), F(0)), z)
        else:
            first = sse_min(sse_max(F(d + a1), F(0)), z)
    else:
        first, end = F(a), F(a + m - 1)
    out['rangeFirst'], out['rangeLast'] = first, end
    step = F(F(v['rate'] * (F(-r) if reverse else r)) * v['rateScale'])
    out['increment'] = step
    out['position'] = end if reverse else first
    out['sampleRate'] = v['rate']

    loop_start, loop_length = F(raw['loopStart']), F(raw['loopLength'])
    out['loopLengthBase'] = out['loopLength'] = loop_length
    out['loopStart'] = loop_start
    out['loopEnd'] = F(F(loop_start + F(-1)) + loop_length)
    out['fadeOutSpan'] = F(v['fadeOut'] + F(1))
    out['fadeOutRate'] = F(F(1) / F(v['fadeOut'] + F(1)))
    out['crossfadeSpan'] = F(v['xfade'] + F(1))
    out['crossfadeRate'] = F(F(1) / F(v['xfade'] + F(1)))

    times = [v['ampTime%d' % i] for i in range(4)]
    if flag[1]:
        moved = (cells['AmpAtk'], cells['AmpDcy']) if flag[6] else None
        params = coefficients(times, v['ampRate'], v['ampSustain'], moved)
    else:
        params = {key: v['gate' + key[0].upper() + key[1:]] for key in
                  ('attackStep', 'holdEnd', 'decayMult', 'releaseMult', 'sustainLevel')}
    for key, value in params.items():
        out['amp.' + key] = value
    for key, value in start_state(params, v['velocity'], v['ampVelocity']).items():
        out['ampEnv.' + key] = value

    if flag[3]:
        for e in range(raw['modCount']):
            out['modSource%d' % e] = F(0)
            moved = (cells['ModAtk%d' % e], cells['ModDcy%d' % e]) if flag[7] else None
            params = coefficients([v['mod%dTime%d' % (e, i)] for i in range(4)], v['modRate'],
                                  v['mod%dSustain' % e], moved)
            for key, value in params.items():
                out['mod%d.%s' % (e, key)] = value
            for key, value in start_state(params, v['velocity'], v['mod%dVelocity' % e]).items():
                out['modEnv%d.%s' % (e, key)] = value

    for key in sorted(out):
        value = out[key]
        print(key, value if key == 'randomState' else bits(value))


main()
