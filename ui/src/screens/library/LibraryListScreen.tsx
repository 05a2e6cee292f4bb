import Button from "@mui/material/Button";
import Grid from "@mui/material/Grid";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { Link } from "react-router";
import { useLibraryFiles } from "../../client/cachedQueries";
import { useClient } from "../../client/ClientContext";
import { TitledPage } from "../../shell/TitledPage";
import { useShownCount } from "../../shell/useShownCount";
import { LibraryCard } from "./LibraryCard";

// The cards drawn in each frame: a folder of hundreds of libraries is drawn
// a screenful at a time, the first cards (and their reads) first.
const CARDS_PER_FRAME = 12;

// Every library of the library directory, in the backend's order, with the
// files that could not be read listed below.
export function LibraryListScreen() {
  const client = useClient();
  const { data, error } = useLibraryFiles();
  const shown = useShownCount(data?.libraryWithMetas.length ?? 0, CARDS_PER_FRAME);
  if (error) throw error;
  if (!data) return null;

  const reveal = () => void client.revealLibraryDirectory({}).catch(() => undefined);

  return (
    <TitledPage title="ライブラリ一覧">
      <Stack direction="row" spacing={1} sx={{ justifyContent: "flex-end", mb: 2 }}>
        <Button variant="outlined" component={Link} to="/create">
          ライブラリを作る
        </Button>
        <Button variant="outlined" onClick={reveal}>
          ディレクトリを開く
        </Button>
      </Stack>
      <Grid container spacing={1}>
        {data.libraryWithMetas.slice(0, shown).map((libraryWithMeta) => (
          <Grid key={libraryWithMeta.path} size={{ xs: 12, sm: 6, md: 4, lg: 3, xl: 2 }}>
            <LibraryCard libraryWithMeta={libraryWithMeta} />
          </Grid>
        ))}
      </Grid>
      <Stack spacing={1}>
        {data.warnings.map((warning) => (
          <div key={warning.path}>
            <Typography>{warning.path}</Typography>
            <Typography>{warning.message}</Typography>
          </div>
        ))}
      </Stack>
    </TitledPage>
  );
}
