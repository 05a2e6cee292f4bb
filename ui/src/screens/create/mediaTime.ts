// A time in the media as the preview shows it: minutes, seconds and tenths
// ("1:05.3"), with hours in front from an hour on ("1:02:05.3").
export function formatMediaTime(ms: number): string {
  const tenths = Math.floor(Math.max(0, ms) / 100);
  const seconds = Math.floor(tenths / 10) % 60;
  const minutes = Math.floor(tenths / 600) % 60;
  const hours = Math.floor(tenths / 36000);
  const two = (n: number) => String(n).padStart(2, "0");
  const tail = `${two(seconds)}.${tenths % 10}`;
  return hours > 0 ? `${hours}:${two(minutes)}:${tail}` : `${minutes}:${tail}`;
}
