// A reproducible log: 40 cards, 15 reviews each, gaps from an hour to past twice the interval.
let seed = 20261213;
const rnd = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; };
const lines = [];
for (let c = 0; c < 40; ++c) {
  let t = Date.UTC(2026, 0, 1, 6 + Math.floor(rnd() * 16), Math.floor(rnd() * 60));
  let ivl = 1;
  for (let k = 0; k < 15; ++k) {
    const g = 1 + Math.floor(rnd() * 4);
    lines.push(`r${c},${new Date(t).toISOString().replace('.000Z', 'Z')},${g}`);
    const pick = rnd();
    const days = pick < 0.15 ? rnd() * 0.9 : pick < 0.7 ? ivl * (0.5 + rnd()) : ivl * (1 + 2 * rnd());
    t += Math.max(1, Math.round(days * 86400000 / 60000)) * 60000;
    ivl = g === 1 ? 1 : Math.min(3000, Math.max(1, ivl * (1.5 + g)));
  }
}
console.log(lines.join('\n'));
