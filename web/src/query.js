// The page's state as the program's command line: the report view shows
// exactly what `skirmcast` prints for these arguments and this input.

// state: { pattern, listLimit, forecastBattles, pairMinimum } with the
// option fields as typed ('' for the default) and pairMinimum null when
// the pair forecast is off.
export function programRequest(state) {
  const args = [];
  if (state.listLimit !== '') {
    args.push('-m', state.listLimit);
  }
  if (state.forecastBattles !== '') {
    args.push('-b', state.forecastBattles);
  }
  if (state.pairMinimum !== null) {
    args.push(...(state.pairMinimum === '' ? ['-a'] : ['-a', state.pairMinimum]));
  }
  // The pattern comes first, so that no option can take it for its number.
  // A pattern argument cannot begin with "-" (that is an option) nor be
  // empty; such a text goes in as the line on standard input instead, where
  // the program reads it the same way.
  const pattern = state.pattern;
  if (pattern !== '' && !pattern.startsWith('-')) {
    return { args: [pattern, ...args], input: '' };
  }
  return { args, input: `${pattern}\n` };
}

// The same request written as a shell command, for the report's heading.
export function commandLine(request) {
  const quote = (arg) => (/^[A-Za-z0-9.,_+-]+$/.test(arg) ? arg : `'${arg.replaceAll("'", "'\\''")}'`);
  const command = ['skirmcast', ...request.args.map(quote)].join(' ');
  return request.input === '' ? command : `echo ${quote(request.input.slice(0, -1))} | ${command}`;
}
