#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzing harnesses (fuzz/corpus/<harness>/): small, realistic
inputs of each reader. Python's standard library only; the FLAC and MPEG seeds come from the flac
and lame tools when they are installed (otherwise the committed files stay as they are).
Run from anywhere: python3 fuzz/corpus/make_seeds.py"""

import io
import math
import os
import shutil
import struct
import subprocess
import tempfile
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def put(harness, name, data):
    folder = os.path.join(HERE, harness)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- XML ------------------------------------------------------------------------------------

SETTINGS = """<?xml version="1.0" encoding="utf-8"?>
<settings version="3" name="Default &amp; more">
\t<band index="0" frequency="440.5" gain="-6.02" enabled="1"/>
\t<band index="1" frequency="2000" gain="3"><label>Low &lt;mid&gt; &#233;l&#x00e8;ve</label></band>
\t<!-- a comment -->
\t<notes><![CDATA[raw <text> & more]]></notes>
\t<empty></empty>
\t<text>  several   words
\t on two lines </text>
</settings>
"""
PRESET = """<?xml version="1.0" encoding="windows-1252"?>
<preset Name="Caf\xe9" Author='x' unquoted=value><Parameter id="Depth" value="0.75"/></preset>
""".encode("cp1252")
UTF16 = '<?xml version="1.0" encoding="utf-16"?>\n<state a="\u00e9\u4e2d\U0001f600">text \u20ac</state>\n'
PROCESSING = "<?xml version='1.0'?><!DOCTYPE x><?pi data?><root><a/><b x='1' y=\"2\" x='3'>t</b></root>"
COMPACT = '<?xml version="1.0" encoding="utf-8"?><root><item id="1">one</item><item id="2"/></root>'

put("xml_load", "settings.xml", SETTINGS)
put("xml_load", "preset-cp1252.xml", PRESET)
put("xml_load", "state-utf16.xml", b"\xff\xfe" + UTF16.encode("utf-16-le"))
put("xml_load", "processing.xml", PROCESSING)

BANK = '<?xml version="1.0" encoding="utf-8"?>\n<PresetBank version="7.06">\n' + "".join(
    f'\t<Preset{p:04d} name="Ring &amp; Bell &lt;{p}&gt;" author="Factory" index="{p}">\n'
    f'\t\t<Data>{"0123456789ABCDEF" * (p + 1)}</Data>\n\t\t<Parameters>\n'
    + "".join(f'\t\t\t<P{i:02d} id="band{i}.gain" value="0.{i * 37 % 1000:03d}" min="0" max="1"/>\n' for i in range(12))
    + f'\t\t</Parameters>\n\t</Preset{p:04d}>\n' for p in range(3)) + "</PresetBank>\n"

put("xml_whole_input", "settings.xml", SETTINGS)
put("xml_whole_input", "processing.xml", PROCESSING)
put("xml_whole_input", "compact.xml", COMPACT)
put("xml_whole_input", "bank.xml", BANK)

put("xml_document", "plain.xml", SETTINGS)
put("xml_document", "compressed.xmlz", zlib.compress(COMPACT.encode(), 9))
put("xml_document", "compressed-settings.xmlz", zlib.compress(SETTINGS.encode(), 9))

for selector, name in ((0, "indented-utf8"), (1, "compact-utf8"), (2, "compressed-utf8"), (4, "indented-utf16")):
    put("xml_round_trip", name + ".xml", bytes([selector]) + SETTINGS.encode())
put("xml_round_trip", "preset.xml", bytes([1]) + PRESET)
put("xml_round_trip", "processing.xml", bytes([5]) + PROCESSING.encode())

# ---- Values ---------------------------------------------------------------------------------

for i, text in enumerate(["50%", "-6 dB", "silence", "440 Hz", "1.2 kHz", "C", "50.0% L", "25.0% R", "250 ms",
                          "Normal", "Medium", "C#5", "90\u00b0", "75% Sine, 25% Harmonics", "-1.5e-3", "12"]):
    put("value_text", "text%02d.txt" % i, text)

DEFINITIONS = [
    '<value id="gain" min="0" max="2" default="1" value="0.5" inc="0.01" maxinc="0.1" format="{0.2} dB"/>',
    '<value id="frequency" min="20" max="20000" default="440" format="{0} Hz" step="10"/>',
    '<value id="priority" default="High" value="Lowest"/>',
    '<value id="order" default="1" value="2"/>',
    '<value id="step" min="-1" max="1" step="0.25" value="0.3" format="{+0.2}"/>',
]
for i, text in enumerate(DEFINITIONS):
    put("value_definitions", "definition%d.xml" % i, text)

NUMBERS = ["12.5", "-3e-7 dB", "2024-03-07 09:05:00", "1999-12-31 23:59:59.999", "C#5", "640,480", "1.5;-2",
           "FF7a", "-9223372036854775808", "1e308", "0.1", "{0.2} Hz\x00440", "{+0;.1} dB\x00-6.5",
           "{0:04}\x0012", "75% Sine, 25% Harmonics"]
for i, text in enumerate(NUMBERS):
    put("number_text", "number%02d.txt" % i, text)

# ---- Streams and codecs ------------------------------------------------------------------------

TEXT = "First line\r\nSecond line \u00e9\u00e8\u20ac\nThird\x00after zero\n"
put("zlib_stream", "text.z", bytes([3]) + zlib.compress(TEXT.encode() * 8, 9))
put("zlib_stream", "stored.z", bytes([200]) + zlib.compress(bytes(range(256)), 0))
put("zlib_stream", "settings.z", bytes([0]) + zlib.compress(SETTINGS.encode(), 6))

put("text_codecs", "utf8.txt", bytes([1]) + TEXT.encode())
put("text_codecs", "utf16.txt", bytes([2]) + b"\xff\xfe" + TEXT.encode("utf-16-le"))
put("text_codecs", "ascii.txt", bytes([0]) + b"plain ascii\nline \xe9\n")
put("text_codecs", "table.txt", bytes([5]) + "Caf\u00e9 \u00e0 la cr\u00e8me\n".encode("cp1252"))

put("utf8_round_trip", "mixed.txt", "a\u00e9\u4e2d\U0001f600z".encode())
put("utf8_round_trip", "broken.txt", b"\xc3\x28 \xe2\x82 \xed\xa0\x80 \xf4\x90\x80\x80 \xc0\xaf \xff")
put("utf8_round_trip", "units.bin", "\ud800x".encode("utf-16-le", "surrogatepass") + "\udc00\U0001f600".encode(
    "utf-16-le", "surrogatepass"))

payload = bytes((i * 37) & 0xFF for i in range(300))
put("hex_binary", "plain.hex", bytes([16]) + payload.hex().upper().encode())
put("hex_binary", "plain-lower.hex", bytes([2]) + payload[:40].hex().encode())
put("hex_binary", "compressed.hex", bytes([17]) + zlib.compress(payload, 9).hex().upper().encode())


# ---- Rich text ------------------------------------------------------------------------------

put("stml_markup", "paragraphs.stml",
    "<b>Bold</b> and <i>italic</i> <cred>red</cred> <alpha value=128>faint</alpha> <ci>inverse</ci>"
    "<center>centred<p singleline=1 fill=102030FF>one line&#10;cut<right>right <img icon=bullet1> end")
put("stml_markup", "tables.stml",
    "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX padding=3>{0}</td>"
    "<td valign=center autosize=1><p><b>{1}</b><p>{2}</td></tr>"
    "<tr border=1 cellspaces=4><td width=30% border=2 fill=C08040>a</td><td>b</td><td invert=1>c</td></tr>"
    "<li>first</li><li size=1>second<li size=3>nested</li></li>")
put("stml_markup", "objects.stml",
    "text<hline size=2 color=red>after<rectangle width=50% height=8 color=FF0000 bordercolor=00FF00FF>"
    "<indicator width=100 height=6 value=0.25 min=0 max=1 middle=0.5 color=FFFF0000>"
    "<img id=key number=0 align=right valign=bottom><img bitmap=question>")
put("stml_markup", "tagsets.stml",
    "<tagset name=warn><b><cred></tagset><tagset name=loop><loop><warn></tagset>"
    "<warn>Attention</warn> plain <loop>x</loop><tr><tr><td>lost</td></tr></tr>")


def resource_library(entries, compress_index=True):
    """entries: (id, bytes, compressed)"""
    data = b""
    items = []
    for ident, raw, compressed in entries:
        body = zlib.compress(raw, 9) if compressed else raw
        items.append('<resource id="%s" offset="%d" size="%d"%s/>' %
                     (ident, len(data), len(body), ' compressed="1"' if compressed else ""))
        data += body
    index = ('<?xml version="1.0" encoding="utf-8"?><library><resources>%s</resources></library>' %
             "".join(items)).encode()
    if compress_index:
        index = zlib.compress(index, 9)
    return struct.pack("<III", 0, len(index), len(data)) + index + data


put("resource_library", "two-entries.res",
    resource_library([("Knob.png", bytes(range(64)), False), ("Panel.png", b"panel" * 40, True)]))
put("resource_library", "plain-index.res", resource_library([("Text", TEXT.encode(), False)], compress_index=False))

# ---- Audio files --------------------------------------------------------------------------------

RATE = 8000
tone = [math.sin(2 * math.pi * 440 * i / RATE) * 0.5 for i in range(200)]


def wav_pcm16(channels):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(v * 32767)) * channels for v in tone))
    return out.getvalue()


def wav_float():
    data = b"".join(struct.pack("<f", v) for v in tone)
    fmt = struct.pack("<HHIIHH", 3, 1, RATE, RATE * 4, 4, 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def aiff_pcm16():
    data = b"".join(struct.pack(">h", int(v * 32767)) for v in tone)
    # 80-bit extended sample rate: 8000 = 1.953125 * 2^12
    exponent = 16383 + 12
    mantissa = int(8000 / 2 ** 12 * 2 ** 63)
    rate = struct.pack(">HQ", exponent, mantissa)
    comm = struct.pack(">hIh", 1, len(tone), 16) + rate
    ssnd = struct.pack(">II", 0, 0) + data
    body = b"AIFF" + b"COMM" + struct.pack(">I", len(comm)) + comm + b"SSND" + struct.pack(">I", len(ssnd)) + ssnd
    return b"FORM" + struct.pack(">I", len(body)) + body


def naf():
    header = bytearray(60)
    header[0:4] = b"NAF1"
    struct.pack_into("<iiif", header, 36, RATE, 1, len(tone), 1.0)
    return bytes(header) + b"".join(struct.pack("<i", int(v * 2147483647)) for v in tone)


put("audio_files", "pcm16-mono.wav", wav_pcm16(1))
put("audio_files", "pcm16-stereo.wav", wav_pcm16(2))
put("audio_files", "float.wav", wav_float())
put("audio_files", "pcm16.aiff", aiff_pcm16())
put("audio_files", "tone.naf", naf())
with tempfile.TemporaryDirectory() as tmp:
    src = os.path.join(tmp, "tone.wav")
    with open(src, "wb") as f:
        f.write(wav_pcm16(1))
    if shutil.which("flac"):
        subprocess.run(["flac", "-s", "-f", "-8", "-o", os.path.join(tmp, "tone.flac"), src], check=True)
        put("audio_files", "tone.flac", open(os.path.join(tmp, "tone.flac"), "rb").read())
    if shutil.which("lame"):
        subprocess.run(["lame", "--quiet", "-b", "32", "--resample", "8", src, os.path.join(tmp, "tone.mp3")],
                       check=True)
        put("audio_files", "tone.mp3", open(os.path.join(tmp, "tone.mp3"), "rb").read())

# ---- Editors --------------------------------------------------------------------------------------

ENVELOPE = """<Envelope DrawingMode="1" SnapToGridX="1">
<Point x="0" y="0" Flags="13"/>
<Point x="0.25" y="1" c="0.5" Type="Mode 3" Flags="12"/>
<Point x="0.5" y="0.4" c="-0.3" cx="0.2" Type="Free 1" SmoothingType="Mode 2" SmoothX1="0.05" Flags="8" SmoothX2="0.1"/>
<Point x="0.75" y="0.6" c="0.7" Type="Sines" Flags="12"/>
<Point x="1" y="0" Flags="15"/>
</Envelope>"""
ADSR = ('<ADSR Attack="0.01" Release="0.3" Delay="0.002" Hold="0.05" Decay="0.2" AttackShape="0.3" '
        'DecayShape="-0.5" ReleaseShape="0.1" Sustain="0.6" Smoothing="0.1"/>')
ADSR_CUSTOM = ('<ADSR Attack="0.02" Release="0.5" CustomShape="1"><EnvelopeAttack><Point x="0" y="0" Flags="15"/>'
               '<Point x="1" y="1" c="0.4" Flags="15"/></EnvelopeAttack><EnvelopeRelease><Point x="0" y="1" Flags="15"/>'
               '<Point x="1" y="0" Type="Smooth 1" Flags="15"/></EnvelopeRelease></ADSR>')
put("envelope_xml", "envelope.xml", ENVELOPE)
put("envelope_xml", "adsr.xml", ADSR)
put("envelope_xml", "adsr-custom.xml", ADSR_CUSTOM)

custom = b"".join(struct.pack("<f", math.sin(2 * math.pi * i / 8192)) for i in range(8192))
GENERATOR = """<Generator Mode="Normal" value="5.25" Smoothness="0.1" EnvelopeDepth="0.3" CurrentPresetIndex="2">
%s
<Step StepItemCount="4" StepDepth="0.5" StepBaseLowest="0" Item0="0.1" Item1="-0.5" Item2="1" Item3="0.25" Types1="2" Types3="1"/>
<Operations Phase="0.25" Skew="0.1" FullSkew="-0.2" Halve="0.5" Harmonic2="0.3" HarmonicPhase3="0.5" TransformEnable="1">
<Transform><Point x="0" y="0" Flags="15"/><Point x="1" y="1" c="0.2" Flags="15"/></Transform>
</Operations>
</Generator>""" % ENVELOPE
HARMONICS = ('<Generator Mode="Harmonics"><Harmonics Count="4" X0="1" Y0="1" X1="2" Y1="0.5" X2="3" Y2="0.25">'
             '<X3 value="5"/><Y3 value="0.1"/></Harmonics></Generator>')
CUSTOM = ('<Generator Mode="Normal" value="2"><CustomSample Depth="0.8">%s</CustomSample></Generator>' %
          zlib.compress(custom, 9).hex().upper())
put("signal_generator_xml", "normal.xml", GENERATOR)
put("signal_generator_xml", "harmonics.xml", HARMONICS)
put("signal_generator_xml", "custom-sample.xml", CUSTOM)

# ---- Setup payload ------------------------------------------------------------------------------

import bz2
import hashlib


def large_resource_library(files, flags):
    """files: (name, bytes). Entries back to back, then the index and the 28-byte tail."""
    def pack(data, bit):
        if not flags & bit:
            return data
        return bz2.compress(data, 9) if flags & 4 else zlib.compress(data, 9)
    stored = b""
    items = []
    for name, raw in files:
        items.append('\t<file name="%s" filestart="%d" filesize="%d"/>\n' % (name, len(stored), len(raw)))
        stored += pack(raw, 1)
    index = ('<?xml version="1.0" encoding="UTF-8"?>\n<install title="Seed">\n%s</install>\n' %
             "".join(items)).encode()
    packed = pack(index, 2)
    return stored + packed + hashlib.md5(index).digest() + struct.pack("<QI", len(packed), flags)


def with_payload(program, library):
    return program + library + b"NSFXNSFX" + struct.pack("<Q", len(library))


SETUP_FILES = [("readme.txt", b"Read me first.\r\n" * 4), ("empty.dat", b""), ("plugin.dll", bytes(range(256)) * 8)]
put("setup_payload", "bzip2.lib", large_resource_library(SETUP_FILES, 7))
put("setup_payload", "plain.lib", large_resource_library(SETUP_FILES, 0))
put("setup_payload", "zlib.lib", large_resource_library(SETUP_FILES, 3))
put("setup_payload", "program.exe", with_payload(b"MZ" + bytes(62), large_resource_library(SETUP_FILES[:2], 7)))
put("update_index", "index.xml",
    '<?xml version="1.0" encoding="utf-8"?>\n<index>'
    '<update name="Fix" time="2024-03-08 10:00:00" size="10000" filename="dl/fix.lib">Line one\nline two</update>'
    '<update name="Extra" package="1" time="2024-02-01 00:00:00" size="10737418240" filename="extra.lib" restart="1"/>'
    '<update name="Installed" package="1" time="2023-01-01 10:00:00" size="5" filename="old.lib"/>'
    '<note/></index>')

put("bzip2_stream", "text.bz2", bytes([3]) + bz2.compress(TEXT.encode(), 9))
put("bzip2_stream", "runs.bz2", bytes([200]) + bz2.compress(b"a" * 5000 + bytes(range(256)), 1))
put("bzip2_stream", "empty.bz2", bytes([0]) + bz2.compress(b""))

# ---- Images -------------------------------------------------------------------------------------


def png(width, height, colour_type, depth, rows, palette=None, trns=None):
    """rows: the raw bytes of each row (no filter byte)."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", palette)
    if trns:
        out += chunk(b"tRNS", trns)
    out += chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + row for row in rows), 9))
    return out + chunk(b"IEND", b"")


def tga(width, height, depth, pixels, run_length=False, colour_map=None, descriptor=0x20):
    """pixels: the pixel data as stored (raw elements or run-length packets)."""
    mapped = colour_map is not None
    kind = (1 if mapped else (3 if depth == 8 else 2)) | (8 if run_length else 0)
    header = struct.pack("<BBBHHBHHHHBB", 0, 1 if mapped else 0, kind, 0, len(colour_map) // 3 if mapped else 0,
                         24 if mapped else 0, 0, 0, width, height, 8 if mapped else depth, descriptor)
    return header + (colour_map or b"") + pixels


def alpha_mask(width, height, sectors):
    """sectors: one value (uniform) or 256 bytes per 16 x 16 sector, row by row."""
    out = struct.pack("<ii", width, height) + bytes(12)
    for s in sectors:
        out += struct.pack("<ii", 0, s) if isinstance(s, int) else struct.pack("<i", 1) + s
    return out + b"MASK"


put("images", "rgba.png", png(3, 2, 6, 8, [bytes([200, 100, 50, 255, 0, 0, 0, 128, 9, 9, 9, 0])] * 2))
put("images", "grey1.png", png(9, 2, 0, 1, [b"\xa5\x80", b"\x5a\x00"]))
put("images", "palette.png", png(2, 2, 3, 8, [b"\x00\x01", b"\x02\x00"], palette=b"\xff\x00\x00\x00\xff\x00\x00\x00\xff",
                                 trns=b"\x80"))
put("images", "true24.tga", tga(2, 2, 24, bytes([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]), descriptor=0))
put("images", "true32rle.tga", tga(3, 2, 32, bytes([0x83, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12]), True))
put("images", "grey8.tga", tga(2, 1, 8, b"\x10\x90"))
put("images", "mapped.tga", tga(2, 2, 8, bytes([0, 1, 1, 0]), colour_map=b"\x00\x00\xff\x00\xff\x00"))
put("images", "mask.nmask", alpha_mask(32, 16, [0, bytes(range(256))]))

# ---- Styles -------------------------------------------------------------------------------------


def tiny_truetype():
    """A TrueType font of two glyphs (an empty .notdef and a square for every printable ASCII character):
    the least that FreeType reads as a scalable face."""
    def table_checksum(data):
        data += b"\0" * (-len(data) % 4)
        return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF
    square = struct.pack(">hhhhh", 1, 100, 0, 500, 700) + struct.pack(">HH", 3, 0) + bytes([1, 1, 1, 1]) + \
        struct.pack(">hhhh", 100, 400, 0, -400) + struct.pack(">hhhh", 0, 700, 0, -700)
    glyf = square + b"\0" * (-len(square) % 2)
    loca = struct.pack(">HHH", 0, 0, len(glyf) // 2)
    segments = [(0x20, 0x7E, (1 - 0x20) & 0xFFFF), (0xFFFF, 0xFFFF, 1)]
    seg2 = len(segments) * 2
    cmap4 = struct.pack(">HHH", 4, 16 + 8 * len(segments), 0) + struct.pack(">HHHH", seg2, 4, 1, 0)
    cmap4 += b"".join(struct.pack(">H", s[1]) for s in segments) + b"\0\0"
    cmap4 += b"".join(struct.pack(">H", s[0]) for s in segments)
    cmap4 += b"".join(struct.pack(">H", s[2]) for s in segments) + b"\0\0" * len(segments)
    tables = {
        b"cmap": struct.pack(">HHHHI", 0, 1, 3, 1, 12) + cmap4,
        b"glyf": glyf,
        b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0, 1000, 0, 0, 0, 0, 600, 700,
                             0, 8, 2, 0, 0),
        b"hhea": struct.pack(">Ihhh" + "H" + "hhhhhhhhhhhH", 0x10000, 800, -200, 0, 600, 0, 0, 600, 1, 0, 0, 0, 0,
                             0, 0, 0, 2),
        b"hmtx": struct.pack(">HhHh", 600, 0, 600, 100),
        b"loca": loca,
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x10000, 2, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
    }
    count = len(tables)
    out = struct.pack(">IHHHH", 0x10000, count, 64, 2, count * 16 - 64)
    offset = 12 + 16 * count
    body = b""
    for tag in sorted(tables):
        data = tables[tag]
        out += tag + struct.pack(">III", table_checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


def solid_tga(size, colour):
    width, height = (int(v) for v in size.split("x"))
    rgba = colour.lstrip("#")
    rgba += "FF" if len(rgba) == 6 else ""
    r, g, b, a = (int(rgba[i:i + 2], 16) for i in (0, 2, 4, 6))
    return tga(width, height, 32, bytes([b, g, r, a]) * (width * height))


def style_library(definition):
    """A style library of the style tools' definition, its pictures solid colours and its fonts the tiny
    TrueType face (the style tools draw pictures with ImageMagick and take the DejaVu fonts)."""
    import importlib.util
    tool = os.path.join(HERE, "..", "..", "styles", "tools", "make_style_libraries.py")
    spec = importlib.util.spec_from_file_location("make_style_libraries", tool)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    module.picture = lambda size, colour, magick, cache: solid_tga(size, colour)
    with tempfile.TemporaryDirectory() as folder:
        module.FONT_FOLDER = folder
        for name in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(tiny_truetype())
        return module.build(os.path.join(HERE, "..", "..", "styles", "tests", "data", definition), {})


put("style_files", "textured.sel", bytes([0]) + style_library("TexturedTest.xml"))
put("style_files", "base.sel", bytes([1]) + style_library("Minimal.xml"))
put("style_files", "style-cfg.sel", bytes([2]) + b'<?xml version="1.0" encoding="utf-8"?>\n<StyleConfiguration Style="Blue" '
    b'maincolor0="506B87FF" maincolor1="0A09E8FF" maincolor2="EDA50BDC" maincolor3="1277E3A6" ResizeX="1.25" '
    b'ResizeY="0.8"/>')
put("style_files", "font.sel", bytes([3]) + tiny_truetype())

# ---- Control trees and window states --------------------------------------------------------------

put("control_definitions", "controls.xml",
    '<window><static id="title" text="Title" align="center"/><button id="ok" text="OK" default="1"/>'
    '<checkbox id="check" text="Check" check="1"/><tracker id="depth" min="0" max="1" value="0.5"/>'
    '<knob id="mix"/><edit id="name" text="text" maxlength="20"/>'
    '<listbox id="list"><item text="one"/><item text="two" selected="1"/></listbox>'
    '<tabset id="tabs" selected="1"><tab text="A"/><tab text="B"/></tabset>'
    '<treecontrol><item text="top"><item text="x"/></item></treecontrol>'
    '<menubar><item text="File"><item text="Open"/></item></menubar>'
    '<coloreditor color="11223344"/><scrollbar id="bar"/></window>'
    '\0<?xml version="1.0" encoding="utf-8"?>\n<ControlState x="10" y="20" width="300" height="200" '
    'collapsed="0" maximized="0"><tabs selected="0"/><list selected="1"/></ControlState>')
put("control_definitions", "layouts.xml",
    '<window><layoutgrid columns="2"><static text="a"/><static text="b"/></layoutgrid>'
    '<splitter><panel/><panel/></splitter></window>')

# ---- Plug-in configuration ----------------------------------------------------------------------

DEFAULTS = zlib.compress(open(os.path.join(HERE, "..", "..", "product", "presets", "Demo.xml"), "rb").read(), 9)
put("plugin_configuration", "both.xml",
    '<?xml version="1.0" encoding="utf-8"?>\n<Configuration EditorMode="Knobs" DefaultSizeQuindrel="900,600" '
    'AutomationCompatibilityMode="0" DefaultBandCount="4"><DefaultSettings>%s</DefaultSettings></Configuration>'
    '\0<?xml version="1.0" encoding="utf-8"?>\n<Configuration Surround="1" ConfirmationEnabled="0" TabletMode="1" '
    'OnlinePresetExchange="1"/>' % DEFAULTS.hex().upper())

# ---- Clipboard formats --------------------------------------------------------------------------

put("clipboard_formats", "eqband.xml",
    '<?xml version="1.0" encoding="utf-8"?>\n<EqBand x="2.25" y="-9.5" enabled="1" q="0.25" type="High pass" '
    'Order="3" Harmonics.Depth="0.5" Harmonics.MaxCount="5" Harmonics.Semitones="7" Harmonics.Linear="1" L="1" '
    'R="0"><Harmonics Item0="1" Item4="0"/></EqBand>')
put("clipboard_formats", "color.xml", '<?xml version="1.0" encoding="utf-8"?>\n<NColor>11223344</NColor>')
put("clipboard_formats", "text.txt", "Some text \u00e9\u4e2d".encode("utf-16-le"))
put("clipboard_formats", "eqband.z", zlib.compress(b'<EqBand x="1.5" y="3" type="Peak" Order="2"/>', 9))

# ---- Active presets -----------------------------------------------------------------------------

DEMO = open(os.path.join(HERE, "..", "..", "product", "presets", "Demo.xml"), "rb").read()
put("active_presets", "Quindrelpresets.active",
    '<?xml version="1.0" encoding="utf-8"?>\n<ActivePresets><preset Name="Demo">%s</preset>'
    '<preset Name="Plain">%s</preset><preset Name="Broken">3C3F786D6CZZ</preset><other/></ActivePresets>' %
    (zlib.compress(DEMO, 9).hex().upper(), DEMO.hex().upper()))

# ---- HTTP replies -------------------------------------------------------------------------------

put("http_replies", "get.http", b"\x00HTTP/1.0 200 OK\r\nContent-Length: 5\r\nServer: seed\r\n\r\nhello")
put("http_replies", "redirect.http", b"\x00HTTP/1.0 302 Found\r\nLocation: /next.php?x=1\r\n\r\n"
    b"\x00HTTP/1.1 200 OK\nContent-length: 4\n\nbody")
put("http_replies", "post.http", b"\x01HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<h1>none</h1>")
put("http_replies", "update-check.http", b"\x02HTTP/1.0 200 OK\r\n\r\nOK\r\n7.07\r\n")
put("http_replies", "web-form.http", b"\x03HTTP/1.0 500 Error\r\n\r\nThe message was refused.")

# ---- Downloader ---------------------------------------------------------------------------------

PART = b"MZ-part|"
index = ('<index Size="%d"><Directory>docs</Directory><File ID="s1" md5="%s">Setup.exe<Part md5="%s">0</Part>'
         '<Part md5="%s">1</Part></File></index>' % (2 * len(PART), hashlib.md5(PART * 2).hexdigest().upper(),
                                                     hashlib.md5(PART).hexdigest(), hashlib.md5(PART).hexdigest()))
put("downloader", "fetch.dl", index.encode() + b"\0\0" + PART)
state = index.replace('<File ID="s1"', '<File ID="s1" NextPartIndex="1" NextPartSize="%d"' % len(PART))
put("downloader", "resume.dl", zlib.compress(b"<index/>", 9) + b"\0" + state.encode() + b"\0" + PART)

# ---- Update package contents --------------------------------------------------------------------

put("update_package", "update.pkg",
    "<update name='U1' time='2024-03-07 09:05:01' showinfo='&lt;b&gt;Done&lt;/b&gt;' restart='1' "
    "execute='tools/run.exe'/>\0<install name='P'><files removelastfilefrompath='1'>"
    "<file name='new.txt' op='create' filestart='0' filesize='5'/><copy enabled='1' currentpath='evil'/></files>"
    "<files><dir name='d' op='create'><file name='x.txt' op='create' filestart='5' filesize='3'/></dir></files>"
    "</install>\0freshxyz")
put("update_package", "package.pkg",
    "<package name='P' package='1'/>\0<install name='P'><files><file name='extra.bin' op='create' filestart='0' "
    "filesize='3'/><file name='old.txt' op='delete'/></files></install>\0xyz")

# ---- Setup definition, state and remembered folders -----------------------------------------------

put("setup_definition", "wizard.setup",
    '<install name="Product" installationname="Product 7" updateaddress="http://updates.example.org/">'
    '<configuration id="full" name="Full">Everything</configuration>'
    '<configuration id="lite" name="Lite" setup="1" x64="1">Less</configuration>'
    '<directory id="vst" name="VST folder" default="{temp}/vst" StoreSystemDefaults="1">Plug-ins.</directory>'
    '<directory id="app" name="Program" default="{temp}/app">Program files.</directory>'
    '<files name="Plug-in" destination="vst" enabled="1"><file name="Product.dll" filestart="0" filesize="0"/>'
    '<copy destination="app" enabled="1"/></files><files name="Manual" required="0" destination="app"/>'
    '<info><text>Welcome &lt;b&gt;here&lt;/b&gt;.</text><execute file="readme.txt"/></info>'
    '<executeupdate enabled="1"/></install>'
    '\0<install name="Product" time="2024-03-07 09:05:00" mainpath="/tmp/qd-seed"><files name="Main" enabled="1" '
    'currentpath="/tmp/qd-seed/app/old.exe"><file name="old.txt" op="create" filestart="0" filesize="1"/></files>'
    '</install>'
    '\0<?xml version="1.0" encoding="utf-8"?>\n<DefaultPaths><directory id="vst" Path="/tmp/qd-seed/vst"/>'
    '<directory id="vst64" Path="/tmp/qd-seed/vst64"/></DefaultPaths>')

# ---- Registry store -----------------------------------------------------------------------------


def registry_values(values):
    """values: (name, type, data) into the body of a "values.bin" (the checksum the harness adds)."""
    out = b"QDRV" + struct.pack("<II", 1, len(values))
    for name, kind, data in values:
        units = name.encode("utf-16-le")
        out += struct.pack("<I", len(units) // 2) + units + struct.pack("<II", kind, len(data)) + data
    return out


put("registry_store", "values.bin", registry_values([
    ("A", 1, "text\0".encode("utf-16-le")), ("B", 4, struct.pack("<I", 7)), ("C", 11, struct.pack("<q", -5)),
    ("D", 7, "one\0two\0\0".encode("utf-16-le")), ("E", 3, b"\x01\x02")]))
put("registry_store", "short-number.bin", registry_values([("B", 4, b"\x01"), ("C", 11, b"\x01\x02\x03")]))

# ---- Audio through the plug-in ----------------------------------------------------------------------

samples = [0.5 * math.sin(0.05 * i) for i in range(300)]
burst = samples[:100] + [float("nan")] * 10 + [float("inf"), float("-inf"), 3e38, -3e38, 1e-40] + samples[100:]
put("plugin_audio", "nan-burst.f32", bytes([1, 2, 0]) + b"".join(struct.pack("<ff", v, v) for v in burst))
put("plugin_audio", "linear-phase.f32", bytes([6, 5, 1]) + b"".join(struct.pack("<ff", v, -v) for v in samples))
put("plugin_audio", "huge.f32", bytes([3, 3, 2]) + struct.pack("<ff", 3.4e38, -3.4e38) * 64)

# ---- States above 256 KB ----------------------------------------------------------------------------

put("large_states", "bands.frag", bytes([0, 4, 0]) + b'<band0 parameterdepth0="0.6" parameterfrequency0="0.9"/>')
put("large_states", "shapes.frag", bytes([0, 16, 1]) +
    b'<band1><Shape0 value="5"><Envelope><Point Flags="15"/><Point Flags="12" x="0.25" y="1"/></Envelope></Shape0></band1>')
put("large_states", "lfos.frag", bytes([255, 1, 1]) +
    b'<LFOs><LFO0 Enabled="1" Mode="2" Frequency="3"><Target Parameter="1" Depth="0.5"/></LFO0></LFOs>')
put("large_states", "text.frag", bytes([8, 0, 0]) + b'<!-- padding -->  ')

# ---- Load, use and unload of the module -------------------------------------------------------------


def cycle_block(values):
    """A block action: its frame count, then the values on both sides (at most 256)."""
    return bytes([1, len(values) - 1]) + b"".join(struct.pack("<ff", v, -v) for v in values)


def cycle_chunk(data, program=False):
    """A chunk action (a bank, or a program)."""
    return bytes([5 if program else 0]) + struct.pack("<H", len(data)) + data


SUSPEND, RESUME, REOPEN = bytes([2]), bytes([3]), bytes([4])
with open(os.path.join(HERE, "vst2_state_chunk", "changed.bin"), "rb") as f:
    changed_chunk = f.read()
put("module_cycle", "vst2-only.bin", bytes([0]) + cycle_block(burst[90:200]) + SUSPEND + RESUME +
    cycle_block(samples[:64]))
put("module_cycle", "both-reopened.bin", bytes([3]) + cycle_block(samples[:128]) + REOPEN + cycle_block(burst[100:120]) +
    cycle_chunk(changed_chunk) + cycle_block([float("inf"), 1e-40, -3.4e38] * 20))
put("module_cycle", "chunk-while-suspended.bin", bytes([1]) + SUSPEND + cycle_chunk(changed_chunk) + RESUME +
    cycle_block(samples[:32]) + cycle_chunk(b"<settings BandCount=\"9\"/>", program=True) + cycle_block(burst[:256]))
