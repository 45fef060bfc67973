// pdf.js's worker module carries no types; it is imported only for what it registers globally.
declare module "pdfjs-dist/legacy/build/pdf.worker.mjs";
