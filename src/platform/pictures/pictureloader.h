#pragma once

#include "platform/files/filetime.h"
#include "platform/pictures/picture.h"

#include <QFuture>
#include <QString>

#include <exception>
#include <optional>

namespace quiltora {

/// What a read away from the window's thread asks for, in this order: the file's time, then the
/// picture (read and decoded). A failed time ends the read before the picture.
struct PictureReadRequest {
    QString path;
    /// The longest side the caller will draw the picture at; it is kept no larger than that needs.
    int coverSide = 0;
    bool time = false;
    bool picture = true;
    /// Anything but a regular file by its status reads as no picture, and is never opened.
    bool regularFilesOnly = false;
};

/// What such a read found. Handed to the window's thread whole, once the read has ended.
struct PictureRead {
    std::optional<DosDateTime> time;
    Picture picture;
    /// The picture's failure, as Picture::load threw it; rethrown by takePicture().
    std::exception_ptr failure;

    /// The picture, or the failure of its read thrown here.
    Picture takePicture() const;
};

/// Reads on a worker thread: the file status, the picture's file and its decode all happen there,
/// so a slow or stalled file system never holds the window. At most one worker a core. The workers
/// are never waited for at exit: one blocked in a read of a server that went away is left to the
/// kernel when the program ends.
QFuture<PictureRead> readPictureAway(const PictureReadRequest &request);

/// The read done here and now, on the calling thread.
PictureRead readPictureHere(const PictureReadRequest &request);

} // namespace quiltora
