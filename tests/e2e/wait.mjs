// Waiting for conditions, never for a fixed time: a condition asked again and
// again until it holds or its time is up, and a promise given a time to settle.

import {CONDITION_MS} from "./limits.mjs";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/// How much of the time up to `deadline` (ms since the epoch) is left, never below 0.
export const timeLeft = (deadline) => Math.max(0, deadline - Date.now());

/// Resolves with the first truthy value of `condition`, asked every `interval`
/// ms; fails once `timeout` ms have passed, or `deadline` (ms since the epoch)
/// when given in its place, so that the waits of one task share one budget.
export async function waitFor(
    condition, {timeout = CONDITION_MS, deadline = Date.now() + timeout, interval = 50, what = "condition"} = {}) {
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

/// What `promise` settles to, or what `late()` returns (or throws) when `ms`
/// pass first. The timer ends with the race, so it keeps no process alive.
export async function within(promise, ms, late) {
  let timer;
  const expired = new Promise((resolve, reject) => {
    timer = setTimeout(() => {
      try {
        resolve(late());
      } catch (error) {
        reject(error);
      }
    }, ms);
  });
  try {
    return await Promise.race([promise, expired]);
  } finally {
    clearTimeout(timer);
  }
}
