#include "output/capture.h"

#include "output/jpegwriter.h"
#include "output/stretch.h"
#include "platform/files/files.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"

#include <QWidget>

namespace quiltora {

QImage captureBoard(QWidget *board, QSize target)
{
    QImage drawn(board->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    // Drawn as the window draws it: the board, then its visible children in their stacking order.
    board->render(&drawn, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    const QImage sized = target == drawn.size() ? drawn : stretchBlackOnWhite(drawn, target);
    return sized.convertToFormat(QImage::Format_RGB888);
}

void writeJpegFile(const QImage &picture, int quality, const QString &path)
{
    const QByteArray stream = encodeJpeg(picture, quality);
    if (!replaceFileContents(path, stream))
        throw Exception(QString::fromUtf16(texts::CannotCreateFile).arg(path));
}

} // namespace quiltora
