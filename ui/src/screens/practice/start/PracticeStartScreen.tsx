export function PracticeStartScreen() {
  return null;
}
