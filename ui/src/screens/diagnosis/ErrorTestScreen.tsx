import Box from "@mui/material/Box";
import { useReturnError } from "../../client/cachedQueries";

// Provokes an error while drawing: return_error always fails, and its error
// is thrown so that the frame shows the error page.
export function ErrorTestScreen() {
  const { error } = useReturnError();
  if (error) throw error;
  return <Box>No Error</Box>;
}
