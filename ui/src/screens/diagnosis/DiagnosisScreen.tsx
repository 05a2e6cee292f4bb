import Alert from "@mui/material/Alert";
import Button from "@mui/material/Button";
import CardHeader from "@mui/material/CardHeader";
import Grid from "@mui/material/Grid";
import Stack from "@mui/material/Stack";
import type { ReactNode } from "react";
import { useNavigate } from "react-router";
import { staticFetchOptions, useDiagnose } from "../../client/cachedQueries";
import { useLog } from "../../client/LogContext";
import type { TtsFeature } from "../../client/types";
import { RaisedCard } from "../../shell/RaisedCard";
import { TitledPage } from "../../shell/TitledPage";
import { FormTable, ReadOnlyField } from "../settings/FormTable";
import { voiceLabel } from "../settings/voiceLabel";
import { DeveloperActionsCard } from "./DeveloperActionsCard";
import { VoiceTable } from "./VoiceTable";

// The speech service's capability flags, in the order they are shown.
const featureFlags: (keyof TtsFeature)[] = [
  "getVoice",
  "isSpeaking",
  "pitch",
  "rate",
  "stop",
  "utteranceCallbacks",
  "voice",
  "volume",
];

function HeaderCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Grid size={12}>
      <RaisedCard>
        <CardHeader title={title} />
        {children}
      </RaisedCard>
    </Grid>
  );
}

// The application's version, what the speech service can do, its voices, and
// the developer actions. Shows nothing until the diagnosis has arrived.
export function DiagnosisScreen() {
  const log = useLog();
  const navigate = useNavigate();
  // Read again each time the screen is shown (the cached report meanwhile):
  // a backup that failed after the first read is reported here too.
  const { data, error } = useDiagnose({ ...staticFetchOptions, refetchOnMount: "always" });
  if (error) throw log.error(error);
  if (!data) return null;
  return (
    <TitledPage title="環境の詳細">
      <Grid container rowSpacing={1}>
        {data.errorMessages && data.errorMessages.length > 0 && (
          <HeaderCard title="お知らせ">
            <Stack spacing={1} sx={{ px: 2, pb: 2 }}>
              {data.errorMessages.map((message) => (
                <Alert key={message} severity="warning">
                  {message}
                </Alert>
              ))}
            </Stack>
          </HeaderCard>
        )}
        <HeaderCard title="バージョン情報">
          <FormTable sx={{ pr: 2 }}>
            <ReadOnlyField label="Version" value={data.version} />
          </FormTable>
        </HeaderCard>
        <HeaderCard title="読み上げで使用可能な項目">
          <FormTable sx={{ pr: 2 }}>
            {featureFlags.map((flag) => (
              <ReadOnlyField key={flag} label={flag} value={String(data.ttsFeature[flag])} />
            ))}
          </FormTable>
        </HeaderCard>
        <HeaderCard title="インストールされている音声の種類">
          <FormTable sx={{ pr: 2 }}>
            <ReadOnlyField
              label="音声を選んでいないとき"
              value={
                data.defaultVoice
                  ? `${voiceLabel(data.defaultVoice)} [${data.defaultVoice.id}]`
                  : "読み上げサービスの既定の音声"
              }
            />
          </FormTable>
          <VoiceTable voices={data.ttsVoices} />
        </HeaderCard>
        <Grid size={12}>
          <DeveloperActionsCard />
        </Grid>
        <Grid size={12}>
          <Button variant="outlined" onClick={() => void navigate("/config")}>
            {" Back "}
          </Button>
        </Grid>
      </Grid>
    </TitledPage>
  );
}
