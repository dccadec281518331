# The LV2's saved state in an Ardour session, for check-ardour.sh:
# "cutoff" prints the plug-in's Cutoff, "learn" binds Cutoff to CC 74 in it.
# usage: lv2_state.py cutoff|learn STATE.ttl
import re, struct, sys
alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
def decode(text):
    size, chars = text.split(".", 1)
    out, acc, bits = bytearray(), 0, 0
    for c in chars:
        acc |= alphabet.index(c) << bits
        bits += 6
        while bits >= 8 and len(out) < int(size):
            out.append(acc & 0xff); acc >>= 8; bits -= 8
    return bytes(out)
def encode(data):
    out, acc, bits = str(len(data)) + ".", 0, 0
    for b in data:
        acc |= b << bits
        bits += 8
        while bits >= 6:
            out += alphabet[acc & 63]; acc >>= 6; bits -= 6
    return out + (alphabet[acc & 63] if bits else "")
ttl = open(sys.argv[2]).read()
match = re.search(r':StateString> "([^"]+)"', ttl)
xml = decode(match.group(1))[8:-1].decode()
if sys.argv[1] == "cutoff":
    print(re.search(r'id="filter_cutoff" value="([^"]+)"', xml).group(1))
else:
    xml = re.sub(r'<Vorlane_MIDI_MAP\s*/>|<Vorlane_MIDI_MAP>', '<Vorlane_MIDI_MAP><filter_cutoff cc="74"/>', xml, count=1)
    xml = xml.replace('<Vorlane_MIDI_MAP><filter_cutoff cc="74"/><Preset', '<Vorlane_MIDI_MAP><filter_cutoff cc="74"/></Vorlane_MIDI_MAP><Preset')
    data = xml.encode()
    block = b"VC2!" + struct.pack("<I", len(data) + 1) + data + b"\0"
    open(sys.argv[2], "w").write(ttl[:match.start(1)] + encode(block) + ttl[match.end(1):])
