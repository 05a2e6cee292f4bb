// floor(count / total × 100); 0 when there is nothing to share, so an empty
// library shows 0 % rather than NaN or Infinity.
export function floorPercent(count: number, total: number): number {
  return total > 0 ? Math.floor((count / total) * 100) : 0;
}
