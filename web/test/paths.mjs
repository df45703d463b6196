// Where the tests find what the build made. Override with the environment
// to test other builds.

import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../../', import.meta.url));

export const kSite = process.env.SKIRMCAST_SITE ?? `${root}build/web/site`;
export const kModule = process.env.SKIRMCAST_MODULE ?? `${kSite}/skirmcast.wasm`;
// The program of the tests' build, or else of the program-only build.
const kTestBuildProgram = `${root}build/test/skirmcast`;
export const kNativeProgram =
  process.env.SKIRMCAST_NATIVE ?? (existsSync(kTestBuildProgram) ? kTestBuildProgram : `${root}build/release/skirmcast`);
export const kArtifacts = process.env.SKIRMCAST_ARTIFACTS ?? `${root}build/web/artifacts`;

// A test that needs a build fails at once, saying which.
export function needBuilt(path, how) {
  if (!existsSync(path)) {
    throw new Error(`${path} is missing: ${how}`);
  }
  return path;
}

export const kBuildPage = 'build the page first: cmake --workflow --preset web';
export const kBuildProgram = 'build the program first: cmake --workflow --preset test (or release)';
