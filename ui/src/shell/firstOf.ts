// Settles when `event` settles or `limitMs` have passed, whichever is first;
// never fails.
export function firstOf(event: Promise<unknown>, limitMs: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, limitMs);
    const done = () => {
      clearTimeout(timer);
      resolve();
    };
    event.then(done, done);
  });
}
