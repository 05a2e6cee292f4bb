// A command's failure as a line: its message, or the value itself (the
// bridge rejects some calls with a plain string).
export function failureText(failure: unknown): string {
  if (failure && typeof failure === "object" && "message" in failure) {
    return String((failure as { message: unknown }).message);
  }
  return String(failure);
}
