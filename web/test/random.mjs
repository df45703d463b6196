// Seeded randomness for property tests: a failure names its seed and can be
// run again as it was.

// mulberry32: small, fast, and good enough to pick test cases.
export function randomSource(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    // An integer in [0, n).
    below: (n) => Math.floor(next() * n),
    pick(items) {
      return items[Math.floor(next() * items.length)];
    },
  };
}

// The seeds a property test runs; SKIRMCAST_SEED runs one of them alone.
export function seeds(count, first = 1) {
  const one = process.env.SKIRMCAST_SEED;
  return one ? [Number(one)] : Array.from({ length: count }, (_, i) => first + i);
}
