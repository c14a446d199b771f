#include "pictures/graphic.h"

#include "pictures/graphicerrors.h"

#include <QFile>
#include <QPainter>
#include <cstdlib>

namespace nubivu {

const GraphicClass& Graphic::staticClass() {
    static const GraphicClass cls{"Graphic", nullptr, nullptr};
    return cls;
}

void Graphic::loadFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QString::fromUtf8(msg::CannotOpenFile).arg(fileName));
    loadStream(file);
}

void Graphic::drawPart(QPainter& painter, const QRect& target, const QRectF& source) {
    if (target.isEmpty() || source.isEmpty()) return;
    // Restored on the way out, also when drawing raises (a JPEG data error).
    struct SavedState {
        QPainter& p;
        explicit SavedState(QPainter& painter) : p(painter) { p.save(); }
        ~SavedState() { p.restore(); }
    } saved(painter);
    painter.setClipRect(target, Qt::IntersectClip);
    painter.translate(target.topLeft());
    painter.scale(target.width() / source.width(), target.height() / source.height());
    painter.translate(-source.topLeft());
    // A metafile may give its size with a sign.
    drawInto(painter, QRect(0, 0, std::abs(width()), std::abs(height())));
}

void Graphic::copyFrom(const Graphic& source) {
    throw EInvalidGraphic(
        QStringLiteral("Cannot assign a %1 to a %2")
            .arg(QLatin1String(source.classType().name), QLatin1String(classType().name)));
}

} // namespace nubivu
