import Alert from "@mui/material/Alert";
import Button from "@mui/material/Button";
import CardHeader from "@mui/material/CardHeader";
import Dialog from "@mui/material/Dialog";
import DialogActions from "@mui/material/DialogActions";
import DialogContent from "@mui/material/DialogContent";
import DialogContentText from "@mui/material/DialogContentText";
import DialogTitle from "@mui/material/DialogTitle";
import List from "@mui/material/List";
import ListItem from "@mui/material/ListItem";
import ListItemText from "@mui/material/ListItemText";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { useState } from "react";
import type { Backup } from "../../client/types";
import { RaisedCard } from "../../shell/RaisedCard";
import { FormRow, FormTable } from "./FormTable";
import { backupLabel, backupTime } from "./studyLogTexts";
import type { OfferedSettings, StudyLogFiles } from "./useStudyLogFiles";

// The study log's backups (each can be restored), its export as a backup
// file or CSV, and the import of another computer's log. Settings that an
// imported file carried are offered with a button, never applied unasked.
export function StudyLogCard({
  files,
  onUseOffered,
}: {
  files: StudyLogFiles;
  onUseOffered: (offered: OfferedSettings) => void;
}) {
  const [confirming, setConfirming] = useState<Backup>();
  const { backups, busy, notice, offered } = files;
  return (
    <RaisedCard>
      <CardHeader title="学習記録" />
      <FormTable sx={{ pr: 2 }}>
        <FormRow label="バックアップ">
          {files.listFailure ? (
            <Typography color="error">
              バックアップを読めませんでした: {files.listFailure}
            </Typography>
          ) : backups && backups.length === 0 ? (
            <Typography>バックアップはまだありません</Typography>
          ) : (
            <List
              dense
              disablePadding
              aria-label="バックアップ"
              sx={{ maxHeight: "30vh", overflow: "auto" }}
            >
              {(backups ?? []).map((backup) => (
                <ListItem
                  key={backup.path}
                  disableGutters
                  secondaryAction={
                    <Button
                      variant="outlined"
                      size="small"
                      disabled={busy}
                      onClick={() => setConfirming(backup)}
                    >
                      この時点に戻す
                    </Button>
                  }
                >
                  <ListItemText primary={backupLabel(backup)} />
                </ListItem>
              ))}
            </List>
          )}
        </FormRow>
        <FormRow label="書き出し・取り込み">
          <Stack direction="row" spacing={1}>
            <Button variant="outlined" disabled={busy} onClick={files.exportBackup}>
              書き出す
            </Button>
            <Button variant="outlined" disabled={busy} onClick={files.importFile}>
              取り込む
            </Button>
            <Button variant="outlined" disabled={busy} onClick={files.exportCsv}>
              CSVで書き出す
            </Button>
          </Stack>
        </FormRow>
      </FormTable>
      {notice && (
        <Alert severity={notice.severity} role="status" sx={{ mx: 2, mb: 2 }}>
          {notice.text}
        </Alert>
      )}
      {offered && (
        <Alert
          severity="info"
          sx={{ mx: 2, mb: 2 }}
          action={
            <Stack direction="row" spacing={1}>
              <Button size="small" onClick={() => onUseOffered(offered)}>
                ファイルの設定を使う
              </Button>
              <Button size="small" onClick={files.dismissOffer}>
                今の設定のままにする
              </Button>
            </Stack>
          }
        >
          取り込んだファイルには設定も入っています
          {offered.config ? `（ライブラリディレクトリ: ${offered.config.libraryRootPath}）` : ""}
        </Alert>
      )}
      <Dialog open={confirming !== undefined} onClose={() => setConfirming(undefined)}>
        <DialogTitle>この時点に戻しますか？</DialogTitle>
        <DialogContent>
          <DialogContentText>
            {confirming && backupTime(confirming.createdAt)}
            の学習記録に戻します。今の記録は先にバックアップされるので、あとから元に戻せます。
          </DialogContentText>
        </DialogContent>
        <DialogActions>
          <Button onClick={() => setConfirming(undefined)}>キャンセル</Button>
          <Button
            variant="contained"
            onClick={() => {
              if (confirming) files.restore(confirming);
              setConfirming(undefined);
            }}
          >
            戻す
          </Button>
        </DialogActions>
      </Dialog>
    </RaisedCard>
  );
}
