// Bundled into the benchmark page: the editor's own canvas picture work, run over the given addresses
// one picture at a time, as the prepare step runs it in browser mode.
import { canvasPictureWork } from "../../editor/src/export/canvasPictures";
import { proportionalHeight, variantPlan } from "../../editor/src/export/pictureMath";

(window as unknown as { runCanvas: (urls: string[], sizes: number[]) => Promise<number> }).runCanvas = async (urls, sizes) => {
  const start = performance.now();
  for (const [i, url] of urls.entries()) {
    const picture = await canvasPictureWork.decodePicture(url);
    const plan = variantPlan(picture.width, sizes[i]);
    const size = (w: number) => proportionalHeight(picture.width, picture.height, w);
    if (plan.full !== null) canvasPictureWork.resizedJpeg(picture, plan.full, size(plan.full), 0.85);
    if (plan.light !== null) canvasPictureWork.resizedJpeg(picture, plan.light, size(plan.light), 0.8);
    if (plan.preview !== null) canvasPictureWork.resizedJpeg(picture, plan.preview, size(plan.preview), 0.6);
    canvasPictureWork.panoramaThumbnail(picture, 0, 0);
    picture.close();
  }
  return (performance.now() - start) / 1000;
};
