// Settles once the next frame has been painted: the frame's callbacks run
// just before it is painted, and a task queued from them runs after it.
export function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}
