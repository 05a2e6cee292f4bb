import type { Voice } from "../../client/types";

// "Alice (en-US / Female)"; without a gender "Robin (en-GB )".
export function voiceLabel({ name, language, gender }: Voice): string {
  return `${name} (${language} ${gender ? `/ ${gender}` : ""})`;
}
