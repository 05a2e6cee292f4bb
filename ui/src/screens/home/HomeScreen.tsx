import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { useEffect, useState } from "react";
import { useClient } from "../../client/ClientContext";
import { useLog } from "../../client/LogContext";
import type { Config } from "../../client/types";
import { CenteredBox } from "../../shell/CenteredBox";

// The page the application opens on. Until the library screens exist it also
// shows the library directory from load_config, which proves the whole road
// from page to native half and back.
export function HomeScreen() {
  const client = useClient();
  const log = useLog();
  const [config, setConfig] = useState<Config>();

  useEffect(() => {
    client.loadConfig({}).then(
      (response) => setConfig(response.config),
      (error: unknown) => log.error(error),
    );
  }, [client, log]);

  return (
    <CenteredBox>
      <Stack sx={{ alignItems: "center" }}>
        <img className="logo" src="/app-icon.svg" alt="logo" width={512} height={512} />
        {config && (
          <Typography variant="body2" sx={{ color: "gray" }} data-testid="library-root">
            {config.libraryRootPath}
          </Typography>
        )}
      </Stack>
    </CenteredBox>
  );
}
