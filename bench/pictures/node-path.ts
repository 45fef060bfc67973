// The page path of the export's picture work, without a page: the same prepare-step calls on each
// picture one after another (decode, the versions its size asks for, the thumbnail), as the editor
// makes them in browser mode. Prints the wall time.
import { readFileSync } from "node:fs";
import { createNodePictureWork } from "../../packaging/cli/nodePictures";
import { proportionalHeight, variantPlan } from "../../editor/src/export/pictureMath";

const files = process.argv.slice(2);
const work = createNodePictureWork((address) => readFileSync(address));
const start = performance.now();
for (const file of files) {
  const picture = await work.decodePicture(file);
  const plan = variantPlan(picture.width, readFileSync(file).length);
  const size = (w: number) => proportionalHeight(picture.width, picture.height, w);
  if (plan.full !== null) work.resizedJpeg(picture, plan.full, size(plan.full), 0.85);
  if (plan.light !== null) work.resizedJpeg(picture, plan.light, size(plan.light), 0.8);
  if (plan.preview !== null) work.resizedJpeg(picture, plan.preview, size(plan.preview), 0.6);
  work.panoramaThumbnail(picture, 0, 0);
  picture.close();
}
console.log(`seconds=${((performance.now() - start) / 1000).toFixed(3)}`);
