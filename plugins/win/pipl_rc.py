#!/usr/bin/env python3
"""Writes the description resources (PIPL 16000) of the two filter plug-ins
as windres source: corvalin64_pipl.rc and corvalin32_pipl.rc. The 64-bit
one also gets the terminology resource (AETE 16000) that its description
points to: the scripting event and its three parameters.

A description is a 16-bit leading word 1, a 32-bit version 0 and a 32-bit
property count, then the properties: vendor code, key, id and data length
(32 bits each), the data padded with zeros to a multiple of 4 bytes. Codes
and numbers are little-endian 32-bit values. Run it again after a change
and commit both outputs."""
import struct
import sys
from pathlib import Path


def code(s):
    return struct.pack('<I', int.from_bytes(s.encode('ascii'), 'big'))


def u32(v):
    return struct.pack('<I', v)


def pascal(s):
    b = s.encode('latin-1')
    return bytes([len(b)]) + b


def cstr(s):
    return s.encode('latin-1') + b'\0'


# Mode flags (one bit per image mode, as a 32-bit value).
MODES = {'bitmap': 0x8000, 'gray': 0x4000, 'indexed': 0x2000, 'rgb': 0x1000, 'cmyk': 0x0800, 'hsl': 0x0400,
         'hsb': 0x0200, 'multichannel': 0x0100, 'duotone': 0x0080, 'lab': 0x0040}


def modes(*names):
    return u32(sum(MODES[n] for n in names))


def fici(cases):
    return b''.join(bytes([4, 4, flags, 0]) for flags in cases)


ENABLE = ('in (PSHOP_ImageMode, RGBMode, GrayScaleMode,CMYKMode, HSLMode, HSBMode, MultichannelMode,'
          'DuotoneMode, LabMode, RGB48Mode, Gray16Mode) ||PSHOP_ImageDepth == 16 ||PSHOP_ImageDepth == 32')

PLUGIN64 = [
    ('kind', code('8BFM'), "kind '8BFM'"),
    ('name', pascal('Corvalin Pattern Loom...'), 'name "Corvalin Pattern Loom..."'),
    ('catg', pascal('Corvalin'), 'catg "Corvalin"'),
    ('vers', u32(4 << 16), 'vers 4.0'),
    ('cmpt', u32(18 * 65536) + cstr('Corvalin Pattern Loom'), 'cmpt 18, "Corvalin Pattern Loom"'),
    ('8664', cstr('PluginMain'), '8664 entry point "PluginMain"'),
    ('mode', modes('gray', 'rgb', 'cmyk', 'hsl', 'hsb', 'multichannel', 'duotone', 'lab'), 'mode'),
    ('enbl', cstr(ENABLE), 'enbl enable expression'),
    ('hstm', u32(0) + code('sdk1') + code('sdk1') + u32(16000) + cstr('d9543b0c-3c91-11d4-97bc-00b0d0204936'),
     'hstm terminology 16000'),
    ('ms32', u32(2000000) + u32(2000000), 'ms32 2000000 x 2000000'),
    ('flly', u32(1), 'flly filter layers'),
    # Flat, flat with selection, floating, editable transparency without and
    # with selection, protected transparency without and with selection.
    ('fici', fici([0x06, 0x0E, 0x0E, 0x06, 0x0E, 0x06, 0x0E]), 'fici seven filter cases'),
]

PLUGIN32 = [
    ('kind', code('8BFM'), "kind '8BFM'"),
    ('name', pascal('Corvalin Pattern Loom'), 'name "Corvalin Pattern Loom"'),
    ('catg', pascal('Corvalin'), 'catg "Corvalin"'),
    ('vers', bytes([0, 4, 0, 0]), 'vers 00 04 00 00'),
    ('mode', modes('rgb'), 'mode RGB'),
    ('wx86', cstr('CorvalinEntry'), 'wx86 entry point "CorvalinEntry"'),
]


def le16(v):
    return struct.pack('<H', v)


def pstr_aligned(s):
    """A length-prefixed string, padded with a zero byte to an even length."""
    b = pascal(s)
    return b + b'\0' * (len(b) % 2)


# Parameter flags of the terminology: bit 15 optional, bit 13 enumerated.
AETE_OPTIONAL = 0x8000
AETE_ENUMERATED = 0x2000


def aete(suite, event, params, enums):
    """The terminology: version 1.0, language and script 0, one suite with
    one event (no reply, no direct parameter) and its parameters, no classes
    or comparison operators, then the enumerations. Strings are padded to a
    word; numbers and codes are little-endian."""
    name, desc, suite_id = suite
    out = bytes([1, 0]) + le16(0) + le16(0) + le16(1)
    out += pascal(name) + pascal(desc)
    out += b'\0' * (len(out) % 2)
    out += code(suite_id) + le16(1) + le16(1) + le16(1)
    ev_name, ev_desc, ev_class, ev_id = event
    out += pascal(ev_name) + pascal(ev_desc)
    out += b'\0' * (len(out) % 2)
    out += code(ev_class) + code(ev_id)
    out += code('null') + pstr_aligned('') + le16(0)  # no reply
    out += code('null') + pstr_aligned('') + le16(0)  # no direct parameter
    out += le16(len(params))
    for p_name, key, typ, p_desc, flags in params:
        out += pstr_aligned(p_name) + code(key) + code(typ) + pstr_aligned(p_desc) + le16(flags)
    out += le16(0) + le16(0)  # classes, comparison operators
    out += le16(len(enums))
    for enum_id, items in enums:
        out += code(enum_id) + le16(len(items))
        for i_name, i_id, i_desc in items:
            out += pstr_aligned(i_name) + code(i_id) + pstr_aligned(i_desc)
    return out


TERMINOLOGY64 = aete(
    ('Corvalin', 'Corvalin plug-ins', 'sdk1'),
    ('Corvalin Pattern Loom', 'Corvalin filter plug-in', 'sdk1', 'sdk1'),
    [('amount', 'Amnt', '#Prc', 'dissolve amount', AETE_OPTIONAL),
     ('disposition', 'disP', 'mooD', 'dissolve disposition', AETE_OPTIONAL | AETE_ENUMERATED),
     ('ignore selection', 'ignS', 'bool', 'filter entire image', AETE_OPTIONAL)],
    [('mooD', [('clear', 'moD0', 'clear headed'), ('cool', 'moD1', 'got the blues'),
               ('hot', 'moD2', 'red-faced'), ('sick', 'moD3', 'green with envy')])])


def aete_rc(data):
    """The terminology as a resource: a leading word 1, then the data as
    16-bit words."""
    data = data + b'\0' * (len(data) % 2)
    ws = ['0x%04X' % struct.unpack('<H', data[i:i + 2])[0] for i in range(0, len(data), 2)]
    out = ['', '16000 AETE', 'BEGIN', '  // leading word, then the terminology (%d bytes)' % len(data), '  0x0001,']
    for j in range(0, len(ws), 10):
        out.append('  ' + ', '.join(ws[j:j + 10]) + (',' if j + 10 < len(ws) else ''))
    out += ['END', '']
    return '\n'.join(out)


def words(data):
    data = data + b'\0' * (-len(data) % 4)
    return ['0x%08XL' % struct.unpack('<I', data[i:i + 4])[0] for i in range(0, len(data), 4)]


def rc(title, props):
    out = ['// %s: the description resource the host reads (written by pipl_rc.py).' % title, '',
           '16000 PIPL', 'BEGIN', '  // leading word, version 0, %d properties' % len(props),
           '  0x0001, 0L, %dL,' % len(props)]
    for i, (key, data, comment) in enumerate(props):
        head = words(code('8BIM')) + words(code(key)) + ['0x00000000L', '0x%08XL' % len(data)]
        body = words(data)
        out.append('  // ' + comment)
        line = head + body
        for j in range(0, len(line), 6):
            chunk = ', '.join(line[j:j + 6])
            last = i == len(props) - 1 and j + 6 >= len(line)
            out.append('  ' + chunk + ('' if last else ','))
    out += ['END', '']
    return '\n'.join(out)


here = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
(here / 'corvalin64_pipl.rc').write_text(rc('Corvalin64', PLUGIN64) + aete_rc(TERMINOLOGY64))
(here / 'corvalin32_pipl.rc').write_text(rc('Corvalin', PLUGIN32))
