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
