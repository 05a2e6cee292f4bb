import Button from "@mui/material/Button";
import CardHeader from "@mui/material/CardHeader";
import { useNavigate } from "react-router";
import { useClient } from "../../client/ClientContext";
import { useLog } from "../../client/LogContext";
import { RaisedCard } from "../../shell/RaisedCard";
import { FormRow, FormTable } from "../settings/FormTable";

// Developer actions: the web view's developer tools, a command that always
// fails, and a screen that fails while it is drawn.
export function DeveloperActionsCard() {
  const client = useClient();
  const log = useLog();
  const navigate = useNavigate();

  const toggleDevtools = () => {
    // The stub client throws at once; the real one may reject.
    Promise.resolve()
      .then(() => client.toggleDevtools())
      .catch(log.error);
  };
  // The client has already written the failure to the console.
  const provokeCommandError = () => {
    client.returnError({}).catch(() => {});
  };

  return (
    <RaisedCard>
      <CardHeader title="その他" />
      <FormTable sx={{ pr: 2 }}>
        <FormRow label="Devtool の表示">
          <Button variant="outlined" fullWidth onClick={toggleDevtools}>
            切り替える
          </Button>
        </FormRow>
        <FormRow label="API呼び出しのエラー">
          <Button variant="contained" color="error" fullWidth onClick={provokeCommandError}>
            発生させる
          </Button>
        </FormRow>
        <FormRow label="レンダリング中のエラー">
          <Button
            variant="contained"
            color="error"
            fullWidth
            onClick={() => void navigate("/error_test")}
          >
            発生させる
          </Button>
        </FormRow>
      </FormTable>
    </RaisedCard>
  );
}
