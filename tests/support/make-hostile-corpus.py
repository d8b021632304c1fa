#!/usr/bin/env python3
"""Writes a small corpus of hostile gig and rackspace files into a folder.

Each file is what a performer might download, hand-edit or receive damaged: deep
nesting, states whose size prefixes lie, compression bombs, plug-in chunks whose
counts run past their end, a plug-in path that is a pipe, audio files whose metadata
nests deep or holds millions of entries, MIDI files whose events would take hours or
gigabytes to read, and the plain damage of truncation and bad bytes. The files are made here rather than kept in the
repository, so the corpus stays a few lines of code.

Usage: make-hostile-corpus.py FOLDER

Writes FOLDER/NAME.gig and FOLDER/NAME.rackspace files, the audio and MIDI files
they name (FOLDER/NAME.wav, FOLDER/NAME.mid), FOLDER/pipe.so (a FIFO used as a
plug-in path) and FOLDER/pipe.wav (a FIFO named as an audio file). Prints one line
per gig or rackspace file: its name and what the program must do with it ("refuse"
or "load").
"""

import os
import struct
import sys
import zlib

VST_EQ = "/usr/lib/vst/3BandEQ-vst.so"

# The base-64 alphabet of the program's stored states, six bits per character,
# taken from the bytes lowest bit first, after the byte count and a dot.
ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def state_text(data: bytes) -> str:
    count = (len(data) * 8 + 5) // 6
    padded = data + bytes(-len(data) % 3)
    out = []
    for i in range(0, len(padded), 3):
        v = padded[i] | (padded[i + 1] << 8) | (padded[i + 2] << 16)
        out.append(ALPHABET[v & 63] + ALPHABET[(v >> 6) & 63] + ALPHABET[(v >> 12) & 63] + ALPHABET[(v >> 18) & 63])
    return str(len(data)) + "." + "".join(out)[:count]


def xml_state_block(xml: str) -> bytes:
    """The form a processor stores XML in: magic, length, text, a zero byte."""
    text = xml.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"


def deep(depth: int, tag: str = "a") -> str:
    return ("<%s>" % tag) * depth + ("</%s>" % tag) * depth


def plugin(name, fmt, path, uid, ins, outs):
    return ('<PLUGIN name="%s" format="%s" category="Effect" manufacturer="Test" version="1.0" '
            'file="%s" uid="%s" isInstrument="0" fileTime="0" infoUpdateTime="0" numInputs="%d" '
            'numOutputs="%d" isShell="0" isEnabled="1" useDelayedLoading="0" b64UserKeywords=""/>'
            % (name, fmt, path, uid, ins, outs))


def eq_block(node_id, state_element="", layout=True, path=VST_EQ, cmp=0):
    lay = ('<PROCESSORLAYOUT><BUSINPUTS><PROCESSORBUS index="0" layout="L R"/></BUSINPUTS>'
           '<BUSOUTPUTS><PROCESSORBUS index="0" layout="L R"/></BUSOUTPUTS></PROCESSORLAYOUT>') if layout else ""
    return ('<PROCESSOR id="%d" bypass="0" prop_str_nodeName="EQ" cmp="%d">%s%s%s</PROCESSOR>'
            % (node_id, cmp, plugin("3BandEQ-vst", "VST", path, "44334551", 2, 2), state_element, lay))


def internal_block(node_id, name, description, state_element):
    return ('<PROCESSOR id="%d" bypass="0" prop_str_nodeName="%s" cmp="0">%s%s</PROCESSOR>'
            % (node_id, name, description, state_element))


def mixer_block(node_id, state_element):
    return internal_block(node_id, "Mixer", plugin("Audio Mixer (4ch)", "Internal", "424210", "1092", 4, 4), state_element)


def player_block(node_id, state_element):
    return internal_block(node_id, "Player", plugin("Audio File Player", "Internal", "424270", "424270", 0, 8), state_element)


def scriptlet_block(node_id, state_element):
    return internal_block(node_id, "Scriptlet", plugin("Scriptlet", "Internal", "424272", "424252", 0, 1), state_element)


def midi_player_block(node_id, state_element):
    return internal_block(node_id, "MIDI Player", plugin("MIDI File Player", "Internal", "424261", "424251", 0, 1), state_element)


def streaming_player_block(node_id, state_element):
    return internal_block(node_id, "Streaming",
                          plugin("Streaming Audio File Player", "Internal", "424362", "424251", 0, 1), state_element)


def midi_player_state(path):
    return ('<MIDIFILEPLUGINSTATE SelectedSongIndex="0" SelectedBankIndex="0" StartStopSyncToGlobal="0">'
            '<SONG MidiFileName="%s" AbsSongNumber="0"/></MIDIFILEPLUGINSTATE>' % path)


def streaming_state(path):
    return ('<KVStreamingFilePlayer><TrackList numberOfLoadedTrack="1" selectedTrack="0" globalVolume="0.0">'
            '<Track trackNumber="0" pathToTrack="%s" volume="1.0" markerCount="0"><Markers/></Track>'
            '</TrackList></KVStreamingFilePlayer>' % path)


def riff_chunk(kind: bytes, body: bytes) -> bytes:
    return kind + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def wav(extra_chunks=b"", frames=2205):
    """A short mono 16-bit WAV; the extra chunks come between its format and its samples."""
    fmt = struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16)
    samples = b"".join(struct.pack("<h", (i * 37) % 2000 - 1000) for i in range(frames))
    body = b"WAVE" + riff_chunk(b"fmt ", fmt) + extra_chunks + riff_chunk(b"data", samples)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def cue_chunk(points):
    """A cue chunk of that many points (24 bytes each)."""
    one = struct.pack("<II4sIII", 0, 0, b"data", 0, 0, 0)
    return riff_chunk(b"cue ", struct.pack("<I", points) + one * points)


def midi_file(track_body: bytes, division=480) -> bytes:
    """A format 0 standard MIDI file of one track (the track's end event added)."""
    track = track_body + b"\x00\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) + b"MTrk" + struct.pack(">I", len(track)) + track


def xml_state(xml):
    return "<PROCESSORSTATE>%s</PROCESSORSTATE>" % state_text(xml_state_block(xml))


def rackspace(name, blocks="", connections="", audio_in_state=None, tag="RACKSPACE", extra=""):
    io = ""
    if audio_in_state is not None:
        io = '<PROCESSORSTATE_IN handle="" kvscript="0" osc="0" x="0.0" y="0.0">%s</PROCESSORSTATE_IN>' % audio_in_state
    return ('<%s name="%s" bpm="120.0" timeNum="4" timeDen="4" activePreset="0"%s>%s%s%s'
            '<PRESET name="Default"/><SCRIPT_CONTENT></SCRIPT_CONTENT></%s>'
            % (tag, name, extra, io, blocks, connections, tag))


def wire(src, dst, channels=2):
    return "".join('<CONNECTION srcID="%d" srcChannel="%d" dstID="%d" dstChannel="%d"/>' % (src, c, dst, c)
                   for c in range(channels))


def gig(*rackspaces, script=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<VANTOR activeRackSpace="0" gbpm="120.0" version="4.2" '
            'globalStereoCount="2"><SCRIPT_CONTENT>%s</SCRIPT_CONTENT>%s'
            '<SETLISTS current="0"><SETLIST name="All Songs"/></SETLISTS></VANTOR>\n' % (script, "".join(rackspaces)))


def through_eq(block):
    return rackspace("Hostile", block, wire(1, 4) + wire(4, 2))


def vst_program(num_params, name=b"prog"):
    """A parameter program ('FxCk'): header, name, parameters."""
    body = b"FxCk" + struct.pack(">iiii", 1, 0x44334551, 1, num_params) + name.ljust(28, b"\0")
    params = b"".join(struct.pack(">f", 0.5) for _ in range(max(0, num_params)))
    return b"CcnK" + struct.pack(">i", len(body) + len(params)) + body + params


def zlib_bomb(megabytes):
    z = zlib.compressobj(9, zlib.DEFLATED, 15, 8)
    chunk = bytes(1 << 20)
    out = [z.compress(chunk) for _ in range(megabytes)]
    out.append(z.flush())
    return b"".join(out)


def corpus(folder):
    files = []

    def add(name, text, expect):
        data = text if isinstance(text, bytes) else text.encode("utf-8")
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        files.append((name, expect))

    pipe = os.path.join(folder, "pipe.so")
    lane_pipe = os.path.join(folder, "pipe.wav")
    for fifo in (pipe, lane_pipe):
        if not os.path.exists(fifo):
            os.mkfifo(fifo)

    # Nesting: the document itself, a block's stored XML, the audio input's stored XML.
    add("deep-document.gig", gig(rackspace("Deep", deep(100000))), "refuse")
    add("deep-document.rackspace", '<?xml version="1.0"?>' + rackspace("Deep", deep(100000)), "refuse")
    add("deep-block-state.gig",
        gig(rackspace("Deep", mixer_block(4, "<PROCESSORSTATE>%s</PROCESSORSTATE>" % state_text(xml_state_block(deep(20000, "M")))))),
        "load")
    add("deep-audio-in-state.gig", gig(rackspace("Deep", audio_in_state=state_text(xml_state_block(deep(20000, "IO"))))), "load")
    add("deep-player-state.gig", gig(rackspace("Deep", player_block(4, xml_state(deep(100000, "P"))))), "load")
    add("deep-scriptlet-state.gig", gig(rackspace("Deep", scriptlet_block(4, xml_state(deep(100000, "P"))))), "load")

    # States whose sizes lie, and a compression bomb.
    add("state-claims-2gb.gig", gig(through_eq(eq_block(4, "<PROCESSORSTATE>2147483647.ABCDEFGH</PROCESSORSTATE>"))), "load")
    add("state-claims-huge.gig", gig(through_eq(eq_block(4, "<PROCESSORSTATE>99999999999999.ABCD</PROCESSORSTATE>"))), "load")
    add("state-negative-size.gig", gig(through_eq(eq_block(4, "<PROCESSORSTATE>-5.ABCDEFGH</PROCESSORSTATE>"))), "load")
    add("state-zlib-bomb.gig",
        gig(through_eq(eq_block(4, "<PROCESSORSTATEZ>%s</PROCESSORSTATEZ>" % state_text(zlib_bomb(96)), cmp=1))), "load")

    # Plug-in chunks whose counts run past their end.
    add("vst2-program-28-bytes.gig",
        gig(through_eq(eq_block(4, "<PROCESSORSTATE>%s</PROCESSORSTATE>" % state_text(vst_program(0)[:28])))), "load")
    lying = bytearray(vst_program(3))
    lying[24:28] = struct.pack(">i", 100000)
    add("vst2-program-too-many-params.gig",
        gig(through_eq(eq_block(4, "<PROCESSORSTATE>%s</PROCESSORSTATE>" % state_text(bytes(lying))))), "load")
    bank = b"CcnK" + struct.pack(">i", 148) + b"FxBk" + struct.pack(">iiii", 1, 0x44334551, 1, 5) + bytes(128)
    add("vst2-bank-without-programs.gig", gig(through_eq(eq_block(4, "<PROCESSORSTATE>%s</PROCESSORSTATE>" % state_text(bank)))), "load")
    chunk = b"CcnK" + struct.pack(">i", 152) + b"FBCh" + struct.pack(">iiii", 1, 0x44334551, 1, 1) + bytes(128) + struct.pack(">i", 1 << 30)
    add("vst2-chunk-too-long.gig", gig(through_eq(eq_block(4, "<PROCESSORSTATE>%s</PROCESSORSTATE>" % state_text(chunk)))), "load")

    # A plug-in block without its bus layout, and one whose plug-in path is a pipe.
    add("vst2-without-layout.gig", gig(through_eq(eq_block(4, layout=False))), "load")
    add("plugin-path-is-a-pipe.gig", gig(through_eq(eq_block(4, path=pipe))), "load")
    add("player-lane-is-a-pipe.gig",
        gig(rackspace("Lanes", player_block(4, xml_state('<PLUGINSTATE lanefile1="%s" laneactive1="1"/>' % lane_pipe)))), "load")

    # The MIDI File Player's and the Streaming Audio File Player's own stored XML.
    add("deep-midi-player-state.gig", gig(rackspace("Deep", midi_player_block(4, xml_state(deep(100000, "P"))))), "load")
    add("deep-streaming-player-state.gig", gig(rackspace("Deep", streaming_player_block(4, xml_state(deep(100000, "P"))))), "load")

    # Audio files whose metadata the audio readers would parse: XML nested 100,000 deep
    # in an axml and an iXML chunk, and a cue chunk of 500,000 points (12 MB).
    def add_wav(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        return os.path.join(folder, name)

    deep_axml = add_wav("deep-axml.wav", wav(riff_chunk(b"axml", deep(100000, "ebucore").encode())))
    deep_ixml = add_wav("deep-ixml.wav", wav(riff_chunk(b"iXML", ("<BWFXML>" + deep(100000, "x") + "</BWFXML>").encode())))
    cue_bomb = add_wav("huge-cue.wav", wav(cue_chunk(500000)))
    add("player-lane-deep-axml.gig",
        gig(rackspace("Lanes", player_block(4, xml_state('<PLUGINSTATE lanefile1="%s" laneactive1="1"/>' % deep_axml)))), "load")
    add("player-lane-huge-cue.gig",
        gig(rackspace("Lanes", player_block(4, xml_state('<PLUGINSTATE lanefile1="%s" laneactive1="1"/>' % cue_bomb)))), "load")
    add("streaming-track-deep-axml.gig", gig(rackspace("Tracks", streaming_player_block(4, xml_state(streaming_state(deep_axml))))), "load")
    add("streaming-track-deep-ixml.gig", gig(rackspace("Tracks", streaming_player_block(4, xml_state(streaming_state(deep_ixml))))), "load")
    add("streaming-track-huge-cue.gig", gig(rackspace("Tracks", streaming_player_block(4, xml_state(streaming_state(cue_bomb))))), "load")

    # A streaming player track that is a pipe.
    add("streaming-track-is-a-pipe.gig", gig(rackspace("Tracks", streaming_player_block(4, xml_state(streaming_state(lane_pipe))))), "load")

    # MIDI files whose reading the events, not the bytes, make costly: 1,000,000 note-ons
    # in running status that are never released (3 MB), 63 MB of one-byte events in
    # running status (under the 64 MB limit), and 100,000 notes struck and released on
    # one tick.
    def add_midi(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(midi_file(data))
        return os.path.join(folder, name)

    never_released = add_midi("never-released.mid",
                              b"\x00\x90\x00\x64" + b"".join(bytes((0, i % 128, 100)) for i in range(1, 1000000)))
    pressure = b"\x00\xd0\x40" + b"\x00\x40" * ((63 * 1024 * 1024 - 64) // 2)
    many_events = add_midi("many-events.mid", pressure)
    one_tick = add_midi("one-tick.mid", b"\x00\x90\x3c\x64" + b"\x00\x3c\x00\x00\x3c\x64" * 99999 + b"\x00\x3c\x00")
    for name, path in (("midi-never-released.gig", never_released), ("midi-many-events.gig", many_events),
                       ("midi-notes-on-one-tick.gig", one_tick)):
        add(name, gig(rackspace("Song", midi_player_block(4, xml_state(midi_player_state(path))))), "load")

    # Plain damage.
    good = gig(through_eq(eq_block(4)))
    add("truncated.gig", good[: len(good) // 2], "refuse")
    add("not-utf8.gig", good.encode("utf-8").replace(b"Hostile", b"Host\xff\xfeile"), "refuse")
    add("empty.gig", b"", "refuse")
    add("not-xml.gig", b"\x7fELF\x02\x01\x01" + bytes(64), "refuse")
    add("wrong-root.gig", '<?xml version="1.0"?><RACKSPACE name="x"/>', "refuse")
    add("many-attributes.gig", gig(rackspace("Wide", extra="".join(' a%d="%d"' % (i, i) for i in range(20000)))), "load")

    return files


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, expect in corpus(folder):
        print(name, expect)
    return 0


if __name__ == "__main__":
    sys.exit(main())
