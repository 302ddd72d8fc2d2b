// A gzip stream inflated in JavaScript, for a browser without its own decompressor (Safari before
// 16.4, Firefox before 113): the game's machine code lies gzipped in the page. Slower than the
// browser's own, and used only where that is missing. Throws on a stream that is not gzip, is
// cut short, or does not give the size its trailer names.
'use strict';

function inflateGzip(data) {
  if (data.length < 18 || data[0] !== 0x1f || data[1] !== 0x8b || data[2] !== 8) {
    throw new Error('not a gzip stream');
  }
  const flags = data[3];
  let at = 10;
  if (flags & 4) at += 2 + (data[at] | (data[at + 1] << 8));  // an extra field
  if (flags & 8) while (at < data.length && data[at++] !== 0);  // a name
  if (flags & 16) while (at < data.length && data[at++] !== 0);  // a comment
  if (flags & 2) at += 2;  // the header's check
  const end = data.length;
  const size = (data[end - 4] | (data[end - 3] << 8) | (data[end - 2] << 16) |
                (data[end - 1] << 24)) >>> 0;
  // Deflate shrinks by at most 1032 to 1: a trailer naming more is damaged, not to be allocated.
  if (size > (end - at) * 1032) throw new Error('the stream is cut short or damaged');
  return inflateRaw(data, at, end - 8, size);
}

// The deflate stream in data[at, end), whose inflated size is size.
function inflateRaw(data, at, end, size) {
  const out = new Uint8Array(size);
  let put = 0;
  let bitBuffer = 0;
  let bitCount = 0;
  const cut = () => new Error('the stream is cut short or damaged');

  function bits(count) {
    let value = bitBuffer;
    while (bitCount < count) {
      if (at >= end) throw cut();
      value |= data[at++] << bitCount;
      bitCount += 8;
    }
    bitBuffer = value >>> count;
    bitCount -= count;
    return value & ((1 << count) - 1);
  }

  // A canonical Huffman code from its lengths: how many codes of each length, and the symbols in
  // the order of their codes.
  function code(lengths, from, count) {
    const counts = new Uint16Array(16);
    for (let i = 0; i < count; ++i) ++counts[lengths[from + i]];
    counts[0] = 0;
    const offsets = new Uint16Array(16);
    for (let length = 1; length < 16; ++length) {
      offsets[length] = offsets[length - 1] + counts[length - 1];
    }
    const symbols = new Uint16Array(count);
    for (let i = 0; i < count; ++i) {
      if (lengths[from + i] !== 0) symbols[offsets[lengths[from + i]]++] = i;
    }
    return { counts, symbols };
  }

  function decode({ counts, symbols }) {
    let value = 0;
    let first = 0;
    let index = 0;
    for (let length = 1; length < 16; ++length) {
      value |= bits(1);
      const count = counts[length];
      if (value - first < count) return symbols[index + value - first];
      index += count;
      first = (first + count) << 1;
      value <<= 1;
    }
    throw cut();
  }

  const kLengthBase = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59,
    67, 83, 99, 115, 131, 163, 195, 227, 258];
  const kLengthExtra = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,
    5, 5, 5, 5, 0];
  const kDistanceBase = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513,
    769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
  const kDistanceExtra = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10,
    10, 11, 11, 12, 12, 13, 13];
  const kLengthOrder = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];

  function block(literals, distances) {
    for (;;) {
      const symbol = decode(literals);
      if (symbol < 256) {
        if (put >= size) throw cut();
        out[put++] = symbol;
        continue;
      }
      if (symbol === 256) return;
      const l = symbol - 257;
      if (l >= 29) throw cut();
      const length = kLengthBase[l] + bits(kLengthExtra[l]);
      const d = decode(distances);
      if (d >= 30) throw cut();
      const distance = kDistanceBase[d] + bits(kDistanceExtra[d]);
      if (distance > put || put + length > size) throw cut();
      for (let i = 0; i < length; ++i, ++put) out[put] = out[put - distance];
    }
  }

  let fixed = null;
  let last = 0;
  while (!last) {
    last = bits(1);
    const type = bits(2);
    if (type === 0) {
      // Stored: from the next whole byte, a length, its complement and the bytes.
      bitBuffer = 0;
      bitCount = 0;
      if (at + 4 > end) throw cut();
      const length = data[at] | (data[at + 1] << 8);
      if ((length ^ (data[at + 2] | (data[at + 3] << 8))) !== 0xffff) throw cut();
      at += 4;
      if (at + length > end || put + length > size) throw cut();
      out.set(data.subarray(at, at + length), put);
      at += length;
      put += length;
    } else if (type === 1) {
      if (fixed === null) {
        const lengths = new Uint8Array(288 + 30);
        lengths.fill(8, 0, 144);
        lengths.fill(9, 144, 256);
        lengths.fill(7, 256, 280);
        lengths.fill(8, 280, 288);
        lengths.fill(5, 288);
        fixed = [code(lengths, 0, 288), code(lengths, 288, 30)];
      }
      block(fixed[0], fixed[1]);
    } else if (type === 2) {
      const literalCount = bits(5) + 257;
      const distanceCount = bits(5) + 1;
      const lengthCount = bits(4) + 4;
      const lengths = new Uint8Array(19);
      for (let i = 0; i < lengthCount; ++i) lengths[kLengthOrder[i]] = bits(3);
      const lengthCode = code(lengths, 0, 19);
      const both = new Uint8Array(literalCount + distanceCount);
      for (let i = 0; i < both.length;) {
        const symbol = decode(lengthCode);
        if (symbol < 16) {
          both[i++] = symbol;
          continue;
        }
        let repeat, value = 0;
        if (symbol === 16) {
          if (i === 0) throw cut();
          value = both[i - 1];
          repeat = 3 + bits(2);
        } else {
          repeat = symbol === 17 ? 3 + bits(3) : 11 + bits(7);
        }
        if (i + repeat > both.length) throw cut();
        both.fill(value, i, i + repeat);
        i += repeat;
      }
      block(code(both, 0, literalCount), code(both, literalCount, distanceCount));
    } else {
      throw cut();
    }
  }
  if (put !== size) throw cut();
  return out;
}
