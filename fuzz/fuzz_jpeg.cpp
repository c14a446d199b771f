// JPEG files from memory: the header at load, then the decodes drawings do,
// reduced for a small pane and in full. Each may only fail with the
// program's own error.
#include "core/errors.h"
#include "freshpicturememory.h"
#include "loadfrommemory.h"
#include "pictures/jpegimage.h"

#include <algorithm>

using namespace nubivu;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FreshPictureMemory fresh;
    JpegImage image;
    // Every other input also takes the 8-bit path with its quantiser.
    image.setDecodeOptions({size % 2 == 1});
    if (!loadFromMemory(image, data, size)) return 0;
    // Huge frames are sound but only cost time here.
    if (qint64(image.width()) * image.height() > 4000000) return 0;
    // A pane an eighth of the picture's size or less, chosen by the input.
    const int reduction = 2 << (size % 3);
    const QSize pane(std::max(1, image.width() / reduction),
                     std::max(1, image.height() / reduction));
    try {
        image.prepareDraw(pane);
    } catch (const ENubivuError&) {
    }
    try {
        image.bitmap();
    } catch (const ENubivuError&) {
    }
    image.bitmap(); // never raises twice
    image.bitmapFor(pane);
    return 0;
}
