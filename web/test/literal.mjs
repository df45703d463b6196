// The battle random sequence written out from its definition, and a run's
// record matched against it position by position: the literal scan the
// tests hold the core and the page against. It shares nothing with the
// core but the definition, and is slow on purpose.

const kRandomTable = [
  0x07, 0xb6, 0xf0, 0x1f, 0x55, 0x5b, 0x37, 0xe3, 0xae, 0x4f, 0xb2, 0x5e, 0x99, 0xf6, 0x77, 0xcb,
  0x60, 0x8f, 0x43, 0x3e, 0xa7, 0x4c, 0x2d, 0x88, 0xc7, 0x68, 0xd7, 0xd1, 0xc2, 0xf2, 0xc1, 0xdd,
  0xaa, 0x93, 0x16, 0xf7, 0x26, 0x04, 0x36, 0xa1, 0x46, 0x4e, 0x56, 0xbe, 0x6c, 0x6e, 0x80, 0xd5,
  0xb5, 0x8e, 0xa4, 0x9e, 0xe7, 0xca, 0xce, 0x21, 0xff, 0x0f, 0xd4, 0x8c, 0xe6, 0xd3, 0x98, 0x47,
  0xf4, 0x0d, 0x15, 0xed, 0xc4, 0xe4, 0x35, 0x78, 0xba, 0xda, 0x27, 0x61, 0xab, 0xb9, 0xc3, 0x7d,
  0x85, 0xfc, 0x95, 0x6b, 0x30, 0xad, 0x86, 0x00, 0x8d, 0xcd, 0x7e, 0x9f, 0xe5, 0xef, 0xdb, 0x59,
  0xeb, 0x05, 0x14, 0xc9, 0x24, 0x2c, 0xa0, 0x3c, 0x44, 0x69, 0x40, 0x71, 0x64, 0x3a, 0x74, 0x7c,
  0x84, 0x13, 0x94, 0x9c, 0x96, 0xac, 0xb4, 0xbc, 0x03, 0xde, 0x54, 0xdc, 0xc5, 0xd8, 0x0c, 0xb7,
  0x25, 0x0b, 0x01, 0x1c, 0x23, 0x2b, 0x33, 0x3b, 0x97, 0x1b, 0x62, 0x2f, 0xb0, 0xe0, 0x73, 0xcc,
  0x02, 0x4a, 0xfe, 0x9b, 0xa3, 0x6d, 0x19, 0x38, 0x75, 0xbd, 0x66, 0x87, 0x3f, 0xaf, 0xf3, 0xfb,
  0x83, 0x0a, 0x12, 0x1a, 0x22, 0x53, 0x90, 0xcf, 0x7a, 0x8b, 0x52, 0x5a, 0x49, 0x6a, 0x72, 0x28,
  0x58, 0x8a, 0xbf, 0x0e, 0x06, 0xa2, 0xfd, 0xfa, 0x41, 0x65, 0xd2, 0x4d, 0xe2, 0x5c, 0x1d, 0x45,
  0x1e, 0x09, 0x11, 0xb3, 0x5f, 0x29, 0x79, 0x39, 0x2e, 0x2a, 0x51, 0xd9, 0x5d, 0xa6, 0xea, 0x31,
  0x81, 0x89, 0x10, 0x67, 0xf5, 0xa9, 0x42, 0x82, 0x70, 0x9d, 0x92, 0x57, 0xe1, 0x3d, 0xf1, 0xf9,
  0xee, 0x08, 0x91, 0x18, 0x20, 0xb1, 0xa5, 0xbb, 0xc6, 0x48, 0x50, 0x9a, 0xd6, 0x7f, 0x7b, 0xe9,
  0x76, 0xdf, 0x32, 0x6f, 0x34, 0xa8, 0xd0, 0xb8, 0x63, 0xc8, 0xc0, 0xec, 0x4b, 0xe8, 0x17, 0xf8,
];

export const kLetters = 'ABCD';

// The draw at position p (0 or more, taken as it is: the sequence repeats
// every 65536 positions on its own).
export function drawValue(p) {
  return (kRandomTable[p % 256] + 23 * Math.floor(p / 256)) % 256;
}

export function normalFormation(value) {
  return value < 80 ? 0 : value < 160 ? 1 : value < 240 ? 2 : 3;
}

export function fixedFormation(value) {
  return value < 192 ? 0 : 1;
}

export function normalAt(p) {
  return normalFormation(drawValue(p));
}

// The six fixed formations from p as letters, "BBBABB".
export function stretchLettersAt(p) {
  let letters = '';
  for (let q = 0; q < 6; q += 1) {
    letters += fixedFormation(drawValue(p + q)) === 1 ? 'B' : 'A';
  }
  return letters;
}

// Counted once for the whole sequence: the distances below look them up.
let pairCounts = null;

export function pairCountAt(p) {
  if (!pairCounts) {
    pairCounts = Uint8Array.from({ length: 65536 }, (_, q) => [...stretchLettersAt(q)].filter((letter) => letter === 'B').length);
  }
  return pairCounts[p % 65536];
}

// Battles from p until a six-battle stretch with `pairs` B begins.
export function pairDistance(p, pairs) {
  for (let k = 0; k < 65536; k += 1) {
    if (pairCountAt(p + k) === pairs) {
      return k;
    }
  }
  return 0;
}

// A record text ("/" between parts; a group still open at the end is left
// out) as parts of battles, each battle the set of formations it admits
// (bit 0 A to bit 3 D); null when it is malformed.
export function parseRecord(text) {
  const parts = [[]];
  let group = null;
  for (const c of text.toUpperCase()) {
    const bit = kLetters.indexOf(c);
    if (bit >= 0) {
      if (group === null) {
        parts.at(-1).push(1 << bit);
      } else {
        group |= 1 << bit;
      }
    } else if (c === '.' && group === null) {
      parts.at(-1).push(0b1111);
    } else if (c === '[' && group === null) {
      group = 0;
    } else if (c === ']' && group !== null) {
      parts.at(-1).push(group);
      group = null;
    } else if (c === '/' && group === null) {
      parts.push([]);
    } else {
      return null;
    }
  }
  return parts;
}

// The battles of a part that do not admit what the sequence brings from
// initial position i.
function misses(part, i) {
  let count = 0;
  part.forEach((slot, j) => {
    count += (slot >> normalAt(i + j)) & 1 ? 0 : 1;
  });
  return count;
}

// Everything the tests ask of a record: the candidates (initial positions
// at which every part fits) with their current positions, the next
// battles of each, and each candidate's distances to every pair count's
// stretch, ahead and after a wipe-out.
export function scanRecord(text, { battles = 10 } = {}) {
  const parts = parseRecord(text);
  if (!parts) {
    return null;
  }
  const sinceWipe = parts.at(-1).length;
  const initials = [];
  for (let i = 0; i < 65536; i += 1) {
    if (parts.every((part) => misses(part, i) === 0)) {
      initials.push(i);
    }
  }
  const candidates = initials.map((initial) => ({ initial, current: (initial + sinceWipe) % 65536 }));
  const next = Array.from({ length: battles }, (_, t) => {
    const counts = [0, 0, 0, 0];
    for (const { current } of candidates) {
      counts[normalAt(current + t)] += 1;
    }
    return { letter: counts.indexOf(candidates.length), counts };
  });
  return { parts, sinceWipe, count: candidates.length, candidates, next };
}

// The next battles as the page's data-letters has them: the letter where
// every candidate brings it, "?" where they split.
export function nextLetters(scan, shown = scan.next.length) {
  return scan.next
    .slice(0, shown)
    .map(({ letter }) => (letter >= 0 ? kLetters[letter] : '?'))
    .join('');
}

// The nearest stretch of `pairs` over the candidates: the range of battles
// until it begins, and with one candidate where it begins and its letters;
// the wipe-out alternative over the candidates for which it is sooner.
export function planOf(scan, pairs) {
  const ahead = scan.candidates.map(({ current }) => pairDistance(current, pairs));
  const wipe = scan.candidates
    .map(({ initial }, c) => ({ initial, distance: pairDistance(initial, pairs), ahead: ahead[c] }))
    .filter(({ distance, ahead: a }) => distance < a);
  const sole = scan.candidates.length === 1 ? scan.candidates[0] : null;
  return {
    pairs,
    ahead: { min: Math.min(...ahead), max: Math.max(...ahead) },
    position: sole ? (sole.current + ahead[0]) % 65536 : null,
    letters: sole ? stretchLettersAt(sole.current + ahead[0]) : null,
    afterWipe:
      wipe.length === 0
        ? null
        : {
            min: Math.min(...wipe.map(({ distance }) => distance)),
            max: Math.max(...wipe.map(({ distance }) => distance)),
            candidates: wipe.length,
            position: sole ? (sole.initial + wipe[0].distance) % 65536 : null,
            letters: sole ? stretchLettersAt(sole.initial + wipe[0].distance) : null,
          },
  };
}

// Whether the last battle of the record was what every candidate of the
// record before it foretold: null when that does not apply (no battle
// since the last wipe-out, no candidate before it, or they split there).
export function checkOf(text) {
  const parts = parseRecord(text);
  const sinceWipe = parts.at(-1).length;
  if (sinceWipe === 0) {
    return null;
  }
  const last = parts.at(-1).at(-1);
  const before = parts.map((part, p) => (p === parts.length - 1 ? part.slice(0, -1) : part));
  const brought = new Set();
  for (let i = 0; i < 65536; i += 1) {
    if (before.every((part) => misses(part, i) === 0)) {
      brought.add(normalAt(i + sinceWipe - 1));
    }
  }
  if (brought.size !== 1) {
    return null;
  }
  const [expected] = brought;
  return { expected, matches: ((last >> expected) & 1) === 1 };
}

// The positions that fit every battle of the record but one, grouped by
// that battle (1-based among all, with its part and its number there) and
// what the sequence brought in it.
export function nearFits(text) {
  const parts = parseRecord(text);
  const groups = new Map();
  for (let i = 0; i < 65536; i += 1) {
    const missed = [];
    let before = 0;
    parts.forEach((part, p) => {
      part.forEach((slot, j) => {
        const brought = normalAt(i + j);
        if (!((slot >> brought) & 1)) {
          missed.push({ battle: before + j + 1, part: p, inPart: j + 1, brought });
        }
      });
      before += part.length;
    });
    if (missed.length === 1) {
      const [m] = missed;
      const key = `${m.battle}:${m.brought}`;
      const group = groups.get(key) ?? { ...m, count: 0, initial: i };
      group.count += 1;
      groups.set(key, group);
    }
  }
  return [...groups.values()];
}
