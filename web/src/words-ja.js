// Every Japanese text of the page, in one place (words-en.js holds the same
// keys in English). The program's own words, where the page quotes them,
// stay as the program writes them. A text in pieces marks those that must
// not break inside (a count in its brackets) as { keep: text }.

export default {
  // The page's frame.
  tagline: '敵出現パターンから乱数位置を割り出す',
  footer: '・ 入力はこの端末の中だけで処理され、どこにも送信されません。',
  loading: '読み込み中…',
  newVersion: '新しい版があります',
  update: '更新する',

  // The record.
  recordLabel: '入力出現パターン',
  recordPlaceholder: '例: aabac.[bc]a',
  recordHelp: '戦闘ごとに A〜D、分からない戦闘は「.」、いくつかのうちどれかなら [BC] のように書きます。全滅は / で区切ります。',
  cannotKeep: 'この端末には記録を保存できません。',
  copyLink: 'リンクをコピー',
  linkCopied: 'リンクをコピーしました',
  copyLinkFailed: 'コピーできませんでした。下のリンクを選んでコピーしてください。',
  linkField: 'この記録のリンク',
  share: '共有…',
  shareTitle: 'skirmcast の記録',

  // Echo and diagnostics.
  echoTotal: (battles) => ({ keep: `（全${battles}戦）` }),
  // A battle as the player entered it: its number, and after a wipe-out
  // which wipe-out it follows.
  battleName: (part, inPart) => (part === 0 ? `${inPart}戦目` : `${part}回目の全滅後${inPart}戦目`),
  wipeMark: '全滅',
  entering: '入力中（] で閉じます）',
  unclosedGroup: '[ で始めたグループが ] で閉じられていません。',
  badCharacter: (index, character) => `${index}文字目の「${character}」は使えません。使えるのは A〜D、「.」、[ と ]、全滅の / です。`,
  wipeInGroup: (index) => `${index}文字目: 全滅の / は [ ] の組の中には書けません。`,
  helpAsked: '使用方法の表示が求められたので、候補は数えていません。使用方法はレポートにあります。',
  outOfMemory: 'メモリが足りません',
  status: (status) => `状態 ${status}`,
  failed: (message) => `計算できませんでした: ${message}`,

  // Tabs and views.
  views: '表示',
  tabCandidates: '候補',
  tabForecast: '今後の敵出現予測',
  tabReport: 'レポート',
  more: 'さらに表示',

  // The glance.
  glanceTitle: 'いまの状況',
  countBefore: '候補数 ',
  countAfter: '件',
  currentPosition: '現在乱数位置: ',
  initialPosition: (position) => `初期乱数位置: ${position}`,
  firstVisit:
    '戦闘のたびに、出た敵を下のキーで A〜D から選んでください。数戦で候補が絞られ、次に出る敵が分かります。パーティーが全滅したら「全滅」を押してください。乱数が記録の始めの位置に戻るので、そこから先の戦闘もそのまま記録を続けられます。',
  nextBattles: 'この先の戦闘',
  nextBattlesSplit: 'この先の戦闘（分かれる所は、多い敵とその割合・ほかの敵）',
  stretchesLabel: '2体組の並びまで',
  cellAgreed: (ahead, letter) => `${ahead}戦先: ${letter}`,
  cellSplit: (ahead, parts) => `${ahead}戦先: ${parts.map(({ letter, count }) => `${letter} ${count}件`).join('、')}`,
  pairs: (count) => `2体組${count}回`,
  distanceNext: '次の戦闘から',
  distance: (battles) => `あと${battles}戦`,
  distanceRange: (min, max) => `あと${min}〜${max}戦`,
  distanceNextTo: (max) => `次〜あと${max}戦`,
  wipe: (distance, candidates) => ['全滅なら', { keep: distance }, candidates === null ? null : { keep: `（${candidates}件）` }],
  // A stretch of six: with one candidate its six fixed formations and where
  // it begins; how far into one the player is.
  planWhere: (letters, position) => ({ keep: `${letters}（${position}）` }),
  underway: (fought) => ({ keep: `いま途中（6戦中${fought}戦済み）` }),
  // The last battle against what every candidate foretold.
  checkMatch: (letter) => `○ 予測どおり${letter}`,
  checkDiffers: (letter) => `× 予測は${letter}でした`,
  checkMatchFull: (battle, letter) => `${battle}は予測どおり${letter}でした`,
  checkDiffersFull: (battle, expected, entered) => `${battle}は予測では${expected}でしたが、${entered}と入力されました`,
  noneFits: '当てはまる乱数位置がありません',
  allAgree: 'どの候補でも予測は同じです',
  // What the candidates disagree on: the first battle that splits, or the
  // lowest pair count whose stretch is not equally far for all.
  splitAt: (battle) => (battle === 1 ? '候補によって次の敵が分かれます' : `${battle - 1}戦先まで同じ、${battle}戦先で敵が分かれます`),
  stretchesDiffer: (battles, pairs) => `この先${battles}戦は同じ、2体組${pairs}回までの戦闘数は候補で違います`,

  // The slip box.
  slipNone: '1戦や2戦の入力違いでは説明できません。記録の始めから見直すか、覚えていない戦闘を「.」にしてください。',
  slipOne: 'どこか1戦の入力違いなら、次のどれかです（ありそうな順）。',
  slipTwo: '1戦の入力違いでは説明できませんが、2戦の入力違いなら次のどれかです（ありそうな順）。',
  slipChange: (battle, entered, brought) => `${battle}が${entered}ではなく${brought}`,
  slipJoin: '、',
  slipSole: (changes, position) => [`${changes}なら 1件: `, { keep: `現在乱数位置 ${position}` }],
  slipMany: (changes, count, position) => [`${changes}なら ${count}件`, { keep: `（例: 現在乱数位置 ${position}）` }],
  fixOne: (battle, letter) => `${battle}を${letter}に直す`,
  fixTwo: (battles, letters) => `${battles.join('・')}を${letters.join('・')}に直す`,
  slipMore: (count) => `ほかに${count}通り`,
  slipGoOn: '直さずに入力を続けても、入力のたびに絞り込み直します。',

  // The candidates.
  soleStretches: 'この位置から先の2体組の並び',
  candidateHead: (number, current) => `No.${number}  現在乱数位置: ${current}  `,
  afterWipe: '全滅後',
  whenNext: '次の戦闘から出現',
  whenAhead: (distance) => `あと${distance}回戦闘後に出現`,
  whenWipe: (distance) => `${distance}回戦闘後に出現`,
  stretchWhere: (position, letters) => `乱数位置: ${position}、パターン: ${letters}`,
  listEmpty: '戦闘の記録がまだないので、どの乱数位置も候補です。記録するたびに絞られ、ここに一覧が出ます。',
  listNone: '当てはまる乱数位置がないので、一覧はありません。入力違いの見当は、候補数の欄に出ています。',
  listSole: '候補は1件に絞れました。乱数位置は上の欄に出ています。',
  listOff: '候補の一覧は表示しない設定です（設定の -m が 0）。候補数は最後まで数えています。',
  listCut: (limit) => `候補が${limit}件を超えたので、一覧は最初の${limit}件で止めています（設定の -m）。候補数は最後まで数えています。`,

  // The forecast.
  normal: ['通常A', '通常B', '通常C', '通常D'],
  fixed: ['固定A', '固定B'],
  legend: '通常A〜D: ふだんの戦闘の敵。固定A・固定B: 魔大陸上空の帝国空軍のように、決まった2組のどちらかが出る戦闘の敵（固定Bが2体組）。',
  chartLabel: '今後の戦闘ごとの敵出現の割合',
  tallyCaption: '戦闘ごとの敵出現の数',
  battleColumn: '戦闘回数',
  battleRow: (battle) => `${battle}回目`,
  shareOf: (name, share) => `${name} ${share}`,
  segmentTitle: (name, count, share) => `${name} ${count}件 (${share})`,
  forecastNone: '候補がないので予測はありません。',
  forecastOff: '今後の敵出現予測は表示しない設定です（設定の -b が 0）。',
  forecastCounted: (candidates, battles) => `候補${candidates}件のそれぞれで、次の戦闘から${battles}戦の敵出現を数えました。`,

  // The report.
  // The report is in this language already: no list of its terms.
  reportNote: '',
  terms: [],
  reportCopy: 'コピー',
  reportCopied: 'コピーしました',
  reportCopyFailed: 'コピーできませんでした',
  reportSaveSjis: '保存 (Shift_JIS)',
  reportSaveUtf8: '保存 (UTF-8)',
  reportSinceWipe: (battles) =>
    `全滅をはさむ記録はプログラムに渡せないので、最後の全滅のあとの${battles}戦だけのレポートです。それより前の戦闘を含まないため、候補が多めに出ることがあります。`,
  reportNoBattles: '全滅のあとの戦闘がまだないので、レポートはありません。',
  reportCut: (lines, shown) => `全${lines}行のうち、最初の${shown}行を表示しています。全文は保存してご覧ください。`,

  // The options.
  settings: '設定',
  listLimit: '候補を何件まで表示するか (-m)',
  forecastBattles: '今後の敵出現予測を何戦先まで表示するか (-b)',
  pairForecast: '魔大陸上空での帝国空軍との戦闘の予測を表示する (-a)',
  pairMinimum: '6戦の並びのうち、2体組が何回以上のものを予測するか',
  notWhole: (fallback) => `整数を入力してください。${fallback}`,
  outOfRange: (fallback) => `範囲の外なので、${fallback}`,
  fallback: (option, value) => `${option} ${value}（既定値）として扱います。`,
  languageLabel: '表示言語 (Language)',

  // The runs kept in this browser.
  runs: '最近の記録',
  runsHelp: 'この端末に残っている記録です。開くと、いまの記録もここに残ります。',
  runsNone: 'まだありません。',
  runsCannot: 'この端末には記録を保存できないため、最近の記録は残りません。',
  runShown: '表示中',
  runOpen: '開く',
  runOpenLabel: (when, battles) => `開く: ${when}、${battles}戦`,
  runBattles: (battles) => `${battles}戦`,
  runCount: (count) => (count === null ? '候補数 ―' : `候補数 ${count}件`),
  runKeepFailed: 'この端末に保存できないため、いまの記録を残したまま別の記録を開くことはできません。',

  // The keys.
  keysLabel: '戦闘の記録',
  keyAny: '. 分からない戦闘',
  keyOpen: '[ どれかの組を始める',
  keyClose: '] どれかの組を閉じる',
  closeNeedsGroup: '[ で組を始めてから使います。',
  closeNeedsLetter: '組に文字を1つ以上入れてから閉じます。',
  undoBattle: '1戦取消',
  clearAll: '全消去',
  groupHelp: 'いくつかのうちどれか分からない戦闘は、[ を押してから候補の文字、最後に ] を押します。',
  keyWipe: '全滅',
  keyWipeLabel: '全滅',
  wipeHelp: 'パーティーが全滅したら「全滅」を押します。乱数が記録の始めの位置に戻り、次の戦闘からはそこから数えます。',
  clearQuestion: '記録をすべて消去しますか？',
  clearNotKept: 'この端末には保存できないため、消去した記録は「元に戻す」を押さない限り戻せません。',
  cancel: 'やめる',
  clear: '消去する',
  cleared: '記録を消去しました。',
  restore: '元に戻す',
};
