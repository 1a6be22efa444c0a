// Reads the RGBA pixels of a PNG that Chromium wrote (8-bit RGB or RGBA, no interlacing).
import zlib from 'node:zlib';

export function decodePng(buffer) {
  let offset = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const data = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const depth = data[8], colour = data[9], interlace = data[12];
      if (depth !== 8 || interlace !== 0 || (colour !== 2 && colour !== 6)) throw new Error('unsupported PNG');
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  const previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let p = line[i];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = p & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) pixels[(y * width + x) * 4 + k] = row[x * channels + k];
      pixels[(y * width + x) * 4 + 3] = channels === 4 ? row[x * channels + 3] : 255;
    }
    row.copy(previous);
  }
  return { width, height, pixels };
}

// Mean colour and spread of brightness over a band of rows (fractions of the height).
export function band(image, top, bottom) {
  let r = 0, g = 0, b = 0, sum = 0, sumSq = 0, n = 0;
  for (let y = Math.floor(top * image.height); y < Math.floor(bottom * image.height); ++y)
    for (let x = 0; x < image.width; x += 2) {
      const i = (y * image.width + x) * 4;
      const pr = image.pixels[i], pg = image.pixels[i + 1], pb = image.pixels[i + 2];
      r += pr; g += pg; b += pb;
      const light = (pr + pg + pb) / 3;
      sum += light; sumSq += light * light; ++n;
    }
  const mean = sum / n;
  return { r: r / n, g: g / n, b: b / n, spread: Math.sqrt(Math.max(sumSq / n - mean * mean, 0)) };
}
