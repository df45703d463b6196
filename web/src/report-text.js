// The report as the program wrote it (Shift_JIS bytes), cut for showing:
// a long one stays out of the document, where tens of megabytes of text
// would freeze the page for seconds.

export const kShownLines = 2000;
const kLineFeed = 0x0a;

// The first `lines` lines of the bytes (a line feed is never part of a
// double-byte character, so cutting there is safe), and how many there are.
export function cutReport(bytes, lines = kShownLines) {
  let count = 0;
  let end = bytes.length;
  for (let at = bytes.indexOf(kLineFeed); at >= 0; at = bytes.indexOf(kLineFeed, at + 1)) {
    count += 1;
    if (count === lines) {
      end = at + 1;
    }
  }
  if (bytes.length > 0 && bytes[bytes.length - 1] !== kLineFeed) {
    count += 1;
  }
  return { shown: bytes.subarray(0, count > lines ? end : bytes.length), lineCount: count, truncated: count > lines };
}

export function joinBytes(first, second) {
  const joined = new Uint8Array(first.length + second.length);
  joined.set(first, 0);
  joined.set(second, first.length);
  return joined;
}
