// Text imports: the build places these files' contents into the bundle as strings.
declare module "*?raw" {
  const text: string;
  export default text;
}
