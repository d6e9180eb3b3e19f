import { fsrs, generatorParameters, createEmptyCard, Rating } from 'ts-fsrs';
import { readFileSync } from 'fs';
const f = fsrs(generatorParameters({ request_retention: 0.9, maximum_interval: 36500, enable_fuzz: false, enable_short_term: false }));
const lines = readFileSync(process.argv[2], 'utf8').split('\n').filter(l => l.trim() && !l.startsWith('#'));
const cards = new Map();
for (const line of lines) {
  const [id, time, grade] = line.split(',');
  const now = new Date(time);
  let card = cards.get(id) ?? createEmptyCard(now);
  const r = f.next(card, now, Number(grade));
  card = r.card;
  cards.set(id, card);
  console.log([id, time, grade, card.due.toISOString().replace('.000Z', 'Z'), card.stability.toFixed(4), card.difficulty.toFixed(4), card.scheduled_days].join(','));
}
