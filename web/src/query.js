// The page's state as the program's command line: the report view shows
// exactly what `skirmcast` prints for these arguments and this input.

// The options as command-line arguments. state: { listLimit,
// forecastBattles, pairMinimum } as typed ('' for the default), pairMinimum
// null when the pair forecast is off.
export function optionArgs(state) {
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
  return args;
}

// The program's command line for a pattern under the options (arguments).
export function requestFor(options, pattern) {
  // The pattern comes first, so that no option can take it for its number.
  // A pattern argument cannot begin with "-" (that is an option) nor be
  // empty; such a text goes in as the line on standard input instead, where
  // the program reads it the same way.
  if (pattern !== '' && !pattern.startsWith('-')) {
    return { args: [pattern, ...options], input: '' };
  }
  return { args: options, input: `${pattern}\n` };
}

// The same request written as a shell command, for the report's heading.
export function commandLine(request) {
  const quote = (arg) => (/^[A-Za-z0-9.,_+-]+$/.test(arg) ? arg : `'${arg.replaceAll("'", "'\\''")}'`);
  const command = ['skirmcast', ...request.args.map(quote)].join(' ');
  return request.input === '' ? command : `echo ${quote(request.input.slice(0, -1))} | ${command}`;
}
