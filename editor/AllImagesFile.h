// The one-file export and import of an image set: every image of the set side by side in one PNG
// between opaque red separator columns, so that the set can be edited together in a paint program.
#pragma once

#include "core/ZeForward.h"

#include <vector>

class ZeBitmap;
class ImageSetSection;

/// Lays the images side by side into out: cells of the size of the first image that has pixels,
/// opaque red columns before every cell and at the right edge, one transparent column before that
/// edge; an image that fits is copied 1:1 centred in its cell, a larger one is scaled down to fit,
/// an empty one leaves its cell transparent. Throws "There is no image to export." when no image
/// has pixels (out is left as it was).
void ComposeAllImagesFile(const std::vector<const ZeBitmap*>& images, ZeBitmap& out);

/// Cuts a picture made by ComposeAllImagesFile back into the images: with s the picture's height,
/// image i becomes the s x s square whose left column is i x (s + 1) + 1, its pixels copied as they
/// are; a square beyond the picture's right edge leaves the image transparent. Throws "There is no
/// image to import." for a picture without pixels, and refuses squares that would take more than
/// 256 MB together, before making any (the images are left as they were).
void SplitAllImagesFile(const ZeBitmap& picture, const std::vector<ZeBitmap*>& images);

/// "Export an image file with all images": asks for a PNG file ("ExportImageFile") and writes the
/// section's images into it. A cancelled question does nothing; failures go to the error box.
void ExportAllImages(ImageSetSection& section);

/// "Import an image file with all images": asks for an image file ("ExportImageFile", so export and
/// import share one folder), cuts it into the section's images and refreshes the page. A file that
/// cannot be loaded is reported in the error box and changes no image.
void ImportAllImages(ImageSetSection& section);
