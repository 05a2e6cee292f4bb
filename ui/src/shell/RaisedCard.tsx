import Paper, { type PaperProps } from "@mui/material/Paper";

// Every card of the interface: a paper surface with elevation 5.
export function RaisedCard(props: Omit<PaperProps, "elevation">) {
  return <Paper {...props} elevation={5} />;
}
