// Text to Shift_JIS (code page 932) bytes, as a Windows console hands them
// to the program. Browsers decode Shift_JIS but do not encode it, so the
// table is made once, on first need, from the browser's own decoder.

let table = null;

function buildTable() {
  const decoder = new TextDecoder('shift_jis');
  const map = new Map();
  const add = (bytes) => {
    const text = decoder.decode(Uint8Array.from(bytes));
    // The first byte sequence for a character is the one the console sends.
    if (text.length === 1 && text !== '\uFFFD' && !map.has(text)) {
      map.set(text, bytes);
    }
  };
  for (let byte = 0xa1; byte <= 0xdf; byte += 1) {
    add([byte]);
  }
  for (let lead = 0x81; lead <= 0xfc; lead += 1) {
    if (lead >= 0xa0 && lead <= 0xdf) {
      continue;
    }
    for (let trail = 0x40; trail <= 0xfc; trail += 1) {
      if (trail !== 0x7f) {
        add([lead, trail]);
      }
    }
  }
  return map;
}

// Characters Shift_JIS cannot hold become "?".
export function encodeShiftJis(text) {
  const bytes = [];
  for (const character of text) {
    const code = character.codePointAt(0);
    if (code < 0x80) {
      bytes.push(code);
      continue;
    }
    table ??= buildTable();
    bytes.push(...(table.get(character) ?? [0x3f]));
  }
  return Uint8Array.from(bytes);
}

export function decodeShiftJis(bytes) {
  return new TextDecoder('shift_jis').decode(bytes);
}
