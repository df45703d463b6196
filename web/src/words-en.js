// Every English text of the page, under the keys of words-ja.js. Plain and
// short, for a player far from Japan: a game term gets its Japanese name
// beside it where a player would look it up (labels, the legend, the list
// of terms), since the program's report and the game's guides use those.

// count: a number, or one written with its thousands grouped.
const plural = (count, one, many) => `${count} ${String(count) === '1' ? one : many}`;

export default {
  // The page's frame.
  tagline: 'Where the battle random sequence stands, from the enemies you met',
  footer: '· What you enter is worked out on this device and sent nowhere.',
  loading: 'Loading…',
  newVersion: 'A new version is ready',
  update: 'Update',

  // The record.
  recordLabel: 'Battle record (入力出現パターン)',
  recordPlaceholder: 'e.g. aabac.[bc]a',
  recordHelp: 'One letter A–D per battle, "." for a battle you did not note, [BC] for one of several, and / for a wipe-out.',
  cannotKeep: 'This device cannot keep the record.',
  copyLink: 'Copy link',
  linkCopied: 'Link copied',
  copyLinkFailed: 'Could not copy. Select the link below and copy it.',
  linkField: 'Link to this record',
  share: 'Share…',
  shareTitle: 'skirmcast record',

  // Echo and diagnostics.
  echoTotal: (battles) => [' ', { keep: `(${plural(battles, 'battle', 'battles')})` }],
  battleName: (part, inPart) => (part === 0 ? `battle ${inPart}` : `battle ${inPart} after wipe-out ${part}`),
  wipeMark: 'wipe-out',
  entering: 'being entered (] closes it)',
  unclosedGroup: 'A group opened with [ is not closed with ].',
  badCharacter: (index, character) => `Character ${index}, "${character}", cannot be used. Only A–D, ".", [, ] and / (a wipe-out) can.`,
  wipeInGroup: (index) => `Character ${index}: a wipe-out (/) cannot stand inside a [ ] group.`,
  helpAsked: 'The record asks for the program\'s usage, so no candidates were counted. The usage is in the report.',
  outOfMemory: 'out of memory',
  status: (status) => `status ${status}`,
  failed: (message) => `Could not work it out: ${message}`,

  // Tabs and views.
  views: 'Views',
  tabCandidates: 'Candidates',
  tabForecast: 'Forecast',
  tabReport: 'Report',
  more: 'Show more',

  // The glance.
  glanceTitle: 'Where the run stands',
  countBefore: 'Candidates ',
  countAfter: '',
  currentPosition: 'Position now: ',
  initialPosition: (position) => `started at ${position}`,
  firstVisit:
    'After each battle, tap the enemy formation it brought, A to D. A few battles narrow the candidates down and show what comes next. If your party is wiped out, tap Wipe-out: the sequence goes back to where the record began, and you go on recording the battles after it.',
  nextBattles: 'Next battles',
  nextBattlesSplit: 'Next battles (split: likeliest enemy, its share, the others)',
  stretchesLabel: 'Battles until the 2-enemy (2体組) stretches',
  cellAgreed: (ahead, letter) => `battle ${ahead} ahead: ${letter}`,
  cellSplit: (ahead, parts) =>
    `battle ${ahead} ahead: ${parts.map(({ letter, count }) => `${letter} for ${plural(count, 'candidate', 'candidates')}`).join(', ')}`,
  pairs: (count) => `${count}× 2-enemy`,
  distanceNext: 'next battle',
  distance: (battles) => `in ${plural(battles, 'battle', 'battles')}`,
  distanceRange: (min, max) => `in ${min}–${max} battles`,
  distanceNextTo: (max) => `next to ${max} battles`,
  // A line may break at a space outside the kept pieces only.
  wipe: (distance, candidates) => [
    'wipe-out: ',
    { keep: distance },
    candidates === null ? null : [' ', { keep: `(${plural(candidates, 'candidate', 'candidates')})` }],
  ],
  planWhere: (letters, position) => ({ keep: `${letters} (${position})` }),
  underway: (fought) => ({ keep: `under way (${fought} of 6 fought)` }),
  checkMatch: (letter) => `○ As foretold: ${letter}`,
  checkDiffers: (letter) => `× Foretold: ${letter}`,
  checkMatchFull: (battle, letter) => `As foretold, ${battle} was ${letter}`,
  checkDiffersFull: (battle, expected, entered) => `${expected} was foretold for ${battle}, but ${entered} was entered`,
  noneFits: 'No position fits the record',
  allAgree: 'Every candidate predicts the same',
  splitAt: (battle) =>
    battle === 1 ? 'Candidates disagree on the next enemy' : `The next ${plural(battle - 1, 'battle agrees', 'battles agree')}; battle ${battle} ahead splits`,
  stretchesDiffer: (battles, pairs) => `The next ${plural(battles, 'battle agrees', 'battles agree')}; the distance to ${pairs}× 2-enemy differs`,

  // The slip box.
  slipNone: 'One or two wrong entries cannot explain it. Check the record from the start, or make the battles you are unsure of ".".',
  slipOne: 'If one battle was entered wrong, it is one of these (likeliest first).',
  slipTwo: 'One wrong entry cannot explain it, but two can: one of these (likeliest first).',
  slipChange: (battle, entered, brought) => `${battle} was ${brought}, not ${entered}`,
  slipJoin: ' and ',
  slipSole: (changes, position) => [`If ${changes}: 1 candidate, `, { keep: `position now ${position}` }],
  slipMany: (changes, count, position) => [`If ${changes}: ${count} candidates `, { keep: `(one: position now ${position})` }],
  fixOne: (battle, letter) => `Make ${battle} ${letter}`,
  fixTwo: (battles, letters) => `Make ${battles.join(' and ')} ${letters.join(' and ')}`,
  slipMore: (count) => `${count} more`,
  slipGoOn: 'You can also go on entering battles: every entry narrows the search again.',

  // The candidates.
  soleStretches: 'Stretches of 2-enemy groups (2体組) from this position',
  candidateHead: (number, current) => `No.${number}  position now ${current}  `,
  afterWipe: 'after a wipe-out (全滅後)',
  whenNext: 'from the next battle',
  whenAhead: (distance) => `after ${plural(distance, 'more battle', 'more battles')}`,
  whenWipe: (distance) => `after ${plural(distance, 'battle', 'battles')}`,
  stretchWhere: (position, letters) => `position ${position}, pattern ${letters}`,
  listEmpty: 'No battles recorded yet, so every position is a candidate. Each battle you record narrows them down, and the list appears here.',
  listNone: 'No position fits, so there is no list. What may have been entered wrong is shown by the count.',
  listSole: 'One candidate left. Its position is shown above.',
  listOff: 'The list of candidates is off (option -m is 0). The count still covers them all.',
  listCut: (limit) => `More than ${limit} candidates: the list stops at the first ${limit} (option -m). The count still covers them all.`,

  // The forecast.
  normal: ['Normal A', 'Normal B', 'Normal C', 'Normal D'],
  fixed: ['Fixed A', 'Fixed B'],
  legend:
    'Normal A–D (通常A〜D): the enemies of ordinary battles. Fixed A and B (固定A・固定B): battles that bring one of two set groups, such as the imperial air force above the floating continent; fixed B is the 2-enemy group (2体組).',
  chartLabel: 'Share of each enemy formation in the coming battles',
  tallyCaption: 'Enemy formations per coming battle (今後の敵出現予測)',
  battleColumn: 'Battle',
  battleRow: (battle) => `#${battle}`,
  shareOf: (name, share) => `${name} ${share}`,
  segmentTitle: (name, count, share) => `${name}: ${count} (${share})`,
  forecastNone: 'No candidates, so no forecast.',
  forecastOff: 'The forecast is off (option -b is 0).',
  forecastCounted: (candidates, battles) =>
    `For each of the ${plural(candidates, 'candidate', 'candidates')}, the enemies of the next ${plural(battles, 'battle', 'battles')} are counted.`,

  // The report.
  // The report's words, each beside what it means.
  reportNote: 'The report is the program\'s own, in Japanese: what its words mean',
  terms: [
    ['入力出現パターン', 'battle record'],
    ['現在乱数位置', 'position now: where your next battle draws'],
    ['初期乱数位置', 'position at the start of the record'],
    ['2体組N回', 'N 2-enemy groups in a stretch of six fixed-pair battles'],
    ['あとN回戦闘後に出現', 'comes after N more battles'],
    ['全滅後', 'after a wipe-out (the party is defeated)'],
    ['乱数位置', 'position'],
    ['パターン', 'pattern'],
    ['候補がN件を越えたので中断します', 'more than N candidates: the list stops there'],
    ['候補数: N件', 'N candidates'],
    ['今後の敵出現予測', 'forecast of the next battles'],
    ['戦闘回数, N回目', 'battle, battle N'],
    ['通常A〜D', 'normal formations A to D'],
    ['固定A, 固定B', 'fixed formations A and B (fixed B: the 2-enemy group)'],
  ],
  reportCopy: 'Copy',
  reportCopied: 'Copied',
  reportCopyFailed: 'Could not copy',
  reportSaveSjis: 'Save (Shift_JIS)',
  reportSaveUtf8: 'Save (UTF-8)',
  reportSinceWipe: (battles) =>
    `A record with wipe-outs can't be given to the program, so this is its report for the ${plural(battles, 'battle', 'battles')} since the last wipe-out. It leaves out the earlier battles, so it may list more candidates.`,
  reportNoBattles: 'No battles since the wipe-out yet, so there is no report.',
  reportCut: (lines, shown) => `Showing the first ${shown} of ${lines} lines. Save the report to read all of it.`,

  // The options.
  settings: 'Settings (設定)',
  listLimit: 'List at most this many candidates (-m)',
  forecastBattles: 'Forecast this many battles ahead (-b)',
  pairForecast: 'Forecast the fixed-pair stretches, as with the imperial air force above the floating continent (-a)',
  pairMinimum: 'Only stretches of six battles with at least this many 2-enemy groups (2体組)',
  notWhole: (fallback) => `Enter a whole number. ${fallback}`,
  outOfRange: (fallback) => `Out of range, so ${fallback.charAt(0).toLowerCase()}${fallback.slice(1)}`,
  fallback: (option, value) => `Taken as ${option} ${value} (the default).`,
  languageLabel: 'Language (表示言語)',

  // The runs kept in this browser.
  runs: 'Recent runs',
  runsHelp: 'Records kept on this device. Opening one keeps the current record here too.',
  runsNone: 'None yet.',
  runsCannot: 'This device cannot keep records, so no runs are kept.',
  runShown: 'Shown now',
  runOpen: 'Open',
  runOpenLabel: (when, battles) => `Open the run of ${when}, ${plural(battles, 'battle', 'battles')}`,
  runBattles: (battles) => plural(battles, 'battle', 'battles'),
  runCount: (count) => (count === null ? 'candidates —' : plural(count, 'candidate', 'candidates')),
  runKeepFailed: 'This device cannot save, so another run cannot be opened without losing the current record.',

  // The keys.
  keysLabel: 'Record a battle',
  keyAny: '. battle not noted',
  keyOpen: '[ start a group: one of several',
  keyClose: '] close the group',
  closeNeedsGroup: 'Used after [ has started a group.',
  closeNeedsLetter: 'Put at least one letter in the group before closing it.',
  undoBattle: 'Undo',
  clearAll: 'Clear all',
  groupHelp: 'For a battle that was one of several formations, tap [, then the letters, then ].',
  keyWipe: 'Wipe-out',
  keyWipeLabel: 'Wipe-out (全滅)',
  wipeHelp: 'If your party is wiped out, tap Wipe-out: the sequence goes back to where the record began, and the next battle counts from there.',
  clearQuestion: 'Clear the whole record?',
  clearNotKept: 'This device cannot save, so a cleared record comes back only through "Undo clear".',
  cancel: 'Cancel',
  clear: 'Clear',
  cleared: 'Record cleared.',
  restore: 'Undo clear',
};
