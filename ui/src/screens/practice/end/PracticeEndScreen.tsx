export function PracticeEndScreen() {
  return null;
}
