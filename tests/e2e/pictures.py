"""Pictures as plain Python values, and the BMP and PNG files the e2e run
reads and writes.

A picture is (width, height, pixels) where pixels is a list of rows, each a
list of (r, g, b) tuples. Nothing here knows about the program: the test
writes its source pictures with this module and reads back what the program
saved, so the comparison never goes through the toolkit under test.
"""

import struct
import zlib


class Picture:
    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows

    @staticmethod
    def from_function(width, height, colour_at):
        return Picture(width, height,
                       [[colour_at(x, y) for x in range(width)] for y in range(height)])

    def at(self, x, y):
        return self.rows[y][x]

    def first_difference(self, other):
        """A short text naming the first place where two pictures differ."""
        if (self.width, self.height) != (other.width, other.height):
            return f"size {self.width}x{self.height} against {other.width}x{other.height}"
        for y in range(self.height):
            for x in range(self.width):
                if self.rows[y][x] != other.rows[y][x]:
                    return f"pixel ({x}, {y}): {self.rows[y][x]} against {other.rows[y][x]}"
        return None


def write_bmp(path, picture):
    """A 24-bit bottom-up BMP, the plainest form every reader takes."""
    stride = (picture.width * 3 + 3) & ~3
    body = bytearray()
    for y in range(picture.height - 1, -1, -1):
        row = bytearray()
        for r, g, b in picture.rows[y]:
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        body += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, picture.width, picture.height, 1, 24, 0,
                       len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def _mask_shift(mask):
    if mask == 0:
        return 0, 0
    shift = (mask & -mask).bit_length() - 1
    return shift, (mask >> shift).bit_length()


def read_bmp(path):
    """Reads the uncompressed BMP forms a picture library writes: 24 or 32
    bits per pixel, plain or with bit fields, bottom-up or top-down. Raises
    ValueError for anything else, so a strange file fails the test clearly."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 54 or data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    _, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if planes != 1 or bits not in (24, 32) or compression not in (0, 3):
        raise ValueError(f"{path}: unsupported BMP form ({bits} bits, compression {compression})")
    masks = (0xFF0000, 0x00FF00, 0x0000FF)
    if compression == 3:
        # Right after the 40-byte part of the header, for every header size.
        masks = struct.unpack_from("<III", data, 14 + 40)
    top_down = height < 0
    height = abs(height)
    stride = ((width * bits + 31) // 32) * 4
    if offset + stride * height > len(data):
        raise ValueError(f"{path}: truncated BMP file")
    fields = [_mask_shift(m) for m in masks]
    rows = [None] * height
    for file_row in range(height):
        y = file_row if top_down else height - 1 - file_row
        start = offset + file_row * stride
        row = []
        for x in range(width):
            if bits == 24:
                b, g, r = data[start + 3 * x:start + 3 * x + 3]
            else:
                value = struct.unpack_from("<I", data, start + 4 * x)[0]
                r, g, b = (_scale((value >> s) & ((1 << n) - 1), n) for s, n in fields)
            row.append((r, g, b))
        rows[y] = row
    return Picture(width, height, rows)


def _scale(value, bits):
    if bits == 8 or bits == 0:
        return value
    return round(value * 255 / ((1 << bits) - 1))


def write_png(path, width, height, rgb_bytes):
    """A PNG of packed RGB rows, for the screenshots kept as artifacts."""
    raw = bytearray()
    stride = width * 3
    for y in range(height):
        raw.append(0)
        raw += rgb_bytes[y * stride:(y + 1) * stride]

    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload
                + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        f.write(chunk(b"IEND", b""))


def read_png(path):
    """Reads an 8-bit RGB or RGBA PNG, not interlaced (the forms a picture
    library writes for an opaque or a translucent picture); the alpha is
    dropped. Raises ValueError for anything else."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, header, compressed = 8, None, bytearray()
    while at + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        payload = data[at + 8:at + 8 + length]
        if len(payload) != length or at + 12 + length > len(data):
            raise ValueError(f"{path}: truncated PNG file")
        if zlib.crc32(kind + payload) & 0xFFFFFFFF != struct.unpack_from(">I", data, at + 8 + length)[0]:
            raise ValueError(f"{path}: bad checksum in a {kind!r} chunk")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", payload)
        elif kind == b"IDAT":
            compressed += payload
        elif kind == b"IEND":
            break
        at += 12 + length
    if header is None:
        raise ValueError(f"{path}: no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: unsupported PNG form (depth {depth}, colour type {colour})")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(bytes(compressed))
    if len(raw) != height * (stride + 1):
        raise ValueError(f"{path}: image data of the wrong length")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
            elif kind != 0:
                raise ValueError(f"{path}: unknown row filter {kind}")
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return Picture(width, height, rows)
