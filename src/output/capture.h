#pragma once

#include <QImage>
#include <QSize>

class QWidget;

namespace quiltora {

/// A fresh 24-bit RGB picture of target size filled with the board as it is drawn now: pixel for
/// pixel at the board's own size, otherwise each axis stretched on its own by the default rule.
QImage captureBoard(QWidget *board, QSize target);

/// Encodes picture at quality and writes it to path in one piece; an existing file is replaced
/// only once the whole stream is on disk. Throws quiltora::Exception ("ファイル %s を作成できません").
void writeJpegFile(const QImage &picture, int quality, const QString &path);

} // namespace quiltora
