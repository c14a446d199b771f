// A Windows plug-in's DOS and PE headers, fuzzed: the machine field that
// picks the helper of its width is read from wherever the DOS header points.
#include "spi/pluginlibraryloader.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

using namespace nubivu;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    QString why;
    const int bits = PluginLibraryLoader::windowsBits(file, &why);
    if (bits != 0 && bits != 32 && bits != 64) __builtin_trap();
    if (bits == 0 && why.isEmpty()) __builtin_trap();
    return 0;
}
