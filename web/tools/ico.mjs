// Writes a Windows icon file (.ico) from square images: each size up to 48
// pixels as a 32-bit bitmap with its transparency mask, as every part of
// Windows reads them, and larger ones as PNG, as Windows Vista and later
// store their 256-pixel views.
//
//   icoFile([{ size, rgba, png }, ...]) -> Buffer
//   rgba: size * size * 4 bytes, rows from the top, straight alpha
//   png: the same image as a PNG file

const kDirectory = 6;
const kEntry = 16;
const kBitmapHeader = 40;

function bitmap(size, rgba) {
  const maskRow = Math.ceil(size / 32) * 4;
  const out = Buffer.alloc(kBitmapHeader + size * size * 4 + maskRow * size);
  out.writeUInt32LE(kBitmapHeader, 0);
  out.writeInt32LE(size, 4);
  out.writeInt32LE(size * 2, 8); // the colours and the mask, one above the other
  out.writeUInt16LE(1, 12);
  out.writeUInt16LE(32, 14);
  out.writeUInt32LE(size * size * 4 + maskRow * size, 20);
  const mask = kBitmapHeader + size * size * 4;
  // Bitmap rows run from the bottom up, and their bytes are B, G, R, A.
  for (let y = 0; y < size; y++) {
    const row = size - 1 - y;
    for (let x = 0; x < size; x++) {
      const from = (y * size + x) * 4;
      const to = kBitmapHeader + (row * size + x) * 4;
      out[to] = rgba[from + 2];
      out[to + 1] = rgba[from + 1];
      out[to + 2] = rgba[from];
      out[to + 3] = rgba[from + 3];
      if (rgba[from + 3] === 0) {
        out[mask + row * maskRow + (x >> 3)] |= 0x80 >> (x & 7);
      }
    }
  }
  return out;
}

export function icoFile(images) {
  const data = images.map(({ size, rgba, png }) => (size > 48 ? png : bitmap(size, rgba)));
  const header = Buffer.alloc(kDirectory + kEntry * images.length);
  header.writeUInt16LE(1, 2); // an icon, not a cursor
  header.writeUInt16LE(images.length, 4);
  let offset = header.length;
  images.forEach(({ size }, i) => {
    const entry = kDirectory + kEntry * i;
    if (size > 256) {
      throw new Error(`an icon holds images of at most 256 pixels, not ${size}`);
    }
    header[entry] = size & 0xff; // 256 is written as 0
    header[entry + 1] = size & 0xff;
    header.writeUInt16LE(1, entry + 4);
    header.writeUInt16LE(32, entry + 6);
    header.writeUInt32LE(data[i].length, entry + 8);
    header.writeUInt32LE(offset, entry + 12);
    offset += data[i].length;
  });
  return Buffer.concat([header, ...data]);
}
