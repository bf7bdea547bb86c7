#!/usr/bin/env python3
"""Writes the tests' own wire vectors: the game's MessagePack forms and frames, encoded here by
hand from the rules, apart from the codec under test."""
import json
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent


def text(s):
    b = s.encode()
    if len(b) < 32:
        return bytes([0xA0 | len(b)]) + b
    if len(b) < 0x10000:
        return b"\xda" + struct.pack(">H", len(b)) + b
    return b"\xdb" + struct.pack(">I", len(b)) + b


def integer(n):
    if 0 <= n <= 127 or -32 <= n < 0:
        return struct.pack(">b", n) if n < 0 else bytes([n])
    for code, fmt in ((0xD0, ">b"), (0xD1, ">h"), (0xD2, ">i"), (0xD3, ">q")):
        try:
            packed = struct.pack(fmt, n)
        except struct.error:
            continue
        if code == 0xD0 and n >= 0:
            continue  # a positive number above 127 never takes int8
        return bytes([code]) + packed
    raise ValueError(n)


def encode(v):
    if v is None:
        return b"\xc0"
    if v is True:
        return b"\xc3"
    if v is False:
        return b"\xc2"
    if isinstance(v, int):
        return integer(v)
    if isinstance(v, float):
        return integer(int(v)) if v.is_integer() else b"\xcb" + struct.pack(">d", v)
    if isinstance(v, str):
        return text(v)
    if isinstance(v, list) or (isinstance(v, dict) and not v):
        items = v if isinstance(v, list) else []
        head = bytes([0x90 | len(items)]) if len(items) < 16 else b"\xdc" + struct.pack(">H", len(items))
        return head + b"".join(encode(x) for x in items)
    head = bytes([0x80 | len(v)]) if len(v) < 16 else b"\xde" + struct.pack(">H", len(v))
    # Keys go in sorted order, as the JSON value the game holds keeps them.
    return head + b"".join(encode(k) + encode(x) for k, x in sorted(v.items()))


def frame(id_, seq, body):
    rest = text("%03d" % id_) + text("%03d" % seq) + (b"" if body is None else encode(body))
    return struct.pack(">I", len(rest)) + rest


ENCODE = [
    ("small positive", 42), ("largest fixint", 127), ("first int16", 200), ("int16 top", 30000),
    ("int32", 70000), ("int32 negative", -100000), ("int64 positive", 5000000000),
    ("int64 negative", -5000000000), ("negative fixint", -7), ("int8", -100), ("int16 negative", -1000),
    ("float64", -0.25), ("whole float is an integer", 300.0), ("text", "hub"), ("text of 31 bytes", "x" * 31),
    ("text of 40 bytes is str16", "y" * 40), ("multibyte text", "\u6e38\u5ba2"), ("nil", None),
    ("true", True), ("false", False), ("empty table", {}), ("list", [1, "a", True]),
    ("nested map", {"retStatus": 1, "retResult": [7, 8]}), ("list of 17", list(range(17))),
]
DECODE = [  # forms the game reads but never writes
    ("uint8", "ccc8", 200), ("uint16", "cd7530", 30000), ("uint32", "ce00011170", 70000),
    ("uint64", "cf000000012a05f200", 5000000000), ("str8", "d9036875 62".replace(" ", ""), "hub"),
    ("float32", "cabe800000", -0.25), ("map16", "de0001a16b2a", {"k": 42}),
]
FRAMES = [
    ("login, sequence 1", 201, 1, {"acc": "guest", "pass": "p"}),
    ("heartbeat, sequence 42, no body", 101, 42, None),
    ("stage info, sequence 120, empty table", 151, 120, {}),
]
BAD_FRAMES = [
    ("length 3", "00000003a3313031"),
    ("length of 16 MiB and more", "01000000a3313031a3303031"),
    ("id of 2 digits", "00000008a2313031a3303031"),
    ("sequence is a number", "00000009a3313031ce00000007"),
    ("a second value after the body", "0000000aa3313031a330303190c3"),
    ("body list cut short", "0000000aa3313031a330303192c3"),
]

if __name__ == "__main__":
    out = {
        "note": "The game's MessagePack rules: texts are fixstr/str16/str32, integers only in signed forms, "
                "a number with a fraction is float64, one without is an integer, the empty table is 0x90. "
                "Frames: a 4-byte big-endian length, the id and sequence as 3-digit texts, then the body.",
        "encode": [{"name": n, "value": v, "hex": encode(v).hex()} for n, v in ENCODE],
        "decode": [{"name": n, "hex": h, "value": v} for n, h, v in DECODE],
        "frames": [{"name": n, "id": i, "seq": s, "body": b, "hex": frame(i, s, b).hex()} for n, i, s, b in FRAMES],
        "bad_frames": [{"name": n, "hex": h} for n, h in BAD_FRAMES],
    }
    (HERE / "vectors.json").write_text(json.dumps(out, indent=1, ensure_ascii=False) + "\n")
